# Account tests build the app's services (the root) and talk to the loopback test backend.
if(TARGET test_Account)
  target_link_libraries(test_Account PRIVATE TevMacApp TevTestBackend)
  # One of the longest unit tests: started early (COST) so it does not run alone at the end of
  # a parallel ctest.
  set_tests_properties(test_Account PROPERTIES COST 500)
  # One run against a real gnome-keyring in a private session.
  add_test(NAME test_Account_RealKeyring
    COMMAND sh ${CMAKE_SOURCE_DIR}/tests/Platform/Security/with-keyring.sh $<TARGET_FILE:test_Account> --gtest_filter=RealKeyring*)
  set_tests_properties(test_Account_RealKeyring PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XCTestConfigurationFilePath=${CMAKE_BINARY_DIR}/tev-tests.xctestconfiguration;TZ=UTC;LC_ALL=C.UTF-8"
    SKIP_RETURN_CODE 77
    TIMEOUT 300)
endif()
