# cmake -D SOURCE_DIR=... -P LayerCheck.cmake
#
# Layers only point down. The README's source map is the one statement of them: its
# rows stand in layer order, each names the folder, the libraries built from it and
# the folders it uses. This check fails when
#   - a row uses a folder that does not stand above it in the map,
#   - a library built under src/ is missing from its folder's row,
#   - a CMakeLists.txt links one of its targets to a library of a folder its row
#     does not use,
#   - a source file includes a header of a folder its row does not use.
cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "LayerCheck.cmake needs -D SOURCE_DIR=...")
endif()

set(problems "")

# ---- The map: folder, libraries and uses, row by row ----
file(STRINGS "${SOURCE_DIR}/README.md" readme ENCODING UTF-8)
set(folders "")
set(in_map FALSE)
foreach(line IN LISTS readme)
  if(line MATCHES "^## ")
    set(in_map FALSE)
    if(line MATCHES "^## Where things live in the source")
      set(in_map TRUE)
    endif()
  endif()
  if(NOT in_map OR NOT line MATCHES "^\\| `src/([a-z]+)` \\|([^|]*)\\|([^|]*)\\|")
    continue()
  endif()
  set(folder "${CMAKE_MATCH_1}")
  set(libraries_cell "${CMAKE_MATCH_2}")
  set(uses_cell "${CMAKE_MATCH_3}")
  string(REGEX MATCHALL "nuvora_[a-z_]+" libraries "${libraries_cell}")
  string(REGEX MATCHALL "[a-z]+" uses "${uses_cell}")
  foreach(used IN LISTS uses)
    if(NOT used IN_LIST folders)
      list(APPEND problems "README: ${folder} uses ${used}, which does not stand above it in the source map")
    endif()
  endforeach()
  foreach(library IN LISTS libraries)
    set(folder_of_${library} "${folder}")
  endforeach()
  set(libraries_of_${folder} "${libraries}")
  set(uses_of_${folder} "${uses}")
  list(APPEND folders "${folder}")
endforeach()
if(NOT folders)
  message(FATAL_ERROR "README.md has no source map (the table under \"## Where things live in the source\")")
endif()

file(GLOB entries LIST_DIRECTORIES true RELATIVE "${SOURCE_DIR}/src" "${SOURCE_DIR}/src/*")
foreach(entry IN LISTS entries)
  if(IS_DIRECTORY "${SOURCE_DIR}/src/${entry}" AND NOT entry IN_LIST folders)
    list(APPEND problems "README: src/${entry} has no row in the source map")
  endif()
endforeach()

# Whether `folder` may use what lives in `other`.
function(check_use folder other what)
  if(other STREQUAL folder OR other IN_LIST uses_of_${folder})
    return()
  endif()
  list(JOIN uses_of_${folder} ", " allowed)
  if(NOT allowed)
    set(allowed "no other folder")
  endif()
  set(problems "${problems};${what}, but ${folder} uses only ${allowed}" PARENT_SCOPE)
endfunction()

foreach(folder IN LISTS folders)
  # ---- Links ----
  file(GLOB_RECURSE listings "${SOURCE_DIR}/src/${folder}/CMakeLists.txt")
  foreach(listing IN LISTS listings)
    file(READ "${listing}" text)
    string(REGEX REPLACE "#[^\n]*" "" text "${text}")
    file(RELATIVE_PATH shown "${SOURCE_DIR}" "${listing}")
    string(REGEX MATCHALL "(nuvora_library|add_library)\\([ \t\n]*[A-Za-z_]+" defined "${text}")
    foreach(definition IN LISTS defined)
      string(REGEX REPLACE ".*\\([ \t\n]*" "" library "${definition}")
      if(NOT library IN_LIST libraries_of_${folder})
        list(APPEND problems "${shown}: the library ${library} is missing from the src/${folder} row of the README's source map")
      endif()
    endforeach()
    string(REGEX MATCHALL "nuvora_[a-z_]+" named "${text}")
    list(REMOVE_DUPLICATES named)
    foreach(library IN LISTS named)
      if(DEFINED folder_of_${library})
        check_use(${folder} ${folder_of_${library}} "${shown} links ${library} of src/${folder_of_${library}}")
      endif()
    endforeach()
  endforeach()

  # ---- Includes ----
  file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}"
    "${SOURCE_DIR}/src/${folder}/*.cpp" "${SOURCE_DIR}/src/${folder}/*.h")
  foreach(source IN LISTS sources)
    file(STRINGS "${SOURCE_DIR}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[a-z]+/")
    foreach(include IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([a-z]+)/([^\"]*)\".*" "\\1;\\2" parts "${include}")
      list(GET parts 0 other)
      list(GET parts 1 header)
      if(other IN_LIST folders)
        check_use(${folder} ${other} "${source} includes ${other}/${header}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(problems)
  list(REMOVE_ITEM problems "")
  list(JOIN problems "\n  " text)
  message(FATAL_ERROR "Layers pointing the wrong way:\n  ${text}")
endif()
