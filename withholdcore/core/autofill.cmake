# The automatic fill of the special additional deductions into the month's wage rows, and the
# wage manager's operation that runs it.
target_sources(withholdcore_core PRIVATE f_AutoCalcZXFJKC.cpp)
if(BUILD_TESTING)
    # Over a fixture agent database: wage rows and deduction rows stored by the tests, persons
    # made in memory; the wage manager's operation with its category neighbours faked.
    ulv_test(withholdcore_autofill_tests
        SOURCES tests/AutoCalcZXFJKCTest.cpp
        DEPS codedict testing_support svclib_core dbgate_core dbupgrade_core winapi
        WHOLE withholdcore_core payeecore_core globalsvc_core)
    add_dependencies(withholdcore_autofill_tests column_files dbgate)
endif()
