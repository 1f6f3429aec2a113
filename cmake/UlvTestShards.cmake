# Read by ctest, not by the configure step: registers a test program's cases. By default each case
# is a test of its own (the list gtest_discover_tests wrote when the program was built). With
# ULV_TEST_SHUFFLE=<seed> in the environment (1 to 99999) the program's cases run instead in a few
# shards, each one process running its cases one after another in a shuffled order, so that a
# case that leans on what an earlier case left behind (or is upset by it) fails. The seed picks
# both which cases share a shard and their order: the same seed and build give the same shards
# and the same order again. A shard is named <program>/<k>of<n>; gtest names each failed case at
# the end of its output.
if(COMMAND ulv_test_shards)
    return()
endif()

# ulv_test_shards(PROGRAM name CASES_FILE file PER_CASE_FILE file WORKING_DIRECTORY dir
#                 CASES_PER_SHARD n COMMAND command...)
function(ulv_test_shards)
    cmake_parse_arguments(A "" "PROGRAM;CASES_FILE;PER_CASE_FILE;WORKING_DIRECTORY;CASES_PER_SHARD"
                          "COMMAND" ${ARGN})
    set(seed "$ENV{ULV_TEST_SHUFFLE}")
    if(seed STREQUAL "" OR NOT EXISTS "${A_CASES_FILE}")
        include("${A_PER_CASE_FILE}")
        return()
    endif()
    if(NOT seed MATCHES "^[1-9][0-9]?[0-9]?[0-9]?[0-9]?$")
        # gtest takes seeds of 1 to 99999; a bad one fails loudly instead of running unshuffled.
        add_test(NAME "${A_PROGRAM}/bad_ULV_TEST_SHUFFLE" COMMAND ${CMAKE_COMMAND} -E echo
                 "ULV_TEST_SHUFFLE must be a seed of 1 to 99999, not '${seed}'")
        set_tests_properties("${A_PROGRAM}/bad_ULV_TEST_SHUFFLE" PROPERTIES WILL_FAIL ON)
        return()
    endif()
    # The cases as gtest_discover_tests listed them; disabled ones stay out, as they do per case.
    file(STRINGS "${A_CASES_FILE}" lines REGEX "^ *add_test\\(")
    set(keyed)
    foreach(line IN LISTS lines)
        if(NOT line MATCHES "--gtest_filter=([^] ]+)")
            continue()
        endif()
        set(case "${CMAKE_MATCH_1}")
        if(case MATCHES "(^|[./])DISABLED_")
            continue()
        endif()
        string(SHA1 key "${seed}:${case}")
        list(APPEND keyed "${key} ${case}")
    endforeach()
    list(LENGTH keyed count)
    if(count EQUAL 0)
        return()
    endif()
    list(SORT keyed)
    math(EXPR shards "(${count} + ${A_CASES_PER_SHARD} - 1) / ${A_CASES_PER_SHARD}")
    foreach(k RANGE 1 ${shards})
        set(filter_${k})
    endforeach()
    set(i 0)
    foreach(entry IN LISTS keyed)
        string(REGEX REPLACE "^[0-9a-f]+ " "" case "${entry}")
        math(EXPR k "${i} % ${shards} + 1")
        list(APPEND filter_${k} "${case}")
        math(EXPR i "${i} + 1")
    endforeach()
    foreach(k RANGE 1 ${shards})
        list(JOIN filter_${k} ":" filter)
        set(name "${A_PROGRAM}/${k}of${shards}")
        add_test("${name}" ${A_COMMAND} "--gtest_filter=${filter}" --gtest_shuffle
                 "--gtest_random_seed=${seed}")
        set_tests_properties("${name}" PROPERTIES
            WORKING_DIRECTORY "${A_WORKING_DIRECTORY}"
            LABELS shuffled
            # Every case the filter names must run: one missing would pass unseen.
            FAIL_REGULAR_EXPRESSION "Running 0 tests")
    endforeach()
endfunction()
