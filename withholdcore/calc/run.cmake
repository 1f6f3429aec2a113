# The month run over the calculation records: the service with its per-person steps, the result
# tables and the split of a person's wage tax over the wage income items.
target_sources(withholdcore_calc PRIVATE f_YKYJTaxCalcImpl.cpp f_YKYJTaxCalcBatch.cpp
    f_YKYJTaxCalcSplit.cpp)

# The real dictionaries with the shipped formula file over a fresh agent database; the person
# records are the person plug-in's own class.
ulv_test(withholdcore_taxcalc_tests
    SOURCES tests/TaxSplitTest.cpp tests/TaxCalcRunTest.cpp
    DEPS withholdcore_calc payeecore_core testing_support svclib_core dbgate_core
         dbupgrade_core winapi
    WHOLE codedict globalsvc_core)

if(BUILD_TESTING)
    # Months of wages end to end: the wage manager over a fixture agent database with persons
    # (the real person manager and its column file, workbooks through the service library's
    # Excel service), the previous-period figures downloaded from the local tax server, the real
    # dictionaries with the shipped formula file, and the month's report file.
    ulv_test(withholdcore_taxcalc_year_tests
        SOURCES tests/TaxCalcYearTest.cpp
        DEPS testing_support svclib_core excelsvc dbgate_core dbupgrade_core winapi taxsim_core
        WHOLE withholdcore_calc withholdcore_declare payeecore_core codedict globalsvc_core)
    add_dependencies(withholdcore_taxcalc_year_tests column_files dbgate)
endif()
