#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "rtl/Currency.h"
#include "withholdcore/api/f_Ulv_YKYJ_TaxItemIntf.h"
#include "withholdcore/core/f_Ulv_YKYJ_ItemRowFields.h"
#include "withholdcore/core/f_Ulv_YKYJ_ItemRowImpl.h"

// The rows of the annual one-off bonus and of annuity receipts. Their other deductions leave
// JCFY out of their sum.
namespace withholdcore {

// The annual one-off bonus (全年一次性奖金): paid with the month's wage, once a year.
class TUlv_YKYJ_TaxItemQNJ : public TUlv_YKYJ_ItemRowT<IUlv_YKYJ_TaxItemQNJ> {
public:
    TUlv_YKYJ_TaxItemQNJ() : TUlv_YKYJ_ItemRowT(false) {}

    ULV_TAXITEM_QNJ_FIELDS(ULV_FIELD_ACCESSORS)

    // Through the wage manager: rows of the person under the ordinary wage in the current
    // income month. 0 when there are some; -1 with the manager's error or
    // "检测到该人员不存在工资薪金数据，请先填写。". Never throws.
    int32_t CheckGzxjExist(std::string& message) override;
    // A bonus row of the person in another month of the same year, in the bonus manager's table
    // of the current withholding agent. 0 when there is none; -1 with the month found or
    // "查询数据库信息失败。". Never throws.
    int32_t CheckQnjExist(std::string& message) override;
    // Nothing to derive.
    void Calc(std::string_view params) override;
    // The income row's checks, then A, J, B. Never throws.
    int32_t Verify(std::string_view rowId) override;

    ULV_TAXITEM_QNJ_FIELDS(ULV_FIELD_MEMBER)

    ULV_PROPERTIES(TUlv_YKYJ_TaxItemQNJ, TUlv_YKYJ_ItemRowT<IUlv_YKYJ_TaxItemQNJ>) {
        ULV_TAXITEM_QNJ_FIELDS(ULV_FIELD_PROP)
    }

protected:
    // The other amounts without JCFY, which the bonus does not deduct.
    std::span<const std::string_view> CopiedAmountPaths() const override;
};

// Annuity receipts (年金领取), with the contributions and the spreading of a lump sum.
class TUlv_YKYJ_TaxItemNJLQ : public TUlv_YKYJ_ItemRowT<IUlv_YKYJ_TaxItemNJLQ> {
public:
    TUlv_YKYJ_TaxItemNJLQ() : TUlv_YKYJ_ItemRowT(false) {}

    ULV_TAXITEM_NJLQ_FIELDS(ULV_FIELD_ACCESSORS)

    // BQQTKC.QT.
    rtl::Currency GetQTJE() override;
    // The income row's reset only: the deduction amounts stay.
    void Reset() override;
    // The income row's checks, then SRE above 0, the contributions, the spreading, A, B.
    // Never throws.
    int32_t Verify(std::string_view rowId) override;

    ULV_TAXITEM_NJLQ_FIELDS(ULV_FIELD_MEMBER)

    ULV_PROPERTIES(TUlv_YKYJ_TaxItemNJLQ, TUlv_YKYJ_ItemRowT<IUlv_YKYJ_TaxItemNJLQ>) {
        ULV_TAXITEM_NJLQ_FIELDS(ULV_FIELD_PROP)
    }

private:
    void CheckSpreading(TRowVerify& run);
};

}  // namespace withholdcore
