# The six item rows over the income row: wages; labour remuneration, royalties and franchise
# fees; the annual one-off bonus and annuity receipts.
target_sources(withholdcore_core PRIVATE
    f_Ulv_YKYJ_ItemRowImpl.cpp f_Ulv_YKYJ_TaxItemGZXJ.cpp f_Ulv_YKYJ_TaxItemFGZXJ.cpp
    f_Ulv_YKYJ_TaxItemQNJ.cpp)

# Over a fresh agent database; the dictionaries, the settings and the category manager are the
# test's own.
ulv_test(withholdcore_itemrows_tests
    SOURCES tests/TaxItemGZXJTest.cpp tests/TaxItemOthersTest.cpp
    DEPS withholdcore_core payeecore_core codedict testing_support svclib_core
         nlohmann_json::nlohmann_json
         dbgate_core dbupgrade_core winapi
    WHOLE globalsvc_core)
