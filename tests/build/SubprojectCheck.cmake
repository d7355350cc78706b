# cmake -D SOURCE_DIR=... -D GENERATOR=... -D MAKE_PROGRAM=... -D CXX_COMPILER=... -P SubprojectCheck.cmake
#
# Writes a scratch project into a fresh temporary folder that adds SOURCE_DIR with
# add_subdirectory(), configures and builds it, and fails on any error. The scratch
# program includes our headers (generated ones too) and links Nuvora::core, and is
# itself written so that any of our warning flags or Qt definitions reaching it would
# break its build.
cmake_minimum_required(VERSION 3.25)

foreach(argument SOURCE_DIR GENERATOR CXX_COMPILER)
  if(NOT ${argument})
    message(FATAL_ERROR "SubprojectCheck.cmake needs -D ${argument}=...")
  endif()
endforeach()

set(temp_root /tmp)
if(DEFINED ENV{TMPDIR} AND IS_DIRECTORY "$ENV{TMPDIR}")
  set(temp_root "$ENV{TMPDIR}")
endif()
string(RANDOM LENGTH 12 suffix)
set(work "${temp_root}/nuvora-subproject-${suffix}")
file(MAKE_DIRECTORY "${work}/source")

file(WRITE "${work}/source/CMakeLists.txt" [=[
cmake_minimum_required(VERSION 3.25)
project(NuvoraConsumer LANGUAGES CXX)

add_subdirectory("${NUVORA_SOURCE}" nuvora)

if(NUVORA_BUILD_TESTS OR NUVORA_BUILD_BENCH)
  message(FATAL_ERROR "tests or benchmarks are on in a subproject")
endif()
foreach(target tests_core nuvora_test_support bench_transfer_archive)
  if(TARGET ${target})
    message(FATAL_ERROR "${target} was defined in a subproject")
  endif()
endforeach()
foreach(short core services login store platform kit views launcher store_wiring tray_app)
  if(NOT TARGET Nuvora::${short})
    message(FATAL_ERROR "Nuvora::${short} is missing")
  endif()
  get_target_property(precompiled Nuvora::${short} INTERFACE_PRECOMPILE_HEADERS)
  if(precompiled)
    message(FATAL_ERROR "Nuvora::${short} hands its precompiled header to the targets that link it")
  endif()
endforeach()

add_executable(consumer consumer.cpp)
target_link_libraries(consumer PRIVATE Nuvora::core)
]=])

file(WRITE "${work}/source/consumer.cpp" [=[
#include "core/Provider.h"

#include <nuvora/BuildConfig.h>

#if defined(QT_NO_KEYWORDS) || defined(QT_NO_FOREACH)
#error "Nuvora's own Qt definitions reached a consumer"
#endif

int main()
{
    const double half = 0.5;
    // An old-style cast on purpose: Nuvora's -Wold-style-cast -Werror must not apply here.
    const int zero = (int)half;
    return zero + (nuvora::title(nuvora::Provider::codex).isEmpty() || nuvora::build::appId.empty() ? 1 : 0);
}
]=])

set(configure_command ${CMAKE_COMMAND} -S "${work}/source" -B "${work}/build" -G "${GENERATOR}"
    -D CMAKE_CXX_COMPILER=${CXX_COMPILER} -D NUVORA_SOURCE=${SOURCE_DIR} -D NUVORA_WERROR=ON)
if(MAKE_PROGRAM)
  list(APPEND configure_command -D CMAKE_MAKE_PROGRAM=${MAKE_PROGRAM})
endif()
execute_process(COMMAND ${configure_command} RESULT_VARIABLE configured)
set(built 1)
if(configured EQUAL 0)
  execute_process(COMMAND ${CMAKE_COMMAND} --build "${work}/build" --target consumer --parallel 2
                  RESULT_VARIABLE built)
endif()
file(REMOVE_RECURSE "${work}")

if(NOT configured EQUAL 0)
  message(FATAL_ERROR "configuring Nuvora as a subproject failed")
endif()
if(NOT built EQUAL 0)
  message(FATAL_ERROR "building against Nuvora::core as a subproject failed")
endif()
