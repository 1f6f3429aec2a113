# The reduction schedule: its records, the row check of its import, its manager with the
# workbooks.
target_sources(withholdcore_details PRIVATE
    f_Ulv_YKYJ_JMXXItemImpl.cpp f_Ulv_YKYJ_JMXXImportRow.cpp f_Ulv_YKYJ_JMXXMgrImpl.cpp
    f_Ulv_YKYJ_JMXXExcel.cpp)

if(BUILD_TESTING)
    # The records and the import row check need no services.
    ulv_test(withholdcore_reduction_records_tests
        SOURCES tests/ReductionRecordsTest.cpp
        DEPS withholdcore_details testing_support svclib_core)

    # The manager over a fixture agent database with persons, the real person manager, the
    # income-item and reduction-item dictionaries and the real Excel service.
    ulv_test(withholdcore_reduction_tests
        SOURCES tests/ReductionManagerTest.cpp
        DEPS withholdcore_details codedict testing_support svclib_core dbgate_core
             dbupgrade_core winapi
        WHOLE payeecore_core globalsvc_core)
    add_dependencies(withholdcore_reduction_tests column_file_NSRJCXXB_ZGJ dbgate)
endif()

# The import row check over any cell texts.
ulv_fuzz(withholdcore_reduction_row_fuzz SOURCES fuzz/ReductionRowFuzz.cpp
    DEPS withholdcore_details)
