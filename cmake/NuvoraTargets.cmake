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

# ccache reuses files compiled with a precompiled header only when told that the
# header's macros and time stamps may be ignored.
foreach(language C CXX)
  if(CMAKE_${language}_COMPILER_LAUNCHER MATCHES "ccache$")
    set(CMAKE_${language}_COMPILER_LAUNCHER
        ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=pch_defines,time_macros ${CMAKE_${language}_COMPILER_LAUNCHER})
  endif()
endforeach()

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
  nuvora_precompile(${name} Library.h)
endfunction()

# nuvora_precompile(<target> <header>): compiles <target>'s files with the precompiled
# header cmake/precompiled/<header>, when it has enough files to pay for building it
# (parsing the Qt headers is most of the time one of our files takes to compile).
# PRIVATE: a project that links our libraries compiles its own files without it.
function(nuvora_precompile target header)
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  list(LENGTH sources files)
  if(files GREATER_EQUAL 3)
    target_precompile_headers(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/precompiled/${header})
  endif()
endfunction()

# nuvora_module_location(<target> <prefix> <module>): tells <target>'s sources where
# the MODULE library or helper program <module> is found at run time (see
# services/ModuleLocation):
# <prefix>_PATH where the build puts it (used only by the build tree's own
# executables, see nuvora_write_build_tree), <prefix>_FILE_NAME, and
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
#             [PROPERTIES <ctest properties...>] [SHARDS <count>])
# One gtest executable per area, tests_<area>. CTest runs all its cases in one process,
# "<area>.all", or with SHARDS in <count> processes "<area>.shard<i>of<count>" that each
# run every <count>-th case, so that an area of slow cases does not hold up a parallel
# run. A case that needs a process of its own gets an entry of its own (nuvora_gtest).
# WIDGETS runs it inside a QApplication on the offscreen platform and adds the render
# helpers; otherwise it runs inside a QCoreApplication. PROPERTIES apply to every entry.
function(nuvora_test area)
  cmake_parse_arguments(ARG "WIDGETS" "SHARDS" "SOURCES;DEPS;PROPERTIES" ${ARGN})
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
  nuvora_precompile(${target} Test.h)

  if(NOT ARG_SHARDS OR ARG_SHARDS EQUAL 1)
    set(names ${area}.all)
    nuvora_gtest(${names} $<TARGET_FILE:${target}>)
  else()
    set(names "")
    foreach(shard RANGE 1 ${ARG_SHARDS})
      math(EXPR index "${shard} - 1")
      set(name ${area}.shard${shard}of${ARG_SHARDS})
      nuvora_gtest(${name} ${CMAKE_COMMAND} -E env GTEST_TOTAL_SHARDS=${ARG_SHARDS} GTEST_SHARD_INDEX=${index}
                   $<TARGET_FILE:${target}>)
      list(APPEND names ${name})
    endforeach()
  endif()
  # A hung case fails its run instead of stalling the whole suite.
  set_tests_properties(${names} PROPERTIES TIMEOUT 300 ${ARG_PROPERTIES})
endfunction()

# nuvora_gtest(<name> <command...>): a CTest entry that runs a gtest program and writes
# what each case did to test-results/<name>.xml in the build folder, where ./test.sh
# counts the cases of a run and names the failed ones.
function(nuvora_gtest name)
  string(REGEX REPLACE "[^A-Za-z0-9._-]" "_" file "${name}")
  add_test(NAME ${name} COMMAND ${ARGN} --gtest_output=xml:${PROJECT_BINARY_DIR}/test-results/${file}.xml)
endfunction()

# nuvora_write_build_tree(): writes <nuvora/BuildTree.h>, the folders the build puts
# every executable of the project in, with links resolved now: an executable is the
# build tree's own only when it runs from one of them, and nothing at run time asks
# the file system what those folders lead to. Called once every target exists.
function(nuvora_write_build_tree)
  set(directories ${PROJECT_SOURCE_DIR})
  set(folders "")
  while(directories)
    list(POP_FRONT directories directory)
    get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
    list(APPEND directories ${subdirectories})
    get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      if(NOT type STREQUAL "EXECUTABLE")
        continue()
      endif()
      get_target_property(folder ${target} RUNTIME_OUTPUT_DIRECTORY)
      if(NOT folder)
        get_target_property(folder ${target} BINARY_DIR)
      endif()
      file(REAL_PATH "${folder}" folder)
      list(APPEND folders ${folder})
    endforeach()
  endwhile()
  list(REMOVE_DUPLICATES folders)
  list(SORT folders)
  set(lines "")
  foreach(folder IN LISTS folders)
    string(REPLACE "\\" "\\\\" folder "${folder}")
    string(REPLACE "\"" "\\\"" folder "${folder}")
    string(APPEND lines "    \"${folder}\",\n")
  endforeach()
  string(REGEX REPLACE "\n$" "" NUVORA_BUILD_EXECUTABLE_FOLDERS "${lines}")
  configure_file(${PROJECT_SOURCE_DIR}/cmake/BuildTree.h.in ${PROJECT_BINARY_DIR}/generated/nuvora/BuildTree.h @ONLY)
endfunction()
