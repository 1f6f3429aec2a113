# The imports, exports, prints and the clipboard query of the person manager, with the report
# layouts and the person template workbook they ship.
target_sources(payeecore_core PRIVATE
    f_NsrImportText.cpp f_NsrImportRow.cpp f_TaxNsrManagerImport.cpp f_TaxNsrManagerExcelImport.cpp
    f_TaxNsrManagerExport.cpp)

# The report layouts of the person prints, into the client's report folder.
foreach(report IN ITEMS rpt_nsrjcxxzb.xml rpt_nsrjcxxNJXX.xml rpt_nsrjcxxWJXX.xml
                        nsrjcxxNJXX.rav nsrjcxxWJXX.rav PrinterSet.xml)
    configure_file(${PROJECT_SOURCE_DIR}/data/reports/${report}
        ${CMAKE_BINARY_DIR}/install/AppModules/UlvKHD/Report/${report} COPYONLY)
endforeach()
# The person template workbook (made by scripts/gen-person-template), into the template folder.
configure_file(${PROJECT_SOURCE_DIR}/data/templates/NSRJCXX_Template.xlsx
    ${CMAKE_BINARY_DIR}/install/AppModules/UlvKHD/Misc/Template/NSRJCXX_Template.xlsx COPYONLY)

# The readers of the import rule and of the rows' error and cell lists.
ulv_fuzz(payeecore_import_text_fuzz SOURCES fuzz/ImportTextFuzz.cpp DEPS payeecore_core)

if(BUILD_TESTING)
    # The import texts and the reading of the import rows alone.
    ulv_test(payeecore_import_text_tests
        SOURCES tests/NsrImportTextTest.cpp tests/NsrImportRowTest.cpp
        DEPS payeecore_core nlohmann_json::nlohmann_json)

    # Over a fixture database with the person column file, the real Excel and text services,
    # and the host's report printer stand-in for the printed PDF.
    ulv_test(payeecore_transfer_tests
        SOURCES tests/NsrImportTest.cpp tests/NsrExcelImportTest.cpp tests/NsrExportTest.cpp
        DEPS codedict testing_support svclib_core excelsvc
             dbgate_core dbupgrade_core winapi vendor_reportprint
        WHOLE payeecore_core globalsvc_core)
    add_dependencies(payeecore_transfer_tests column_file_NSRJCXXB_ZGJ dbgate)
endif()
