# The project's own compile settings and the helpers every target folder uses.

# Warnings, Qt strictness and sanitizers for our own targets only. Libraries link it
# PRIVATE, so a project that adds Nuvora as a subdirectory compiles its own code with
# its own flags; only the sanitizer link flags travel with our static libraries, as
# their objects need the sanitizer runtime wherever they are linked.
add_library(nuvora_options INTERFACE)
target_compile_options(nuvora_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wold-style-cast -Wnon-virtual-dtor
  -Woverloaded-virtual -Wcast-qual -Wformat=2 -Wimplicit-fallthrough)
target_compile_definitions(nuvora_options INTERFACE
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT QT_NO_KEYWORDS QT_NO_FOREACH)
if(NUVORA_WERROR)
  target_compile_options(nuvora_options INTERFACE -Werror)
endif()
if(NUVORA_SANITIZE)
  target_compile_options(nuvora_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(nuvora_options INTERFACE -fsanitize=address,undefined)
endif()

# nuvora_library(<name> <STATIC|SHARED|MODULE> SOURCES <files...> [DEPS <targets...>])
# One library per folder, its files listed in that folder's CMakeLists.txt (headers
# too, so moc sees every Q_OBJECT). DEPS are public: our headers include theirs.
# nuvora_<short> is also reachable as Nuvora::<short>.
function(nuvora_library name kind)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_SOURCES)
    message(FATAL_ERROR "nuvora_library(${name}) lists no SOURCES")
  endif()
  add_library(${name} ${kind} ${ARG_SOURCES})
  string(REGEX REPLACE "^nuvora_" "" short "${name}")
  add_library(Nuvora::${short} ALIAS ${name})
  target_compile_features(${name} PUBLIC cxx_std_20)
  target_include_directories(${name} PUBLIC
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/src>
    $<BUILD_INTERFACE:${PROJECT_BINARY_DIR}/generated>)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE nuvora_options)
endfunction()

# nuvora_module_location(<target> <prefix> <module>): tells <target>'s sources where
# the MODULE library or helper program <module> is found at run time (see
# services/ModuleLocation):
# <prefix>_PATH where the build puts it, <prefix>_FILE_NAME, and
# <prefix>_INSTALL_DIR, the installed module folder relative to the executable's, so
# that any install prefix works.
function(nuvora_module_location target prefix module)
  cmake_path(ABSOLUTE_PATH NUVORA_MODULE_INSTALL_DIR BASE_DIRECTORY ${CMAKE_INSTALL_PREFIX}
             OUTPUT_VARIABLE installed)
  file(RELATIVE_PATH from_executable ${CMAKE_INSTALL_FULL_BINDIR} ${installed})
  target_compile_definitions(${target} PRIVATE
    ${prefix}_PATH="$<TARGET_FILE:${module}>"
    ${prefix}_FILE_NAME="$<TARGET_FILE_NAME:${module}>"
    ${prefix}_INSTALL_DIR="${from_executable}")
endfunction()

# nuvora_test(<area> [WIDGETS] SOURCES <files...> [DEPS <targets...>]
#             [PROPERTIES <ctest properties...>])
# One gtest executable per area, tests_<area>, its tests named "<area>.<Suite>.<Test>".
# WIDGETS runs it inside a QApplication on the offscreen platform and adds the render
# helpers; otherwise it runs inside a QCoreApplication.
function(nuvora_test area)
  cmake_parse_arguments(ARG "WIDGETS" "" "SOURCES;DEPS;PROPERTIES" ${ARGN})
  if(NOT ARG_SOURCES)
    message(FATAL_ERROR "nuvora_test(${area}) lists no SOURCES")
  endif()
  set(target tests_${area})
  add_executable(${target} ${ARG_SOURCES})
  if(ARG_WIDGETS)
    target_link_libraries(${target} PRIVATE nuvora_widget_test_main nuvora_widget_test_support)
  else()
    target_link_libraries(${target} PRIVATE nuvora_test_main nuvora_test_support)
  endif()
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} nuvora_options)
  include(GoogleTest)
  # A hung test fails on its own instead of stalling the whole run.
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST TEST_PREFIX "${area}."
                       PROPERTIES TIMEOUT 120 ${ARG_PROPERTIES})
endfunction()
