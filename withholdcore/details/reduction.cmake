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
    # income-item and reduction-item dictionaries, the real Excel service and the category
    # manager that hands the manager out.
    ulv_test(withholdcore_reduction_tests
        SOURCES tests/ReductionManagerTest.cpp tests/ReductionWorkbookTest.cpp
        DEPS withholdcore_details withholdcore_declare codedict testing_support svclib_core
             excelsvc workbook dbgate_core dbupgrade_core winapi
        WHOLE payeecore_core globalsvc_core)
    add_dependencies(withholdcore_reduction_tests column_file_NSRJCXXB_ZGJ dbgate
        reduction_template_files)
endif()

# The import row check over any cell texts.
ulv_fuzz(withholdcore_reduction_row_fuzz SOURCES fuzz/ReductionRowFuzz.cpp
    DEPS withholdcore_details)

# The import and export workbooks the schedule ships, written by a small program of ours into the
# client's help and template folders of the build's installation.
add_executable(reduction_templates tools/ReductionTemplates.cpp)
target_link_libraries(reduction_templates PRIVATE workbook)
set(reduction_import_template
    ${CMAKE_BINARY_DIR}/install/AppModules/UlvKHD/Help/zy/减免事项导入.xls)
set(reduction_export_template
    ${CMAKE_BINARY_DIR}/install/AppModules/UlvKHD/Misc/Template/减免信息导出.xls)
add_custom_command(
    OUTPUT ${reduction_import_template} ${reduction_export_template}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/install/AppModules/UlvKHD/Help/zy
            ${CMAKE_BINARY_DIR}/install/AppModules/UlvKHD/Misc/Template
    COMMAND reduction_templates ${reduction_import_template} ${reduction_export_template}
    DEPENDS reduction_templates
    COMMENT "Writing the reduction schedule's workbooks"
    VERBATIM)
add_custom_target(reduction_template_files ALL
    DEPENDS ${reduction_import_template} ${reduction_export_template})
ulv_shipped(reduction_template_files)
