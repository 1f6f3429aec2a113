/*
 * Implements what the item rows share around their other-deductions part: creating it, reading its
 * sums, resetting and copying it, and checking its amounts. The checks are separate steps for a
 * row to call from the callback it hands to RunVerify, with one TRowVerify passed through them. A
 * step reads the current amounts, adds entries to the row and lowers the result; once that is -1,
 * no later step here raises it again.
 */
#include "withholdcore/core/f_Ulv_YKYJ_ItemRowImpl.h"

#include "framework/f_Accessors.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "svclib/IBaseFuncs.h"
#include "withholdcore/api/f_Ulv_YKYJ_SYYLBXMgrIntf.h"
#include "withholdcore/core/f_YKYJAccessors.h"

namespace withholdcore {

namespace {

// CopyFrom uses this one list both to test the source and to copy, so the two cannot drift apart.
// TJJCFY is not in it.
constexpr std::string_view OtherAmountPaths[] = {
    "BQQTKC.NJ", "BQQTKC.SYJKBX", "BQQTKC.SYYLBX", "BQQTKC.QT", "BQQTKC.JCFY",
};

const rtl::Currency HealthInsuranceCap = rtl::Currency::FromInt(200);

}  // namespace

template <class I>
TUlv_YKYJ_ItemRowT<I>::TUlv_YKYJ_ItemRowT(bool countJCFY)
    : FBQQTKC(rtl::MakeRef<TUlv_YKYJ_BQQTKC>()) {
    FBQQTKC->SetTJJCFY(countJCFY);
}

template <class I>
rtl::Currency TUlv_YKYJ_ItemRowT<I>::GetKCJJCHJ() {
    return FBQQTKC->GetBQQTKCHJ();
}

template <class I>
rtl::Currency TUlv_YKYJ_ItemRowT<I>::GetQTJE() {
    // JCFY is added whatever TJJCFY says. With QT 100, JCFY 800, the other amounts 0 and the flag
    // off, this gives 900 while GetKCJJCHJ gives 100.
    return FBQQTKC->GetQT() + FBQQTKC->GetJCFY();
}

template <class I>
void TUlv_YKYJ_ItemRowT<I>::Reset() {
    TUlv_YKYJ_TaxItemT<I>::Reset();
    // The part is emptied, not replaced, so a reference handed out by GetBQQTKC still points at
    // the row's own part.
    FBQQTKC->ClearAmounts();
}

template <class I>
std::span<const std::string_view> TUlv_YKYJ_ItemRowT<I>::CopiedAmountPaths() const {
    // An override must likewise return storage that outlives the call, since the span owns
    // nothing.
    return OtherAmountPaths;
}

template <class I>
void TUlv_YKYJ_ItemRowT<I>::CopyFrom(framework::IBusinessObject* source) {
    if (!source || source->GetObject() == this) return;
    // A row of another item lacks some of the parts: refused before anything is copied, so the
    // copy is never left half done.
    for (std::string_view path : CopiedAmountPaths()) {
        if (!source->HasProp(path))
            throw rtl::EConvertError(rtl::Format("复制来源没有金额[%s]。", {path}));
    }
    TUlv_YKYJ_TaxItemT<I>::CopyFrom(source);
    for (std::string_view path : CopiedAmountPaths()) this->CopyAmountPath(*source, path);
}

// --- verification

template <class I>
void TUlv_YKYJ_ItemRowT<I>::Fail(TRowVerify& run, std::string_view propName,
                                 std::string_view message) {
    this->AddError(propName, message, run.RowId, false);
    run.Result = -1;
}

template <class I>
void TUlv_YKYJ_ItemRowT<I>::Warn(TRowVerify& run, std::string_view propName,
                                 std::string_view message, bool blocking) {
    this->AddError(propName, message, run.RowId, true);
    // A plain hint after an error leaves the -1 in place; only a result of 0 moves to 1.
    if (blocking)
        run.Result = -1;
    else if (run.Result == 0)
        run.Result = 1;
}

template <class I>
void TUlv_YKYJ_ItemRowT<I>::FailAboveLimit(TRowVerify& run, rtl::Currency value,
                                           std::string_view label, std::string_view propName) {
    if (this->AddIfAboveLimit(value, label, propName, run.RowId)) run.Result = -1;
}

template <class I>
void TUlv_YKYJ_ItemRowT<I>::FailBelowZero(TRowVerify& run, rtl::Currency value,
                                          std::string_view label, std::string_view propName) {
    if (this->AddIfBelowZero(value, label, propName, run.RowId)) run.Result = -1;
}

template <class I>
void TUlv_YKYJ_ItemRowT<I>::CheckOtherNotAboveSRE(TRowVerify& run) {
    // Equal amounts pass: with SRE 1000.00, deductions of 1000.00 are accepted and 1000.01 fails.
    if (this->FSRE < FBQQTKC->GetBQQTKCHJ())
        Fail(run, "SRE", "本期其他扣除不能大于收入额，请检查。");
}

template <class I>
void TUlv_YKYJ_ItemRowT<I>::CheckSYJKBX(TRowVerify& run, bool hintsBlock) {
    static constexpr std::string_view Label = "商业健康保险费";
    static constexpr std::string_view Prop = "BQQTKC.SYJKBX";
    const rtl::Currency value = FBQQTKC->GetSYJKBX();
    // The limit comes first, so an amount above it does not get the cap hint as well. At the cap
    // itself, 200.00 passes silently and 200.01 gets the hint.
    if (value > MaxTaxAmount) {
        FailAboveLimit(run, value, Label, Prop);
    } else if (value > HealthInsuranceCap) {
        Warn(run, Prop,
             rtl::Format("填写的[商业健康保险费]超过上限[%s]元，请确认是否已正确填写？",
                         {HealthInsuranceCap.ToString()}),
             hintsBlock);
    }
    FailBelowZero(run, value, Label, Prop);
}

template <class I>
void TUlv_YKYJ_ItemRowT<I>::CheckSYYLBXCap(TRowVerify& run, bool hintsBlock) {
    static constexpr std::string_view Prop = "BQQTKC.SYYLBX";
    const rtl::Currency value = FBQQTKC->GetSYYLBX();
    if (value > MaxTaxAmount) {
        FailAboveLimit(run, value, "税延养老保险费", Prop);
        return;
    }
    // The cap is never below 0, so an amount of 0 or less needs no manager.
    if (value <= rtl::Currency()) return;
    rtl::Ref<IUlv_YKYJ_SYYLBXManager> manager;
    GetYKYJCategoryManager()->GetSYYLBXManager(manager);
    // Under RunVerify this exception is logged and ends the callback, so checks placed after this
    // one do not run for the row.
    if (!manager) throw rtl::Exception("税延养老保险明细管理接口不可用。");
    const rtl::Currency cap = manager->GetSyylbxSx(true, this->FSRE, value, rtl::Currency());
    if (value > cap) {
        Warn(run, Prop,
             rtl::Format("税延养老保险费每月最多允许扣除%s元，您填写的值已超上限，请注意。",
                         {cap.ToString()}),
             hintsBlock);
    }
}

template <class I>
void TUlv_YKYJ_ItemRowT<I>::CheckJCFY(TRowVerify& run) {
    FailBelowZero(run, FBQQTKC->GetJCFY(), "减除费用", "BQQTKC.JCFY");
}

template <class I>
void TUlv_YKYJ_ItemRowT<I>::CheckQTRemark(TRowVerify& run) {
    if (FBQQTKC->GetQT() > rtl::Currency() && this->FBZ.View().empty())
        Fail(run, "BZ", "根据政策要求，填写【其他】项，需在备注中写明具体扣除项目名称。");
}

// The member definitions are visible only here, so another item interface needs a line here and an
// extern one in the header, or linking fails.
template class TUlv_YKYJ_ItemRowT<IUlv_YKYJ_TaxItemGZXJ>;
template class TUlv_YKYJ_ItemRowT<IUlv_YKYJ_TaxItemLWBC>;
template class TUlv_YKYJ_ItemRowT<IUlv_YKYJ_TaxItemGCSD>;
template class TUlv_YKYJ_ItemRowT<IUlv_YKYJ_TaxItemTXQSYFSD>;
template class TUlv_YKYJ_ItemRowT<IUlv_YKYJ_TaxItemQNJ>;
template class TUlv_YKYJ_ItemRowT<IUlv_YKYJ_TaxItemNJLQ>;

}  // namespace withholdcore
