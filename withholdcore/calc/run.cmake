# The month run over the calculation records: the service with its per-person steps, the result
# tables and the split of a person's wage tax over the wage income items.
target_sources(withholdcore_calc PRIVATE f_YKYJTaxCalcImpl.cpp f_YKYJTaxCalcSplit.cpp)

# The real dictionaries with the shipped formula file over a fresh agent database; the person
# records are the person plug-in's own class.
ulv_test(withholdcore_taxcalc_tests
    SOURCES tests/TaxSplitTest.cpp tests/TaxCalcRunTest.cpp
    DEPS withholdcore_calc payeecore_core testing_support svclib_core dbgate_core
         dbupgrade_core winapi
    WHOLE codedict globalsvc_core)
