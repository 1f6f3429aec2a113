# The item managers: the shared column table of the income tables, the wage manager with its
# copy of an earlier month and zero-income rows.
target_sources(withholdcore_core PRIVATE
    f_Ulv_YKYJ_IncomeColumns.cpp f_Ulv_YKYJ_MgrGZXJ.cpp f_Ulv_YKYJ_MgrGZXJCopy.cpp)
if(BUILD_TESTING)
    # The column table against the migrated schema; the wage manager over a fixture agent
    # database with persons (the real person manager and its column file).
    ulv_test(withholdcore_wage_tests
        SOURCES tests/IncomeColumnsTest.cpp tests/MgrGZXJTest.cpp tests/MgrGZXJCopyTest.cpp
        DEPS codedict testing_support svclib_core dbgate_core dbupgrade_core winapi
        WHOLE withholdcore_core payeecore_core globalsvc_core)
    add_dependencies(withholdcore_wage_tests column_files dbgate)
endif()

# The labour, manuscript and franchise managers over the non-wage table; the annual bonus and
# annuity managers.
target_sources(withholdcore_core PRIVATE f_Ulv_YKYJ_MgrFGZXJ.cpp f_Ulv_YKYJ_MgrQNJ.cpp)
if(BUILD_TESTING)
    # The five managers over a fixture agent database with persons; the person manager is the
    # real one, with the person column file this build encrypted.
    ulv_test(withholdcore_itemmgr_tests
        SOURCES tests/MgrFGZXJTest.cpp tests/MgrQNJTest.cpp
        DEPS codedict testing_support svclib_core dbgate_core dbupgrade_core winapi
        WHOLE withholdcore_core payeecore_core globalsvc_core)
    add_dependencies(withholdcore_itemmgr_tests column_files dbgate)
endif()
