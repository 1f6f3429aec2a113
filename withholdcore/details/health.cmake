# The commercial health insurance schedule: its records, its manager with the workbooks.
target_sources(withholdcore_details PRIVATE
    f_Ulv_YKYJ_SYJKBXItemImpl.cpp f_Ulv_YKYJ_SYJKBXMgrImpl.cpp f_Ulv_YKYJ_SYJKBXImportRow.cpp
    f_Ulv_YKYJ_SYJKBXExcel.cpp)

if(BUILD_TESTING)
    # The records need no services.
    ulv_test(withholdcore_health_records_tests
        SOURCES tests/HealthRecordsTest.cpp
        DEPS withholdcore_details payeecore_core testing_support svclib_core)
endif()
