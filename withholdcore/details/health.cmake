# The commercial health insurance schedule: its records, its manager with the workbooks.
target_sources(withholdcore_details PRIVATE
    f_Ulv_YKYJ_SYJKBXItemImpl.cpp f_Ulv_YKYJ_SYJKBXMgrImpl.cpp f_Ulv_YKYJ_SYJKBXImportRow.cpp
    f_Ulv_YKYJ_SYJKBXExcel.cpp)

if(BUILD_TESTING)
    # The records need no services.
    ulv_test(withholdcore_health_records_tests
        SOURCES tests/HealthRecordsTest.cpp
        DEPS withholdcore_details testing_support svclib_core)
endif()

if(BUILD_TESTING)
    # The manager over a fixture agent database with persons, the real person manager, the
    # dictionaries, the real Excel service and the category manager that hands the manager out.
    ulv_test(withholdcore_health_tests
        SOURCES tests/HealthManagerTest.cpp
        DEPS withholdcore_details withholdcore_declare codedict testing_support svclib_core
             excelsvc workbook dbgate_core dbupgrade_core winapi
        WHOLE payeecore_core globalsvc_core)
    add_dependencies(withholdcore_health_tests column_file_NSRJCXXB_ZGJ dbgate)
endif()
