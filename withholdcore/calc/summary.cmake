# The month's totals into the declaration record and the summaries, and the export of the
# results into the calculation workbook.
target_sources(withholdcore_calc PRIVATE f_YKYJTaxCalcSummary.cpp)
# The workbook the export fills (made by scripts/gen-calc-export-template), into the template
# folder.
configure_file(${PROJECT_SOURCE_DIR}/data/templates/综合所得预扣预缴.xls
    ${CMAKE_BINARY_DIR}/install/AppModules/UlvKHD/Misc/Template/综合所得预扣预缴.xls COPYONLY)

if(BUILD_TESTING)
    # A month saved through the item managers over a fixture agent database with persons,
    # calculated, summed into the declaration record and the summaries, and exported; the
    # declaration side's managers and the real Excel service.
    ulv_test(withholdcore_taxcalc_summary_tests
        SOURCES tests/TaxCalcSummaryTest.cpp
        DEPS testing_support svclib_core excelsvc dbgate_core dbupgrade_core winapi
        WHOLE withholdcore_calc withholdcore_declare payeecore_core codedict globalsvc_core)
    add_dependencies(withholdcore_taxcalc_summary_tests column_files dbgate)
endif()
