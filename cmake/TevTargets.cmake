# Helpers that keep the build declarative: every library gathers the sources of its
# folder, so adding a file never means editing a list.

set(TEV_WARNINGS -Wall -Wextra)

function(tev_library name dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.c
    ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.h)
  set(has_cpp FALSE)
  foreach(s IN LISTS srcs)
    if(s MATCHES "\\.(cpp|c)$")
      set(has_cpp TRUE)
    endif()
  endforeach()
  if(has_cpp)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_compile_options(${name} PRIVATE ${TEV_WARNINGS})
    target_link_libraries(${name} ${ARGN})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})
    # An empty library passes its dependencies on.
    set(deps ${ARGN})
    list(REMOVE_ITEM deps PUBLIC PRIVATE INTERFACE)
    target_link_libraries(${name} INTERFACE ${deps})
  endif()
endfunction()

# An area of the application: TevMac/<Area>/ becomes the library TevMac<Area>.
function(tev_area area)
  tev_library(TevMac${area} TevMac/${area} PUBLIC ${ARGN})
  set(TEV_AREA_TARGETS ${TEV_AREA_TARGETS} TevMac${area} PARENT_SCOPE)
endfunction()

# One test executable per folder under tests/, registered with ctest.
# GUI-touching code runs offscreen; the test main marks the process as a test run.
function(tev_test name dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs} ${CMAKE_SOURCE_DIR}/tests/support/TestMain.cpp)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests ${dir})
  target_compile_options(${name} PRIVATE ${TEV_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gmock Qt6::Widgets Qt6::Test)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XCTestConfigurationFilePath=${CMAKE_BINARY_DIR}/tev-tests.xctestconfiguration;TZ=UTC;LC_ALL=C.UTF-8"
    TIMEOUT 900)
endfunction()
