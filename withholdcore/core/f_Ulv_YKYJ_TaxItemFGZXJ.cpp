/*
 * Derives the expense deduction FFY and the tax-free MSSD for labour, royalty and franchise rows,
 * and checks them. Calc stores FFY first and then calls CalcItem, which only royalties override.
 * Verify recomputes neither value: it tests the stored ones inside RunVerify, so it needs them
 * filled beforehand.
 */
#include "withholdcore/core/f_Ulv_YKYJ_TaxItemFGZXJ.h"

#include <algorithm>
#include <string>

#include "framework/f_Accessors.h"
#include "framework/f_Debug.h"
#include "rtl/Format.h"
#include "svclib/IBaseFuncs.h"

namespace withholdcore {

template <class I>
void TUlv_YKYJ_TaxItemFYT<I>::Calc(std::string_view params) {
    const std::string name = this->ClassName() + ".Calc";
    framework::DebugWriteLog(name + " Enter");
    try {
        FFY = this->DefaultFY();
        // Must follow the FFY assignment, because the royalty override reads FFY through MinMSSD.
        CalcItem(params);
    } catch (...) {
        this->LogVerifyFailure(name);
    }
    framework::DebugWriteLog(name + " Leave");
}

template <class I>
void TUlv_YKYJ_TaxItemFYT<I>::CheckFY(TRowVerify& run) {
    if (FFY != this->DefaultFY()) {
        this->Fail(run, "FY",
                   "当本期收入小于4000时，费用等于800，本期收入大于4000时，费用等于本期收入的"
                   "20%。");
    }
}

template <class I>
void TUlv_YKYJ_TaxItemFYT<I>::CheckMSSDAfterFY(TRowVerify& run) {
    // With SRE 500 and FFY 800 the difference is -300, so the cap becomes 0 and an MSSD of 0 still
    // passes.
    if (this->FMSSD > std::max(this->FSRE - FFY, rtl::Currency())) {
        this->Fail(run, "MSSD",
                   "本期免税收入不能大于（本期收入-费用），其中当本期收入小于4000时，费用等于800，"
                   "本期收入大于4000时，费用等于本期收入的20%。");
    }
}

// The template bodies live in this .cpp, so another item interface needs its own instantiation
// here to link.
template class TUlv_YKYJ_TaxItemFYT<IUlv_YKYJ_TaxItemLWBC>;
template class TUlv_YKYJ_TaxItemFYT<IUlv_YKYJ_TaxItemGCSD>;
template class TUlv_YKYJ_TaxItemFYT<IUlv_YKYJ_TaxItemTXQSYFSD>;

// --- labour remuneration

int32_t TUlv_YKYJ_TaxItemLWBC::Verify(std::string_view rowId) {
    return RunVerify("TUlv_YKYJ_TaxItemLWBC.Verify", rowId, [&](TRowVerify& run) {
        CheckOtherNotAboveSRE(run);
        // Wage rows pass false here, which makes an exceeded cap only a hint.
        CheckSYJKBX(run, true);
        CheckSYYLBXCap(run, true);
        CheckFY(run);
        CheckMSSDAfterFY(run);
        FailBelowZero(run, FBQQTKC->GetSYYLBX(), "税延养老保险费", "BQQTKC.SYYLBX");
        CheckJCFY(run);
        CheckQTRemark(run);
    });
}

// --- royalties

rtl::Currency TUlv_YKYJ_TaxItemGCSD::MinMSSD() {
    return std::max(RoundedShare(FSRE - FFY, 30), rtl::Currency());
}

void TUlv_YKYJ_TaxItemGCSD::CalcItem(std::string_view params) {
    if (framework::GetBaseFuncs()->GetParamValue(params, "SAVETYPE") != "IMPORT_EXCEL") return;
    const rtl::Currency minimum = MinMSSD();
    // Raises only, never lowers: SRE 5000 with FFY 1000 gives 1200, so 500 becomes 1200 while 2000
    // stays.
    if (minimum > FMSSD) FMSSD = minimum;
}

int32_t TUlv_YKYJ_TaxItemGCSD::Verify(std::string_view rowId) {
    return RunVerify("TUlv_YKYJ_TaxItemGCSD.Verify", rowId, [&](TRowVerify& run) {
        CheckOtherNotAboveSRE(run);
        CheckFY(run);
        // Uses the stored FFY, so a wrong FY shifts this minimum too.
        const rtl::Currency minimum = MinMSSD();
        if (FMSSD < minimum)
            Fail(run, "MSSD", rtl::Format("%s不允许小于默认值%.2f", {"本期免税收入", minimum}));
        CheckMSSDAfterFY(run);
        CheckQTRemark(run);
    });
}

// --- franchise fees

int32_t TUlv_YKYJ_TaxItemTXQSYFSD::Verify(std::string_view rowId) {
    return RunVerify("TUlv_YKYJ_TaxItemTXQSYFSD.Verify", rowId, [&](TRowVerify& run) {
        CheckOtherNotAboveSRE(run);
        CheckFY(run);
        CheckMSSDAfterFY(run);
        CheckJCFY(run);
        CheckQTRemark(run);
    });
}

}  // namespace withholdcore
