# The global hot key against a real X server: the test starts its own Xvfb and skips when
# Xvfb is not installed.
pkg_check_modules(XCB_E2E QUIET IMPORTED_TARGET xcb xcb-xtest xcb-keysyms)
if(XCB_E2E_FOUND)
  add_executable(test_e2e_hotkey ${CMAKE_CURRENT_LIST_DIR}/HotKeyOnX11Test.cpp)
  target_include_directories(test_e2e_hotkey PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_compile_options(test_e2e_hotkey PRIVATE ${TEV_WARNINGS} ${TEV_TEST_OPTIMIZATION})
  target_link_libraries(test_e2e_hotkey PRIVATE TevPlatformDesktop PkgConfig::XCB_E2E TevTestFlags)
  tev_use_pch(test_e2e_hotkey TevPchTest)
  add_test(NAME test_e2e_hotkey COMMAND test_e2e_hotkey)
  set_tests_properties(test_e2e_hotkey PROPERTIES ENVIRONMENT "XCTestConfigurationFilePath=${CMAKE_BINARY_DIR}/tev-tests.xctestconfiguration" TIMEOUT 120)
endif()
