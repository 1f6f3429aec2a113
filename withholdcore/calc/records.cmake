# The calculation records, their list and filter, and the per-item tax formulas.
target_sources(withholdcore_calc PRIVATE f_YKYJCalcItem.cpp f_YKYJCalcItems.cpp)

# The real dictionaries with the shipped formula file (codedict and the global services linked
# whole register their classes); the person records are the person plug-in's own class.
ulv_test(withholdcore_calc_records_tests
    SOURCES tests/CalcRecordsTest.cpp tests/CalcFormulaTest.cpp
    DEPS withholdcore_calc payeecore_core testing_support svclib_core dbgate_core
         dbupgrade_core winapi
    WHOLE codedict globalsvc_core)
