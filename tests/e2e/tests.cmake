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
