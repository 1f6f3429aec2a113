# The income row, its deduction parts and the row list.
target_sources(withholdcore_core PRIVATE
    f_Ulv_YKYJ_TaxItemImpl.cpp f_Ulv_YKYJ_KCParts.cpp f_Ulv_YKYJ_TaxItemsImpl.cpp)

# The person records of the links are the person plug-in's own class; the dictionaries are the
# real classes, made directly; the global services link whole so that the global variables
# register their class.
ulv_test(withholdcore_rows_tests
    SOURCES tests/TaxItemTest.cpp tests/TaxItemsTest.cpp tests/KCPartsTest.cpp
    DEPS withholdcore_core payeecore_core codedict testing_support svclib_core
         nlohmann_json::nlohmann_json
    WHOLE globalsvc_core)
