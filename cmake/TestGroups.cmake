# Registers a GoogleTest executable's tests with CTest, one process per test
# suite: starting a test process (loading its libraries, making the
# application object) costs more than most tests, so the tests of a suite
# share one. Suites named in SEPARATE keep one process per test, so CTest can
# spread their slow tests over the cores.
#
# Run by CTest before the tests (TEST_INCLUDE_FILES), so the list follows the
# built executable without re-running CMake. Variables it expects:
#   EXE, PREFIX, WORKING_DIR, LIST_FILE (cached listing), SEPARATE (suites),
#   ENV (environment list), TIMEOUT (seconds).

if(NOT EXISTS "${EXE}")
  return()
endif()

if(NOT EXISTS "${LIST_FILE}" OR NOT "${LIST_FILE}" IS_NEWER_THAN "${EXE}")
  execute_process(
    COMMAND "${EXE}" --gtest_list_tests
    WORKING_DIRECTORY "${WORKING_DIR}"
    TIMEOUT 60
    OUTPUT_VARIABLE listing
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(WARNING "Could not list the tests of ${EXE} (${result}):\n${listing}")
    # One entry that fails and shows why, rather than silently no tests.
    add_test("${PREFIX}listing" "${EXE}" --gtest_list_tests)
    return()
  endif()
  file(WRITE "${LIST_FILE}" "${listing}")
else()
  file(READ "${LIST_FILE}" listing)
endif()

string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")

set(suite "")
set(groups "")
foreach(line IN LISTS lines)
  if(line STREQUAL "")
    continue()
  endif()
  if(NOT line MATCHES "^  ")
    string(REGEX REPLACE "\\.( *#.*)?$" "" suite "${line}")
    continue()
  endif()
  string(STRIP "${line}" test)
  # Parameter values after '#' are only comments in the listing.
  string(REGEX REPLACE " +#.*" "" test "${test}")
  if(suite MATCHES "^DISABLED_" OR test MATCHES "^DISABLED_")
    # Child-process halves, run by their parent tests.
    continue()
  endif()
  list(FIND SEPARATE "${suite}" separate)
  if(separate GREATER -1)
    add_test("${PREFIX}${suite}.${test}" "${EXE}" "--gtest_filter=${suite}.${test}")
    set_tests_properties("${PREFIX}${suite}.${test}" PROPERTIES
      WORKING_DIRECTORY "${WORKING_DIR}" ENVIRONMENT "${ENV}" TIMEOUT ${TIMEOUT}
      SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
    continue()
  endif()
  list(FIND groups "${suite}" at)
  if(at EQUAL -1)
    list(LENGTH groups at)
    list(APPEND groups "${suite}")
    set(group_${at} "")
  endif()
  list(APPEND group_${at} "${suite}.${test}")
endforeach()

# A suite of many tests runs in parts of at most CHUNK tests, so no one
# process holds up the run.
set(CHUNK 10)
list(LENGTH groups count)
set(at 0)
while(at LESS count)
  list(GET groups ${at} suite)
  list(LENGTH group_${at} n)
  if(n LESS_EQUAL CHUNK)
    set(parts 1)
  else()
    math(EXPR parts "(${n} + ${CHUNK} - 1) / ${CHUNK}")
  endif()
  set(part 0)
  while(part LESS parts)
    math(EXPR first "${part} * ${CHUNK}")
    list(SUBLIST group_${at} ${first} ${CHUNK} names)
    list(JOIN names ":" filter)
    if(parts EQUAL 1)
      set(name "${PREFIX}${suite}")
    else()
      math(EXPR shown "${part} + 1")
      set(name "${PREFIX}${suite}.part${shown}of${parts}")
    endif()
    add_test("${name}" "${EXE}" "--gtest_filter=${filter}")
    # No skip expression: one skipped test must not hide the others' verdict.
    set_tests_properties("${name}" PROPERTIES
      WORKING_DIRECTORY "${WORKING_DIR}" ENVIRONMENT "${ENV}" TIMEOUT ${TIMEOUT})
    math(EXPR part "${part} + 1")
  endwhile()
  math(EXPR at "${at} + 1")
endwhile()
