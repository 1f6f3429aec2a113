# The commercial health insurance schedule: its records, its manager with the workbooks.
target_sources(withholdcore_details PRIVATE
    f_Ulv_YKYJ_SYJKBXItemImpl.cpp f_Ulv_YKYJ_SYJKBXMgrImpl.cpp f_Ulv_YKYJ_SYJKBXImportRow.cpp
    f_Ulv_YKYJ_SYJKBXExcel.cpp)

if(BUILD_TESTING)
    # The records need no services.
    ulv_test(withholdcore_health_records_tests
        SOURCES tests/HealthRecordsTest.cpp tests/DetailColumnsTest.cpp
        DEPS withholdcore_details testing_support svclib_core)
endif()

if(BUILD_TESTING)
    # The manager over a fixture agent database with persons, the real person manager, the
    # dictionaries, the real Excel service and the category manager that hands the manager out.
    ulv_test(withholdcore_health_tests
        SOURCES tests/HealthManagerTest.cpp tests/HealthWorkbookTest.cpp
        DEPS withholdcore_details withholdcore_declare codedict testing_support svclib_core
             excelsvc workbook dbgate_core dbupgrade_core winapi
        WHOLE payeecore_core globalsvc_core)
    add_dependencies(withholdcore_health_tests column_file_NSRJCXXB_ZGJ dbgate
        health_template_files)
endif()

# The import's readers of cell texts over any bytes.
ulv_fuzz(withholdcore_health_row_fuzz SOURCES fuzz/HealthRowFuzz.cpp
    DEPS withholdcore_details)

# The export workbooks the schedule and the platform's policies ship, written by a small program of ours into the client's
# template folder of the build's installation.
add_executable(health_templates tools/HealthTemplates.cpp)
# The import headings come from the import's own header.
target_link_libraries(health_templates PRIVATE workbook withholdcore_details)
set(health_export_template
    ${CMAKE_BINARY_DIR}/install/AppModules/UlvKHD/Misc/Template/商业健康保险税前扣除情况明细表_导出模板.xls)
set(health_platform_export_template
    ${CMAKE_BINARY_DIR}/install/AppModules/UlvKHD/Misc/Template/中保信商业健康保险导出模板.xls)
set(health_import_template
    ${CMAKE_BINARY_DIR}/install/AppModules/UlvKHD/Help/zy/商业健康保险税前扣除情况明细表.xls)
add_custom_command(
    OUTPUT ${health_export_template} ${health_platform_export_template} ${health_import_template}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/install/AppModules/UlvKHD/Misc/Template
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/install/AppModules/UlvKHD/Help/zy
    COMMAND health_templates ${health_export_template} ${health_platform_export_template}
            ${health_import_template}
    DEPENDS health_templates
    COMMENT "Writing the health insurance export workbooks"
    VERBATIM)
add_custom_target(health_template_files ALL
    DEPENDS ${health_export_template} ${health_platform_export_template}
            ${health_import_template})
ulv_shipped(health_template_files)
