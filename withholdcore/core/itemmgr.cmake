# The item managers: the shared column table of the income tables, the wage manager with its
# copy of an earlier month and zero-income rows.
target_sources(withholdcore_core PRIVATE
    f_Ulv_YKYJ_IncomeColumns.cpp f_Ulv_YKYJ_MgrGZXJ.cpp f_Ulv_YKYJ_MgrGZXJCopy.cpp)

# The labour, manuscript and franchise managers over the non-wage table; the annual bonus and
# annuity managers.
target_sources(withholdcore_core PRIVATE f_Ulv_YKYJ_MgrFGZXJ.cpp f_Ulv_YKYJ_MgrQNJ.cpp)
