# Checks that no folder of src/ but edition/ compares the running edition's
# name with an edition's display name: the edition layer answers such
# questions (EditionSettings flags, EditionFamily), so a family is one list.
# Tables keyed by edition name (rows of toolbars, welcome items) stay allowed.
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

file(GLOB_RECURSE _files RELATIVE "${SRC}" "${SRC}/*.cpp" "${SRC}/*.h")
set(_faults 0)
foreach(f ${_files})
  if(f MATCHES "^edition/")
    continue()
  endif()
  file(STRINGS "${SRC}/${f}" _lines)
  set(_no 0)
  foreach(line IN LISTS _lines)
    math(EXPR _no "${_no} + 1")
    if(NOT line MATCHES "[!=]=")
      continue()
    endif()
    foreach(n ${NAMES})
      if(line MATCHES "[!=]=[ \t]*(QLatin1String|QStringLiteral|u)?\\(?\"${n}\"" OR line MATCHES "\"${n}\"\\)?[ \t]*[!=]=")
        message(SEND_ERROR "${f}:${_no}: compares with the edition name \"${n}\"; ask the edition layer")
        math(EXPR _faults "${_faults} + 1")
      endif()
    endforeach()
  endforeach()
endforeach()
if(_faults GREATER 0)
  message(FATAL_ERROR "${_faults} comparisons with edition names outside edition/")
endif()
message(STATUS "no edition name compared outside edition/ (${_count} names)")
