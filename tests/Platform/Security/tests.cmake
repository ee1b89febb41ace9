# The Secret Service tests run once more against a real gnome-keyring in a private session.
if(TARGET test_PlatformSecurity)
  add_test(NAME test_PlatformSecurity_RealKeyring
    COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/with-keyring.sh $<TARGET_FILE:test_PlatformSecurity> --gtest_filter=RealKeyring*)
  set_tests_properties(test_PlatformSecurity_RealKeyring PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XCTestConfigurationFilePath=${CMAKE_BINARY_DIR}/tev-tests.xctestconfiguration;TZ=UTC;LC_ALL=C.UTF-8"
    SKIP_RETURN_CODE 77
    TIMEOUT 300)
endif()

# The MEK item's lifecycle against the same real keyring.
if(TARGET test_TevCore)
  add_test(NAME test_TevCore_RealKeyring
    COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/with-keyring.sh $<TARGET_FILE:test_TevCore> --gtest_filter=RealKeyring*)
  set_tests_properties(test_TevCore_RealKeyring PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XCTestConfigurationFilePath=${CMAKE_BINARY_DIR}/tev-tests.xctestconfiguration;TZ=UTC;LC_ALL=C.UTF-8"
    SKIP_RETURN_CODE 77
    TIMEOUT 300)
endif()
