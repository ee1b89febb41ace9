cmake_minimum_required(VERSION 3.25)
# Fails when a source includes a header from a folder its library does not build on.
# Run by the layer_check target with -DTEV_LAYER_MAP=<file> -DTEV_SOURCE_DIR=<dir>.
# The map (written at configure time from the link graph) sets TEV_LAYER_DIRS and, per
# folder, TEV_LAYER_ALLOWED_<folder with / as _>: the folders it may include from.
include(${TEV_LAYER_MAP})

set(failures "")
foreach(dir IN LISTS TEV_LAYER_DIRS)
  string(REPLACE "/" "_" key "${dir}")
  set(allowed ${dir} ${TEV_LAYER_ALLOWED_${key}})
  file(GLOB_RECURSE files ${TEV_SOURCE_DIR}/${dir}/*.h ${TEV_SOURCE_DIR}/${dir}/*.cpp ${TEV_SOURCE_DIR}/${dir}/*.c)
  foreach(f IN LISTS files)
    file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" inc "${line}")
      # The folder the header lives in: the longest known folder that prefixes it.
      set(owner "")
      foreach(candidate IN LISTS TEV_LAYER_DIRS)
        string(LENGTH "${candidate}" n)
        string(LENGTH "${owner}" m)
        if(inc MATCHES "^${candidate}/" AND n GREATER m)
          set(owner ${candidate})
        endif()
      endforeach()
      if(owner AND NOT owner IN_LIST allowed)
        file(RELATIVE_PATH rel ${TEV_SOURCE_DIR} ${f})
        string(APPEND failures "  ${rel} includes \"${inc}\": ${dir} does not build on ${owner}\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(failures)
  message(FATAL_ERROR "Includes that reach into a higher layer (or a folder not linked):\n${failures}"
    "Move the code down, or name the dependency in CMakeLists.txt if the layering allows it.")
endif()
