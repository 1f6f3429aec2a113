#include "framework/f_QueryCondition.h"

namespace framework {

TQueryCondition::TQueryCondition() { InitDefaults(); }

void TQueryCondition::InitDefaults() {
    // LBBH is chosen by the caller's view and survives a reset of the filter.
    FGH.clear();
    FGH_Q.clear();
    FGH_Z.clear();
    FXM.clear();
    FZZLX.clear();
    FZZHM.clear();
    FPreciseQuery = false;
    FGJ.clear();
    FTag.clear();
    FNSRZT = -1;
    FOption1 = FOption2 = FOption3 = FOption4 = FOption5 = 255;
    FXB = -1;
    FAGE_Q = 0;
    FAGE_Z = 300;
    FGXSJ_Q.clear();
    FGXSJ_Z.clear();
    FRZZT = "-1";
    FSBZT = "-1";
    FNSRSBH.clear();
}

rtl::Ref<IQueryCondition> NewQueryConditionObject() { return rtl::MakeRef<TQueryCondition>(); }

}  // namespace framework
