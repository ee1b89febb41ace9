# The launch test: scripts/run under Xvfb shows a window, a second launch hands over, and a
# termination request quits cleanly. Needs Xvfb (scripts/setup installs it).
find_program(TEV_XVFB Xvfb)
if(TEV_XVFB AND TARGET TevMac)
  add_executable(tev_window_screenshot ${CMAKE_CURRENT_LIST_DIR}/WindowScreenshot.cpp)
  target_link_libraries(tev_window_screenshot PRIVATE Qt6::Gui)
  target_compile_options(tev_window_screenshot PRIVATE ${TEV_WARNINGS})
  add_test(NAME e2e_launch
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/launch-under-xvfb.sh ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}
            $<TARGET_FILE:tev_window_screenshot> ${CMAKE_BINARY_DIR}/e2e-launch.png)
  set_tests_properties(e2e_launch PROPERTIES TIMEOUT 600 RUN_SERIAL TRUE)
endif()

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
