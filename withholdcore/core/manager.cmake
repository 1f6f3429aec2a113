# The base income-item manager: its query condition, lifecycle, row creation and person matching,
# person lists (f_Ulv_YKYJ_MgrImpl/MgrNsr/MgrNsrList), loading and saving (their own units).
target_sources(withholdcore_core PRIVATE
    f_Ulv_YKYJ_TaxQueryCondition.cpp f_Ulv_YKYJ_MgrImpl.cpp f_Ulv_YKYJ_MgrNsr.cpp
    f_Ulv_YKYJ_MgrNsrList.cpp f_Ulv_YKYJ_MgrLoad.cpp f_Ulv_YKYJ_MgrSave.cpp
    f_Ulv_YKYJ_MgrSummary.cpp)

if(BUILD_TESTING)
    # Over a fixture agent database with persons; the person manager is the real one.
    ulv_test(withholdcore_manager_tests
        SOURCES tests/MgrLifecycleTest.cpp tests/MgrNsrTest.cpp tests/MgrNsrListTest.cpp
        DEPS codedict testing_support svclib_core dbgate_core dbupgrade_core winapi
        WHOLE withholdcore_core payeecore_core globalsvc_core)
    add_dependencies(withholdcore_manager_tests column_files dbgate)
endif()

if(BUILD_TESTING)
    # Loading, querying, saving and deleting rows over a fixture agent database with persons;
    # the declaration summary is the real one.
    ulv_test(withholdcore_mgrsave_tests
        SOURCES tests/MgrLoadTest.cpp tests/MgrSaveTest.cpp
        DEPS withholdcore_core withholdcore_declare codedict testing_support svclib_core
             dbgate_core dbupgrade_core winapi
        WHOLE payeecore_core globalsvc_core)
    add_dependencies(withholdcore_mgrsave_tests column_files dbgate)
endif()
