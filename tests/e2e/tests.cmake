# End-to-end scenarios: the real program in a private Xvfb, each launch under its own
# dbus-run-session with an unlocked keyring and a fresh home, driven through XTest
# (xdotool), photographed with ImageMagick's import and read back with sqlite3 after it
# quits. The helpers are in harness.sh. Screenshots go beside the test log
# (Testing/Temporary/e2e/<scenario>/ of the build folder), with the logs when it fails.
# Needs Xvfb, xdotool, imagemagick, sqlite3, dbus and gnome-keyring (scripts/setup).
find_program(TEV_XVFB Xvfb)
find_program(TEV_XDOTOOL xdotool)
find_program(TEV_IMPORT import)
find_program(TEV_SQLITE3 sqlite3)
find_program(TEV_DBUS_RUN_SESSION dbus-run-session)
find_program(TEV_GNOME_KEYRING gnome-keyring-daemon)
set(TEV_E2E_TOOLS_FOUND FALSE)
if(TEV_XVFB AND TEV_XDOTOOL AND TEV_IMPORT AND TEV_SQLITE3 AND TEV_DBUS_RUN_SESSION AND TEV_GNOME_KEYRING)
  set(TEV_E2E_TOOLS_FOUND TRUE)
endif()

set(TEV_E2E_ARTIFACTS ${CMAKE_BINARY_DIR}/Testing/Temporary/e2e)
set(TEV_E2E_DIR ${CMAKE_CURRENT_LIST_DIR})

# tev_e2e_scenario(<test name> <script> [arguments...]): one ctest entry per scenario, run
# alone (each starts an X server and programs that grab global keys). They are the longest
# entries, so a high COST starts them first and the short tests fill the cores at the end.
function(tev_e2e_scenario name script)
  add_test(NAME ${name} COMMAND ${TEV_E2E_DIR}/${script} ${TEV_E2E_ARTIFACTS}/${name} ${ARGN})
  set_tests_properties(${name} PROPERTIES TIMEOUT 120 RUN_SERIAL TRUE SKIP_RETURN_CODE 77 COST 1000)
endfunction()

if(TEV_E2E_TOOLS_FOUND AND TARGET TevMac)
  # Waits for a painted window and saves the screen (the first-paint check of the scenarios).
  add_executable(tev_window_screenshot ${CMAKE_CURRENT_LIST_DIR}/WindowScreenshot.cpp)
  target_link_libraries(tev_window_screenshot PRIVATE Qt6::Gui)
  target_compile_options(tev_window_screenshot PRIVATE ${TEV_WARNINGS})

  # X11 requests xdotool does not make: is a chord grabbed elsewhere; close a window as a WM does.
  add_executable(tev_e2e_x ${CMAKE_CURRENT_LIST_DIR}/X11Probe.cpp)
  target_link_libraries(tev_e2e_x PRIVATE PkgConfig::XCB_DESKTOP)
  target_compile_options(tev_e2e_x PRIVATE ${TEV_WARNINGS})

  # A stand-in for the desktop portal's appearance setting, on the bus it is started on.
  add_executable(tev_e2e_portal ${CMAKE_CURRENT_LIST_DIR}/AppearancePortalStandIn.cpp)
  target_link_libraries(tev_e2e_portal PRIVATE Qt6::DBus)
  target_compile_options(tev_e2e_portal PRIVATE ${TEV_WARNINGS})

  set(tev_e2e_common ${CMAKE_BINARY_DIR} $<TARGET_FILE:tev_window_screenshot> ${TEV_BUNDLE_IDENTIFIER})
  # scripts/run on this build opens the window; a second launch hands over and ends with 0.
  tev_e2e_scenario(e2e_launch launch-under-xvfb.sh ${tev_e2e_common} ${CMAKE_SOURCE_DIR})
  set_tests_properties(e2e_launch PROPERTIES TIMEOUT 600)
  tev_e2e_scenario(e2e_first_launch first-launch.sh ${tev_e2e_common})
  tev_e2e_scenario(e2e_plan_todos plan-todos.sh ${tev_e2e_common})
  tev_e2e_scenario(e2e_calendar_day calendar-day.sh ${tev_e2e_common})
  tev_e2e_scenario(e2e_calendar_week calendar-week.sh ${tev_e2e_common})
  tev_e2e_scenario(e2e_calendar_month_views calendar-month-views.sh ${tev_e2e_common})
  tev_e2e_scenario(e2e_calendar_timeline calendar-timeline.sh ${tev_e2e_common})
  # The Timeline walked as a person meets it: keys, window sizes, the desktop turning dark, a
  # pop-up giving the keyboard back, quitting with a pop-up open.
  tev_e2e_scenario(e2e_calendar_timeline_views calendar-timeline-views.sh ${tev_e2e_common} $<TARGET_FILE:tev_e2e_portal>)
  tev_e2e_scenario(e2e_calendar_month calendar-month.sh ${tev_e2e_common})
  # Needs root to mount a small file system over the store's folder; skipped otherwise.
  tev_e2e_scenario(e2e_disk_full disk-full.sh ${tev_e2e_common})
  tev_e2e_scenario(e2e_quick_entry quick-entry-hotkey.sh ${tev_e2e_common} $<TARGET_FILE:tev_e2e_x>)
  # The Day page as a person first meets it: the head through paging and window sizes, the
  # desktop turning dark while running, the keyboard alone, quitting with a pop-up open.
  tev_e2e_scenario(e2e_day_head day-head.sh ${tev_e2e_common})
  tev_e2e_scenario(e2e_appearance appearance-switch.sh ${tev_e2e_common} $<TARGET_FILE:tev_e2e_portal>)
  tev_e2e_scenario(e2e_keyboard_day keyboard-day.sh ${tev_e2e_common})
  tev_e2e_scenario(e2e_quit_guard quit-guard.sh ${tev_e2e_common} $<TARGET_FILE:tev_e2e_portal>)
  # The Goals page from the rail: the column, a goal's card and editor, kept across a relaunch.
  tev_e2e_scenario(e2e_goals goals.sh ${tev_e2e_common})
  set_tests_properties(e2e_goals PROPERTIES TIMEOUT 300)
  # The Goals page walked by keyboard, at three window sizes, pressed and dragged, through an
  # appearance switch, and quit with its card open.
  tev_e2e_scenario(e2e_goals_views goals-views.sh ${tev_e2e_common} $<TARGET_FILE:tev_e2e_portal>)
  set_tests_properties(e2e_goals_views PROPERTIES TIMEOUT 300)
  # The Habits page from the rail: a quit habit started, its reason and a start over from its
  # pop-up, kept across a relaunch; the keyboard, three window sizes and the desktop turning dark.
  tev_e2e_scenario(e2e_habits habits.sh ${tev_e2e_common} $<TARGET_FILE:tev_e2e_portal>)
  # A repeating to-do set by the weekday picker (mouse and keys), its run mark after a check-in.
  tev_e2e_scenario(e2e_habit_run habit-run.sh ${tev_e2e_common})
  tev_e2e_scenario(e2e_day_rows_months day-rows-months.sh ${tev_e2e_common})
  # The menu bar: the Day page's keys, the Edit menu's undo title, the shortcuts window, About.
  tev_e2e_scenario(e2e_menu_bar menu-bar.sh ${tev_e2e_common})
endif()

# The program built against the loopback test backend: the same libraries, its own
# embedded configuration (host 127.0.0.1:<port>, the backend's CA trusted beside the
# system's). The port is derived from the build folder, so two build folders on one
# machine do not collide; the CA file is written by the backend when a scenario starts it.
if(TARGET TevMac AND TARGET tev-test-backend)
  string(MD5 tev_e2e_hash "${CMAKE_BINARY_DIR}")
  string(SUBSTRING "${tev_e2e_hash}" 0 4 tev_e2e_hex)
  math(EXPR tev_e2e_port "20000 + 0x${tev_e2e_hex} % 20000")
  set(TEV_E2E_BACKEND_PORT ${tev_e2e_port} CACHE STRING "Loopback port of the test backend the test-backend build talks to")
  set(TEV_E2E_CA_FILE ${CMAKE_BINARY_DIR}/e2e/test-backend-ca.pem)
  set(TEV_E2E_BUNDLE_IDENTIFIER ${TEV_BUNDLE_IDENTIFIER}.testbackend)

  function(tev_test_backend_configuration out)
    set(TEV_BUNDLE_IDENTIFIER ${TEV_E2E_BUNDLE_IDENTIFIER})
    set(TEV_APP_GROUP_IDENTIFIER ${TEV_APP_GROUP_IDENTIFIER}.testbackend)
    set(TEV_BACKEND_HOST 127.0.0.1:${TEV_E2E_BACKEND_PORT})
    set(TEV_EXTRA_CA_CERTIFICATE ${TEV_E2E_CA_FILE})
    configure_file(${CMAKE_SOURCE_DIR}/cmake/TevBuildConfiguration.json.in ${out} @ONLY)
  endfunction()
  set(tev_e2e_configuration ${CMAKE_BINARY_DIR}/e2e/TevTestBackendBuildConfiguration.json)
  tev_test_backend_configuration(${tev_e2e_configuration})

  add_executable(TevMacTestBackendBuild ${CMAKE_CURRENT_LIST_DIR}/TestBackendBuildMain.cpp
                                        ${CMAKE_CURRENT_LIST_DIR}/TestBackendBuildConfiguration.cpp
                                        ${CMAKE_CURRENT_LIST_DIR}/TestBackendBuildControl.cpp)
  set_target_properties(TevMacTestBackendBuild PROPERTIES UNITY_BUILD OFF)
  target_compile_definitions(TevMacTestBackendBuild PRIVATE TEV_TEST_BUILD_CONFIGURATION_FILE="${tev_e2e_configuration}")
  set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/TestBackendBuildConfiguration.cpp PROPERTIES OBJECT_DEPENDS ${tev_e2e_configuration})
  target_compile_options(TevMacTestBackendBuild PRIVATE ${TEV_WARNINGS})
  target_link_libraries(TevMacTestBackendBuild PRIVATE TevMacLib)
  add_dependencies(TevMacTestBackendBuild tev-test-backend)

  if(TEV_E2E_TOOLS_FOUND)
    tev_e2e_scenario(e2e_backend_sync backend-sync.sh ${tev_e2e_common}
      $<TARGET_FILE:TevMacTestBackendBuild> $<TARGET_FILE:tev-test-backend> ${TEV_E2E_BACKEND_PORT}
      ${TEV_E2E_CA_FILE} ${TEV_E2E_BUNDLE_IDENTIFIER})
    # The calendar timeline store read through the control pipe, across a relaunch.
    tev_e2e_scenario(e2e_timeline_store timeline-store.sh ${tev_e2e_common} $<TARGET_FILE:TevMacTestBackendBuild>)
    # The Timeline search's hits read through the control pipe, across a relaunch.
    tev_e2e_scenario(e2e_timeline_rule timeline-rule.sh ${tev_e2e_common} $<TARGET_FILE:TevMacTestBackendBuild>)
    # The connect-calendar card put away for good; calendars shown and hidden through the
    # calendar list (the control pipe stands in for the settings page).
    tev_e2e_scenario(e2e_calendar_choices calendar-choices.sh ${tev_e2e_common}
      $<TARGET_FILE:TevMacTestBackendBuild> ${TEV_E2E_BUNDLE_IDENTIFIER})
    # The Journal page from the rail: tonight's questions, the answer card and its menu (read
    # through the control pipe), kept across a relaunch.
    tev_e2e_scenario(e2e_journal journal.sh ${tev_e2e_common}
      $<TARGET_FILE:TevMacTestBackendBuild> ${TEV_E2E_BUNDLE_IDENTIFIER})
    # The Journal's Rewind across the night: answers written before the day boundary belong to
    # the day before; the next morning they are searched, shown, deleted and restored.
    tev_e2e_scenario(e2e_journal_rewind journal-rewind.sh ${tev_e2e_common}
      $<TARGET_FILE:TevMacTestBackendBuild> ${TEV_E2E_BUNDLE_IDENTIFIER} $<TARGET_FILE:tev_e2e_portal>)
  endif()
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
