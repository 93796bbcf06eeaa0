# Checks that no folder of src/ but edition/ names an edition by its display
# name or looks the running edition up by its name again: the edition layer
# answers such questions from the edition's number (EditionSettings flags,
# EditionFamily, the edition table's columns), and other tables name
# editions by their numbers in the edition table ("E01, E04").
# Run as: cmake -DSRC=<src folder> -P EditionNameRule.cmake
cmake_minimum_required(VERSION 3.25)

if(NOT IS_DIRECTORY "${SRC}")
  message(FATAL_ERROR "usage: cmake -DSRC=... -P EditionNameRule.cmake")
endif()

# The display names, from the edition table's rows: `// Enn` then `{"Name",`.
file(STRINGS "${SRC}/edition/EditionTables.cpp" _rows REGEX "^    {\"[^\"]+\",$")
set(NAMES "")
foreach(r ${_rows})
  string(REGEX REPLACE "^    {\"([^\"]+)\",$" "\\1" n "${r}")
  list(APPEND NAMES "${n}")
endforeach()
list(LENGTH NAMES _count)
if(_count LESS 40)
  message(FATAL_ERROR "found only ${_count} edition names in EditionTables.cpp")
endif()

string(JOIN "|" _alternatives ${NAMES})
file(GLOB_RECURSE _files RELATIVE "${SRC}" "${SRC}/*.cpp" "${SRC}/*.h")
set(_faults 0)
foreach(f ${_files})
  # The bundle's default display name lies below the edition layer.
  if(f MATCHES "^edition/" OR f STREQUAL "platform/Bundle.h")
    continue()
  endif()
  # The running edition's number is looked up once, at start-up; a name read
  # from a resource file is turned into a number where the file is read.
  set(_lookup_allowed OFF)
  if(f STREQUAL "app/SKTAppDelegate_startup.cpp" OR f STREQUAL "app/MainMenuTable.cpp")
    set(_lookup_allowed ON)
  endif()
  file(STRINGS "${SRC}/${f}" _lines)
  set(_no 0)
  foreach(line IN LISTS _lines)
    math(EXPR _no "${_no} + 1")
    if(line MATCHES "\"(${_alternatives})\"")
      message(SEND_ERROR "${f}:${_no}: names the edition \"${CMAKE_MATCH_1}\"; ask the edition layer")
      math(EXPR _faults "${_faults} + 1")
    endif()
    if(NOT _lookup_allowed AND line MATCHES "editionForName\\(")
      message(SEND_ERROR "${f}:${_no}: looks the edition up by name; use EditionSettings::edition()")
      math(EXPR _faults "${_faults} + 1")
    endif()
  endforeach()
endforeach()
if(_faults GREATER 0)
  message(FATAL_ERROR "${_faults} edition names outside edition/")
endif()
message(STATUS "no edition named outside edition/ (${_count} names)")
