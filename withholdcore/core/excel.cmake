# Income rows and workbooks: the import with its column mapping and error entries, the export,
# the template download and the whole-column edit.
target_sources(withholdcore_core PRIVATE
    f_YKYJExcelEntries.cpp f_Ulv_YKYJ_IncomeImportRow.cpp f_Ulv_YKYJ_MgrExcel.cpp
    f_Ulv_YKYJ_MgrExport.cpp)
if(BUILD_TESTING)
    # The entry lists and the row reading of the import, without a workbook.
    ulv_test(withholdcore_excel_entries_tests
        SOURCES tests/ExcelEntriesTest.cpp tests/IncomeImportRowTest.cpp
        DEPS withholdcore_core)
    # Import, export and the whole-column edit of the wage and labour managers over the fixture
    # agent database with persons and the column files this build encrypted.
    ulv_test(withholdcore_excel_tests
        SOURCES tests/MgrExcelTest.cpp
        DEPS codedict testing_support svclib_core excelsvc dbgate_core dbupgrade_core winapi
        WHOLE withholdcore_core payeecore_core globalsvc_core)
    add_dependencies(withholdcore_excel_tests column_files dbgate)
endif()
# The error and cell lists rows carry between an import, the user's edits and a re-import.
ulv_fuzz(withholdcore_excel_entries_fuzz SOURCES fuzz/ExcelEntriesFuzz.cpp DEPS withholdcore_core)

# The import templates (scripts/gen-income-templates) ship in the client's help folder.
file(GLOB income_templates CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/data/templates/综合所得预扣预缴-*.xls)
foreach(template IN LISTS income_templates)
    get_filename_component(name ${template} NAME)
    configure_file(${template} ${CMAKE_BINARY_DIR}/install/AppModules/UlvKHD/Help/zy/${name}
        COPYONLY)
endforeach()
