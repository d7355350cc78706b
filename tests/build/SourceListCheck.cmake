# cmake -D SOURCE_DIR=... -P SourceListCheck.cmake
#
# Sources are listed by hand, so a file that nobody lists would silently drop out of
# the build. Every .cpp and .h under src/ and tests/ must be named in the
# CMakeLists.txt of the nearest folder that has one.
cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SourceListCheck.cmake needs -D SOURCE_DIR=...")
endif()

set(unlisted "")
file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}"
  "${SOURCE_DIR}/src/*.cpp" "${SOURCE_DIR}/src/*.h"
  "${SOURCE_DIR}/tests/*.cpp" "${SOURCE_DIR}/tests/*.h")
foreach(file IN LISTS files)
  get_filename_component(folder "${file}" DIRECTORY)
  get_filename_component(name "${file}" NAME)
  set(relative "${name}")
  while(NOT EXISTS "${SOURCE_DIR}/${folder}/CMakeLists.txt")
    get_filename_component(parent_name "${folder}" NAME)
    set(relative "${parent_name}/${relative}")
    get_filename_component(folder "${folder}" DIRECTORY)
  endwhile()
  file(READ "${SOURCE_DIR}/${folder}/CMakeLists.txt" listing)
  string(REPLACE "." "\\." pattern "${relative}")
  if(NOT listing MATCHES "(^|[ \t\n/{}])${pattern}([ \t\n)]|$)")
    list(APPEND unlisted "${file}")
  endif()
endforeach()

if(unlisted)
  list(JOIN unlisted "\n  " text)
  message(FATAL_ERROR "Not listed in any CMakeLists.txt:\n  ${text}")
endif()
