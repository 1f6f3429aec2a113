# The six item rows over the income row: wages; labour remuneration, royalties and franchise
# fees; the annual one-off bonus and annuity receipts.
target_sources(withholdcore_core PRIVATE
    f_Ulv_YKYJ_ItemRowImpl.cpp f_Ulv_YKYJ_TaxItemGZXJ.cpp f_Ulv_YKYJ_TaxItemFGZXJ.cpp
    f_Ulv_YKYJ_TaxItemQNJ.cpp)
