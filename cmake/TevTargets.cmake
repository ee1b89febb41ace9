# Helpers that keep the build declarative: every library gathers the sources of its
# folder, so adding a file never means editing a list.
#
# Build cost: sources of one target are compiled in unity batches, and the heavy common
# headers (standard library, Qt, QCoro; gtest and QtTest for tests) are precompiled once per
# kind of target and reused by every target of that kind. A precompiled header is only reused
# when the compiler sees the same definitions, so every library links TevLibraryFlags and every
# test program TevTestFlags: the same Qt modules, hence the same QT_*_LIB definitions.

set(TEV_WARNINGS -Wall -Wextra)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # Unity batches #include the sources, so GCC takes file-local types in them for header
  # types and warns on every test fixture; the warning says nothing about real code here.
  list(APPEND TEV_WARNINGS -Wno-subobject-linkage)
endif()

option(TEV_PRECOMPILED_HEADERS "Reuse one precompiled header per kind of target" ON)

add_library(TevLibraryFlags INTERFACE)
target_link_libraries(TevLibraryFlags INTERFACE Qt6::Core Qt6::Gui Qt6::Concurrent QCoro6::Core)
# Some pkg-config flags (GLib's) bring -pthread; everyone gets it so the header stays reusable.
target_compile_options(TevLibraryFlags INTERFACE -pthread)
target_link_options(TevLibraryFlags INTERFACE -pthread)

# A target that only compiles a precompiled header for others to reuse.
function(tev_pch_host name header)
  add_library(${name} STATIC ${CMAKE_SOURCE_DIR}/cmake/pch/PchHost.cpp)
  target_compile_options(${name} PRIVATE ${TEV_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARGN})
  target_precompile_headers(${name} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:${header}>")
  set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
endfunction()

# Test bodies run for seconds and gain nothing from optimising; the code they exercise (the
# libraries) keeps the build type's level.
set(TEV_TEST_OPTIMIZATION -O0 CACHE STRING "Optimisation of the test programs' own sources")

# Unity batches are filled by size, not only by count: a batch of eight large files becomes one
# step of a minute that the end of a two-core build waits for. A batch closes when the next
# source would take it past TEV_UNITY_BATCH_BYTES or when it holds CMAKE_UNITY_BUILD_BATCH_SIZE
# sources; a source larger than the limit gets a batch of its own.
set(TEV_UNITY_BATCH_BYTES 64000 CACHE STRING "Source bytes per unity batch")
function(tev_unity_batches name)
  if(NOT TEV_UNITY_BUILD)
    return()
  endif()
  get_target_property(srcs ${name} SOURCES)
  get_target_property(dir ${name} SOURCE_DIR)
  set(batch 0)
  set(bytes 0)
  set(count 0)
  foreach(src IN LISTS srcs)
    if(NOT src MATCHES "\\.(cpp|c)$")
      continue()
    endif()
    if(NOT IS_ABSOLUTE "${src}")
      set(src ${dir}/${src})
    endif()
    file(SIZE ${src} size)
    math(EXPR total "${bytes} + ${size}")
    if(count GREATER 0 AND (total GREATER TEV_UNITY_BATCH_BYTES OR count GREATER_EQUAL CMAKE_UNITY_BUILD_BATCH_SIZE))
      math(EXPR batch "${batch} + 1")
      set(bytes 0)
      set(count 0)
    endif()
    math(EXPR bytes "${bytes} + ${size}")
    math(EXPR count "${count} + 1")
    set_property(SOURCE ${src} TARGET_DIRECTORY ${name} PROPERTY UNITY_GROUP ${batch})
  endforeach()
  set_target_properties(${name} PROPERTIES UNITY_BUILD_MODE GROUP)
endfunction()

function(tev_use_pch name host)
  if(TEV_PRECOMPILED_HEADERS)
    target_precompile_headers(${name} REUSE_FROM ${host})
  endif()
endfunction()

if(TEV_PRECOMPILED_HEADERS)
  tev_pch_host(TevPchLibrary ${CMAKE_SOURCE_DIR}/cmake/pch/LibraryPch.h TevLibraryFlags)
endif()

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
  set_property(GLOBAL APPEND PROPERTY TEV_LAYER_TARGETS ${name})
  set_property(GLOBAL PROPERTY TEV_LAYER_DIR_${name} ${dir})
  if(has_cpp)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_compile_options(${name} PRIVATE ${TEV_WARNINGS})
    target_link_libraries(${name} PUBLIC TevLibraryFlags)
    target_link_libraries(${name} ${ARGN})
    tev_use_pch(${name} TevPchLibrary)
    tev_unity_batches(${name})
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
  add_executable(${name} ${srcs} $<TARGET_OBJECTS:TevTestMain>)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests ${dir})
  target_compile_options(${name} PRIVATE ${TEV_WARNINGS} ${TEV_TEST_OPTIMIZATION})
  target_link_libraries(${name} PRIVATE ${ARGN} TevTestFlags)
  tev_use_pch(${name} TevPchTest)
  tev_unity_batches(${name})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XCTestConfigurationFilePath=${CMAKE_BINARY_DIR}/tev-tests.xctestconfiguration;TZ=UTC;LC_ALL=C.UTF-8"
    TIMEOUT 900)
endfunction()

# The layer check: a source may include headers only from its own folder and from the folders
# of the libraries it links (directly or through others). The allowed folders come from the
# link graph, so the rule follows CMakeLists.txt; the check runs with every build.
function(tev_layer_check)
  get_property(targets GLOBAL PROPERTY TEV_LAYER_TARGETS)
  set(map "set(TEV_LAYER_DIRS)\n")
  set(all_sources "")
  foreach(t IN LISTS targets)
    get_property(dir GLOBAL PROPERTY TEV_LAYER_DIR_${t})
    string(APPEND map "list(APPEND TEV_LAYER_DIRS ${dir})\n")
    file(GLOB_RECURSE files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.h ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND all_sources ${files})
    # Breadth-first walk of the link graph, keeping only our own libraries.
    set(seen "")
    set(queue ${t})
    while(queue)
      list(POP_FRONT queue cur)
      get_target_property(a ${cur} LINK_LIBRARIES)
      get_target_property(b ${cur} INTERFACE_LINK_LIBRARIES)
      foreach(dep IN LISTS a b)
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" dep "${dep}")
        if(dep IN_LIST targets AND NOT dep IN_LIST seen)
          list(APPEND seen ${dep})
          list(APPEND queue ${dep})
        endif()
      endforeach()
    endwhile()
    set(allowed "")
    foreach(dep IN LISTS seen)
      get_property(d GLOBAL PROPERTY TEV_LAYER_DIR_${dep})
      list(APPEND allowed ${d})
    endforeach()
    string(REPLACE "/" "_" key "${dir}")
    string(APPEND map "set(TEV_LAYER_ALLOWED_${key} ${allowed})\n")
  endforeach()
  set(map_file ${CMAKE_BINARY_DIR}/tev-layers.cmake)
  file(WRITE ${map_file}.new "${map}")
  file(COPY_FILE ${map_file}.new ${map_file} ONLY_IF_DIFFERENT)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/tev-layers.stamp
    COMMAND ${CMAKE_COMMAND} -DTEV_LAYER_MAP=${map_file} -DTEV_SOURCE_DIR=${CMAKE_SOURCE_DIR}
            -P ${CMAKE_SOURCE_DIR}/cmake/CheckLayers.cmake
    COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/tev-layers.stamp
    DEPENDS ${all_sources} ${map_file} ${CMAKE_SOURCE_DIR}/cmake/CheckLayers.cmake
    COMMENT "Checking that includes follow the layers")
  add_custom_target(layer_check ALL DEPENDS ${CMAKE_BINARY_DIR}/tev-layers.stamp)
endfunction()
