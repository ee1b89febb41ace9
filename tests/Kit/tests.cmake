# The GNOME accessibility source's test sets the desktop's settings through GIO itself (its
# own translation unit: GIO's headers take Qt's `signals` away).
target_link_libraries(test_Kit PRIVATE PkgConfig::GIO)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/KitAccessibilitySourceTests.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
