#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "framework/f_Debug.h"
#include "rtl/Currency.h"
#include "rtl/Interface.h"
#include "withholdcore/api/f_Ulv_YKYJ_TaxItemIntf.h"
#include "withholdcore/core/f_Ulv_YKYJ_KCParts.h"
#include "withholdcore/core/f_Ulv_YKYJ_TaxItemImpl.h"

// What the six item rows share over the income row: the other-deductions part every one of them
// owns, its sums, its reset and copy, and the checks of its amounts. The wage row adds three
// parts; the labour, royalty and franchise rows the expense deduction; the bonus and annuity rows
// their own fields. I is the item's row interface; the members are defined in
// f_Ulv_YKYJ_ItemRowImpl.cpp and instantiated there for the six item interfaces only.
namespace withholdcore {

// The state of one Verify run: the row id its entries carry and the result reached so far.
struct TRowVerify {
    std::string RowId;
    int32_t Result = 0;
};


template <class I>
class TUlv_YKYJ_ItemRowT : public TUlv_YKYJ_TaxItemT<I> {
public:
    // countJCFY: whether JCFY counts in the part's BQQTKCHJ (TJJCFY).
    explicit TUlv_YKYJ_ItemRowT(bool countJCFY);

    rtl::Ref<IUlv_YKYJ_BQQTKC> GetBQQTKC() override { return FBQQTKC; }

    // BQQTKC.BQQTKCHJ.
    rtl::Currency GetKCJJCHJ() override;
    // BQQTKC.QT + BQQTKC.JCFY.
    rtl::Currency GetQTJE() override;
    // The income row's reset, then the part's amounts (JCFY stays).
    void Reset() override;
    // The income row's copy, then the amounts at CopiedAmountPaths() through their text form, so
    // the copy holds them rounded to two decimals.
    // Throws rtl::EConvertError, before copying anything, when the source lacks one of the paths
    // (a row of another item), else as IBusinessObject::CopyFrom.
    void CopyFrom(framework::IBusinessObject* source) override;

protected:
    // The dotted paths CopyFrom reads from the source, in order.
    virtual std::span<const std::string_view> CopiedAmountPaths() const;

    // The frame of every item's Verify: the enter and leave trace of qualifiedName, the income
    // row's checks (which empty ErrorMsg), then checks(run). An exception is logged as
    // "[qualifiedName]" with its text and the result reached so far answered.
    template <class F>
    int32_t RunVerify(std::string_view qualifiedName, std::string_view rowId, F&& checks) {
        framework::TDebugScope scope(qualifiedName);
        TRowVerify run;
        try {
            run.Result = TUlv_YKYJ_TaxItemT<I>::Verify(rowId);
            run.RowId = this->VerifyRowId(rowId);
            checks(run);
        } catch (...) {
            this->LogVerifyFailure(qualifiedName);
        }
        return run.Result;
    }
    // An entry of type "Error"; the result becomes -1.
    void Fail(TRowVerify& run, std::string_view propName, std::string_view message);
    // An entry of type "Hint". A blocking hint makes the result -1; any other makes it 1 while it
    // is still 0.
    void Warn(TRowVerify& run, std::string_view propName, std::string_view message, bool blocking);
    // The amount limit and the check below 0 with the amount's label.
    void FailAboveLimit(TRowVerify& run, rtl::Currency value, std::string_view label,
                        std::string_view propName);
    void FailBelowZero(TRowVerify& run, rtl::Currency value, std::string_view label,
                       std::string_view propName);

    // The checks of the part's amounts. A hint of the health and pension insurance caps is
    // blocking as `hintsBlock` says.
    // SRE below BQQTKC.BQQTKCHJ.
    void CheckOtherNotAboveSRE(TRowVerify& run);
    // BQQTKC.SYJKBX: the limit, else the monthly cap of 200.00 (a hint); then below 0.
    void CheckSYJKBX(TRowVerify& run, bool hintsBlock);
    // BQQTKC.SYYLBX: the limit, else the monthly cap of the tax-deferred pension manager (a
    // hint). Its check below 0 is the caller's, at its own place.
    // Throws rtl::Exception when the pension manager cannot be had.
    void CheckSYYLBXCap(TRowVerify& run, bool hintsBlock);
    // BQQTKC.JCFY below 0.
    void CheckJCFY(TRowVerify& run);
    // BQQTKC.QT filled without a remark in BZ.
    void CheckQTRemark(TRowVerify& run);

    rtl::Ref<TUlv_YKYJ_BQQTKC> FBQQTKC;
};

extern template class TUlv_YKYJ_ItemRowT<IUlv_YKYJ_TaxItemGZXJ>;
extern template class TUlv_YKYJ_ItemRowT<IUlv_YKYJ_TaxItemLWBC>;
extern template class TUlv_YKYJ_ItemRowT<IUlv_YKYJ_TaxItemGCSD>;
extern template class TUlv_YKYJ_ItemRowT<IUlv_YKYJ_TaxItemTXQSYFSD>;
extern template class TUlv_YKYJ_ItemRowT<IUlv_YKYJ_TaxItemQNJ>;
extern template class TUlv_YKYJ_ItemRowT<IUlv_YKYJ_TaxItemNJLQ>;

}  // namespace withholdcore
