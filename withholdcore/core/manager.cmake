# The base income-item manager: its query condition, lifecycle, row creation and person matching,
# person lists (f_Ulv_YKYJ_MgrImpl/MgrNsr/MgrNsrList), loading and saving (their own units).
target_sources(withholdcore_core PRIVATE
    f_Ulv_YKYJ_TaxQueryCondition.cpp f_Ulv_YKYJ_MgrImpl.cpp f_Ulv_YKYJ_MgrNsr.cpp
    f_Ulv_YKYJ_MgrNsrList.cpp f_Ulv_YKYJ_MgrPending.cpp)
