# The monthly withholding report file and the schedule files of a declaration.
target_sources(withholdcore_declare PRIVATE f_Ulv_YKYJ_GenerateDeclareFile.cpp)

if(BUILD_TESTING)
    # Golden files of a fixture month over the real persons and dictionaries.
    ulv_test(withholdcore_report_file_tests
        SOURCES tests/ReportFileTest.cpp
        DEPS codedict testing_support svclib_core dbgate_core dbupgrade_core winapi
        WHOLE withholdcore_declare payeecore_core globalsvc_core)
    target_compile_definitions(withholdcore_report_file_tests PRIVATE
        ULV_REPORT_GOLDEN_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/golden")
    add_dependencies(withholdcore_report_file_tests column_files dbgate)
endif()

if(BUILD_TESTING)
    # The schedules over fixture rows of the detail managers.
    ulv_test(withholdcore_schedule_file_tests
        SOURCES tests/ScheduleFileTest.cpp
        DEPS codedict testing_support svclib_core dbgate_core dbupgrade_core winapi
        WHOLE withholdcore_declare withholdcore_details payeecore_core globalsvc_core)
    target_compile_definitions(withholdcore_schedule_file_tests PRIVATE
        ULV_REPORT_GOLDEN_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/golden")
    add_dependencies(withholdcore_schedule_file_tests column_files dbgate)
endif()
