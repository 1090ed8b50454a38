# Run after a test program is linked (qh_test_suites in QhHelpers.cmake):
# lists its tests and writes one ctest per test suite, which runs the
# suite's tests in one process of the program.
#
#   -D TEST_EXECUTABLE=<program> -D TEST_WORKING_DIR=<dir> -D TEST_PREFIX=<prefix.>
#   -D TEST_FILTER=<gtest filter or empty> -D TEST_PROPERTIES=<name;value;...>
#   -D TEST_DISCOVERY_TIMEOUT=<s> -D CTEST_FILE=<file to write>
#
# A ctest is named <prefix><Suite> and runs exactly the suite's tests that
# the filter keeps, by name. A TIMEOUT among the properties is each test's:
# the suite's ctest gets it once for each of its tests. A suite of one test
# reads as skipped when its test is skipped, as a ctest of one test does; in
# a suite of more, a skipped test reads in the output and the others decide.
cmake_minimum_required(VERSION 3.20)

foreach(var TEST_EXECUTABLE TEST_WORKING_DIR CTEST_FILE TEST_DISCOVERY_TIMEOUT)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "QhTestSuites.cmake: ${var} is not set")
    endif()
endforeach()

set(filter "")
if(TEST_FILTER)
    set(filter "--gtest_filter=${TEST_FILTER}")
endif()
execute_process(
    COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests ${filter}
    WORKING_DIRECTORY "${TEST_WORKING_DIR}"
    TIMEOUT ${TEST_DISCOVERY_TIMEOUT}
    OUTPUT_VARIABLE output
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "QhTestSuites.cmake: ${TEST_EXECUTABLE} --gtest_list_tests failed (${result}):\n${output}")
endif()

# Names are C identifiers, '/' and digits; a parameter's printed value
# follows a '#' and is dropped.
string(REPLACE ";" "" output "${output}")
string(REPLACE "\n" ";" lines "${output}")
set(suites "")
set(suite "")
foreach(line IN LISTS lines)
    string(REGEX REPLACE " *#.*$" "" line "${line}")
    if(line STREQUAL "")
        continue()
    elseif(line MATCHES "^  +([^ ]+)$")
        if(suite STREQUAL "")
            message(FATAL_ERROR "QhTestSuites.cmake: a test before any suite in the list of ${TEST_EXECUTABLE}")
        endif()
        list(APPEND "tests_${suite}" "${suite}.${CMAKE_MATCH_1}")
    elseif(line MATCHES "^([^ ]+)\\.$")
        set(suite "${CMAKE_MATCH_1}")
        list(APPEND suites "${suite}")
    elseif(NOT line MATCHES "^Running main\\(\\)")
        message(FATAL_ERROR "QhTestSuites.cmake: unexpected line in the list of ${TEST_EXECUTABLE}: ${line}")
    endif()
endforeach()

# The properties with the per-test TIMEOUT taken out.
set(properties "")
set(timeout "")
set(take_timeout OFF)
foreach(item IN LISTS TEST_PROPERTIES)
    if(take_timeout)
        set(timeout "${item}")
        set(take_timeout OFF)
    elseif(item STREQUAL "TIMEOUT")
        set(take_timeout ON)
    else()
        list(APPEND properties "${item}")
    endif()
endforeach()

function(quote out value)
    set(${out} "[==[${value}]==]" PARENT_SCOPE)
endfunction()

set(script "")
foreach(suite IN LISTS suites)
    set(names ${tests_${suite}})
    list(LENGTH names count)
    if(count EQUAL 0)
        continue()
    endif()
    list(JOIN names ":" joined)
    quote(name "${TEST_PREFIX}${suite}")
    quote(exe "${TEST_EXECUTABLE}")
    quote(arg "--gtest_filter=${joined}")
    quote(dir "${TEST_WORKING_DIR}")
    string(APPEND script "add_test(${name} ${exe} ${arg})\n")
    set(props "WORKING_DIRECTORY ${dir}")
    if(count EQUAL 1)
        string(APPEND props " SKIP_REGULAR_EXPRESSION [==[\\[  SKIPPED \\]]==]")
    endif()
    if(timeout)
        math(EXPR total "${timeout} * ${count}")
        string(APPEND props " TIMEOUT ${total}")
    endif()
    foreach(item IN LISTS properties)
        quote(q "${item}")
        string(APPEND props " ${q}")
    endforeach()
    string(APPEND script "set_tests_properties(${name} PROPERTIES ${props})\n")
endforeach()
file(WRITE "${CTEST_FILE}" "${script}")
