#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "rtl/Currency.h"
#include "rtl/Interface.h"
#include "withholdcore/api/f_Ulv_YKYJ_TaxItemIntf.h"
#include "withholdcore/core/f_Ulv_YKYJ_ItemRowFields.h"
#include "withholdcore/core/f_Ulv_YKYJ_ItemRowImpl.h"
#include "withholdcore/core/f_Ulv_YKYJ_KCParts.h"

// The wage row: the monthly salary of one person with the deductions of the cumulative
// withholding method, in four parts: the period's special deductions (social insurance and
// housing fund), the period's and the year's cumulative special additional deductions, and the
// other deductions with the monthly deduction of expenses.
namespace withholdcore {

class TUlv_YKYJ_TaxItemGZXJ : public TUlv_YKYJ_ItemRowT<IUlv_YKYJ_TaxItemGZXJ> {
public:
    // The other deductions start with JCFY at the comprehensive-parameter dictionary's monthly
    // deduction for persons with domicile, not counted in their sum (TJJCFY false).
    // Throws rtl::Exception when the code-dictionary service cannot be had.
    TUlv_YKYJ_TaxItemGZXJ();

    rtl::Ref<IUlv_YKYJ_BQZXKC> GetBQZXKC() override { return FBQZXKC; }
    rtl::Ref<IUlv_YKYJ_BQZXFJKC> GetBQZXFJKC() override { return FBQZXFJKC; }
    rtl::Ref<IUlv_YKYJ_BQZXFJKC> GetLJZXFJKC() override { return FLJZXFJKC; }

    // BQQTKC.QT.
    rtl::Currency GetQTJE() override;
    // The period's special and special additional deductions, the other deductions and JCFY
    // once; the cumulative part does not count.
    rtl::Currency GetKCJJCHJ() override;
    // The income row's reset, then the amounts of all four parts (JCFY stays).
    void Reset() override;
    // The income row's checks, then the wage checks: 0 passed, -1 failed, 1 hints only. Never
    // throws: a failing dictionary, setting or manager is logged and the result so far answered.
    int32_t Verify(std::string_view rowId) override;
    void Calc(std::string_view) override {}

    // The cumulative caps of the income month SDYF: housing loan interest 1000 and elderly
    // support 2000 per month of the year, housing rent the rent dictionary's largest monthly
    // amount per month; all 0 when the month is not a number.
    struct TLJZXFJKCLimits {
        rtl::Currency ZFDKLXZC;
        rtl::Currency ZFZJZC;
        rtl::Currency SYLRZC;
    };
    // Throws rtl::Exception when the rent dictionary cannot be had.
    TLJZXFJKCLimits GetLJZXFJKCLimits();

    ULV_PROPERTIES(TUlv_YKYJ_TaxItemGZXJ, TUlv_YKYJ_ItemRowT<IUlv_YKYJ_TaxItemGZXJ>) {
        ULV_TAXITEM_GZXJ_FIELDS(ULV_FIELD_PROP)
    }

protected:
    std::span<const std::string_view> CopiedAmountPaths() const override;

private:
    void CheckLocalCap(TRowVerify& run, std::string_view propName, rtl::Currency value,
                       rtl::Currency dictionaryCap, bool passes, std::string_view hintFormat,
                       std::string_view errorFormat);
    void CheckZFGJJ(TRowVerify& run);
    void CheckHousingExclusive(TRowVerify& run);
    void CheckLJZXFJKCLimits(TRowVerify& run);
    void CheckNJ(TRowVerify& run);

    rtl::Ref<TUlv_YKYJ_BQZXKC> FBQZXKC;
    rtl::Ref<TUlv_YKYJ_BQZXFJKC> FBQZXFJKC;
    rtl::Ref<TUlv_YKYJ_BQZXFJKC> FLJZXFJKC;
};

}  // namespace withholdcore
