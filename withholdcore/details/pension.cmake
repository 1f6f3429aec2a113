# The tax-deferred pension insurance schedule: its records, the row check of its import, its
# manager with the workbooks.
target_sources(withholdcore_details PRIVATE
    f_Ulv_YKYJ_SYYLBXItemImpl.cpp f_Ulv_YKYJ_SYYLBXImportRow.cpp f_Ulv_YKYJ_SYYLBXMgrImpl.cpp
    f_Ulv_YKYJ_SYYLBXExcel.cpp)

if(BUILD_TESTING)
    # The records and the import row check need no services.
    ulv_test(withholdcore_pension_records_tests
        SOURCES tests/PensionRecordsTest.cpp
        DEPS withholdcore_details payeecore_core testing_support svclib_core)

    # The manager over a fixture agent database with persons, the real person manager, the
    # dictionaries, the real Excel service and the category manager that hands the manager out.
    ulv_test(withholdcore_pension_tests
        SOURCES tests/PensionManagerTest.cpp tests/PensionWorkbookTest.cpp
        DEPS withholdcore_details withholdcore_declare codedict testing_support svclib_core
             excelsvc workbook dbgate_core dbupgrade_core winapi
        WHOLE payeecore_core globalsvc_core)
    add_dependencies(withholdcore_pension_tests column_file_NSRJCXXB_ZGJ dbgate
        pension_template_files)
endif()

# The import row check over any cell texts.
ulv_fuzz(withholdcore_pension_row_fuzz SOURCES fuzz/PensionRowFuzz.cpp
    DEPS withholdcore_details)

# The import and export workbooks the schedule ships, written into the client's help and
# template folders of the build's installation.
add_executable(pension_templates tools/PensionTemplates.cpp)
target_link_libraries(pension_templates PRIVATE workbook)
set(pension_import_template
    ${CMAKE_BINARY_DIR}/install/AppModules/UlvKHD/Help/zy/税延养老保险附表导入.xls)
# The same import workbook under the name the schedule view hands out as its template.
set(pension_view_template
    ${CMAKE_BINARY_DIR}/install/AppModules/UlvKHD/Help/zy/税延型商业养老保险税前扣除明细表.xls)
set(pension_export_template
    ${CMAKE_BINARY_DIR}/install/AppModules/UlvKHD/Misc/Template/税延养老保险扣除情况明细表_导出模板.xls)
set(pension_platform_export_template
    ${CMAKE_BINARY_DIR}/install/AppModules/UlvKHD/Misc/Template/中保信税延养老保险导出模板.xls)
add_custom_command(
    OUTPUT ${pension_import_template} ${pension_export_template}
           ${pension_platform_export_template} ${pension_view_template}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/install/AppModules/UlvKHD/Help/zy
            ${CMAKE_BINARY_DIR}/install/AppModules/UlvKHD/Misc/Template
    COMMAND pension_templates ${pension_import_template} ${pension_export_template}
            ${pension_platform_export_template}
    COMMAND ${CMAKE_COMMAND} -E copy ${pension_import_template} ${pension_view_template}
    DEPENDS pension_templates
    COMMENT "Writing the tax-deferred pension schedule's workbooks"
    VERBATIM)
add_custom_target(pension_template_files ALL
    DEPENDS ${pension_import_template} ${pension_export_template}
            ${pension_platform_export_template} ${pension_view_template})
ulv_shipped(pension_template_files)
