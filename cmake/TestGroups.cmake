# Registers a GoogleTest executable's tests with CTest. Starting a test
# process (loading its libraries, making the application object, starting a
# suite's servers) costs more than most tests, so tests share processes: in
# listing order, tests are packed into one CTest entry until their measured
# time (COSTS_FILE) reaches BUDGET milliseconds. A test that takes longer than
# that alone gets an entry of its own, so CTest can spread the slow ones over
# the cores. Tests or suites named in SEPARATE always run in a process of
# their own (they rely on state read once per process).
#
# Entry names: "<folder>.<Suite>.<Test>" for a single test, otherwise the
# suites it holds joined by "+" (the first and last of more than three,
# joined by ".."), a split suite marked ".partNofM".
#
# Run by CTest before the tests (TEST_INCLUDE_FILES), so the list follows the
# built executable without re-running CMake. Variables it expects:
#   EXE, PREFIX ("<folder>."), WORKING_DIR, LIST_FILE (cached listing),
#   SEPARATE (suites or Suite.Test names), ENV (environment list),
#   TIMEOUT (seconds), COSTS_FILE, BUDGET (milliseconds), DEFAULT_COST,
#   TWO_PROCESSORS (suites that drive a browser beside the test: their
#   entries reserve two processors, so CTest doesn't crowd the cores).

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

# Measured times: "<folder>.<Suite>.<Test> <ms>" per line.
if(EXISTS "${COSTS_FILE}")
  file(STRINGS "${COSTS_FILE}" cost_lines REGEX "^${PREFIX}")
  foreach(line IN LISTS cost_lines)
    if(line MATCHES "^([^ ]+) ([0-9]+)$")
      set("cost_${CMAKE_MATCH_1}" ${CMAKE_MATCH_2})
    endif()
  endforeach()
endif()

string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")

function(zib_add_entry name filter single)
  add_test("${name}" "${EXE}" "--gtest_filter=${filter}")
  set_tests_properties("${name}" PROPERTIES
    WORKING_DIRECTORY "${WORKING_DIR}" ENVIRONMENT "${ENV}" TIMEOUT ${TIMEOUT})
  string(REPLACE ":" ";" tests "${filter}")
  foreach(full IN LISTS tests)
    string(REGEX REPLACE "\\.[^.]*$" "" s "${full}")
    list(FIND TWO_PROCESSORS "${s}" two)
    if(two GREATER -1 OR "*" STREQUAL "${TWO_PROCESSORS}")
      set_tests_properties("${name}" PROPERTIES PROCESSORS 2)
      break()
    endif()
  endforeach()
  # Only a single test may be reported as skipped: in a shared entry one
  # skipped test must not hide the others' verdict.
  if(single)
    set_tests_properties("${name}" PROPERTIES SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
  endif()
endfunction()

# First pass: the packed entries, each a list of "Suite.Test" names.
set(suite "")
set(entries 0)
set(current "")
set(current_cost 0)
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
  set(full "${suite}.${test}")
  # (list(FIND), as CTest runs this without the project's policies)
  list(FIND SEPARATE "${suite}" own_suite)
  list(FIND SEPARATE "${full}" own_test)
  if(own_suite GREATER -1 OR own_test GREATER -1)
    zib_add_entry("${PREFIX}${full}" "${full}" TRUE)
    continue()
  endif()
  if(DEFINED "cost_${PREFIX}${full}")
    set(cost "${cost_${PREFIX}${full}}")
  else()
    set(cost ${DEFAULT_COST})
  endif()
  math(EXPR sum "${current_cost} + ${cost}")
  if(current AND sum GREATER BUDGET)
    set(entry_${entries} "${current}")
    math(EXPR entries "${entries} + 1")
    set(current "")
    set(sum ${cost})
  endif()
  list(APPEND current "${full}")
  set(current_cost ${sum})
endforeach()
if(current)
  set(entry_${entries} "${current}")
  math(EXPR entries "${entries} + 1")
endif()

# Second pass: the suites each entry holds, and the names.
set(at 0)
while(at LESS entries)
  set(suites_${at} "")
  foreach(full IN LISTS entry_${at})
    string(REGEX REPLACE "\\.[^.]*$" "" s "${full}")
    list(FIND suites_${at} "${s}" known)
    if(known EQUAL -1)
      list(APPEND suites_${at} "${s}")
      string(MAKE_C_IDENTIFIER "${s}" key)
      if(NOT DEFINED parts_${key})
        set(parts_${key} 0)
      endif()
      math(EXPR parts_${key} "${parts_${key}} + 1")
    endif()
  endforeach()
  math(EXPR at "${at} + 1")
endwhile()

set(at 0)
while(at LESS entries)
  list(LENGTH entry_${at} n)
  if(n EQUAL 1)
    set(name "${PREFIX}${entry_${at}}")
  else()
    set(shown "")
    foreach(s IN LISTS suites_${at})
      string(MAKE_C_IDENTIFIER "${s}" key)
      if(parts_${key} GREATER 1)
        if(NOT DEFINED seen_${key})
          set(seen_${key} 0)
        endif()
        math(EXPR seen_${key} "${seen_${key}} + 1")
        list(APPEND shown "${s}.part${seen_${key}}of${parts_${key}}")
      else()
        list(APPEND shown "${s}")
      endif()
    endforeach()
    list(LENGTH shown k)
    if(k GREATER 3)
      # Many small suites: the first and the last stand for the run.
      list(GET shown 0 first)
      list(GET shown -1 last)
      set(shown "${first}..${last}")
    endif()
    list(JOIN shown "+" joined)
    set(name "${PREFIX}${joined}")
  endif()
  list(JOIN entry_${at} ":" filter)
  if(n EQUAL 1)
    zib_add_entry("${name}" "${filter}" TRUE)
  else()
    zib_add_entry("${name}" "${filter}" FALSE)
  endif()
  math(EXPR at "${at} + 1")
endwhile()
