# The income row, its deduction parts and the row list.
target_sources(withholdcore_core PRIVATE
    f_Ulv_YKYJ_TaxItemImpl.cpp f_Ulv_YKYJ_KCParts.cpp)
