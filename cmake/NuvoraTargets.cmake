# Shared compile settings and the two helpers every target folder uses.
add_library(nuvora_options INTERFACE)
target_compile_options(nuvora_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wold-style-cast -Wnon-virtual-dtor
  -Woverloaded-virtual -Wcast-qual -Wformat=2 -Wimplicit-fallthrough)
target_compile_definitions(nuvora_options INTERFACE
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT QT_NO_KEYWORDS QT_NO_FOREACH)
target_include_directories(nuvora_options INTERFACE
  ${CMAKE_SOURCE_DIR}/src ${CMAKE_BINARY_DIR}/generated)
if(NUVORA_WERROR)
  target_compile_options(nuvora_options INTERFACE -Werror)
endif()
if(NUVORA_SANITIZE)
  target_compile_options(nuvora_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(nuvora_options INTERFACE -fsanitize=address,undefined)
endif()

# A globbed target's moc step must rerun when a file joins or leaves the glob (CMake
# 3.25 keeps its stale timestamp otherwise): the list is remembered, and when it
# changes at configure time the autogen timestamp is dropped.
function(nuvora_track_sources target tag)
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_${tag}_sources.txt)
  string(REPLACE ";" "\n" content "${ARGN}")
  set(previous "")
  if(EXISTS ${list_file})
    file(READ ${list_file} previous)
  endif()
  if(NOT previous STREQUAL content)
    file(WRITE ${list_file} "${content}")
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
  endif()
endfunction()

# nuvora_library(<name> <STATIC|SHARED|MODULE> DEPS <targets...>)
# Every .cpp in the calling folder belongs to the library: one class per file pair,
# so adding a class needs no build edit.
function(nuvora_library name kind)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${name} ${kind} ${sources})
  nuvora_track_sources(${name} glob ${sources})
  target_link_libraries(${name} PUBLIC nuvora_options ${ARG_DEPS})
endfunction()

# nuvora_test(<area> [WIDGETS] DEPS <targets...> [PROPERTIES <ctest properties...>])
# One gtest executable per area, from tests/<area>/*.cpp. WIDGETS runs it inside a
# QApplication on the offscreen platform and adds the render helpers.
function(nuvora_test area)
  cmake_parse_arguments(ARG "WIDGETS" "" "DEPS;PROPERTIES" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  set(target tests_${area})
  add_executable(${target} ${sources})
  nuvora_track_sources(${target} glob ${sources})
  if(ARG_WIDGETS)
    target_link_libraries(${target} PRIVATE nuvora_widget_test_main nuvora_widget_test_support ${ARG_DEPS})
  else()
    target_link_libraries(${target} PRIVATE nuvora_test_main nuvora_test_support ${ARG_DEPS})
  endif()
  include(GoogleTest)
  # A hung test fails on its own instead of stalling the whole run.
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST TEST_PREFIX "${area}."
                       PROPERTIES TIMEOUT 120 ${ARG_PROPERTIES})
endfunction()
