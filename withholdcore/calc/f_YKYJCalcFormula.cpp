#include <algorithm>
#include <string>

#include "codedict/api/f_CodeDictIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_CodeDictServiceIntf.h"
#include "framework/f_CommonIntf.h"
#include "framework/f_Debug.h"
#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "svclib/IBaseFuncs.h"
#include "withholdcore/calc/f_YKYJCalcItem.h"

// The per-item tax formulas. Rounding follows one rule per step: round2 is the common functions'
// two-decimal rounding of a floating value; sums and differences of amounts are exact; a
// quotient becomes an amount by the nearest four-decimal value, halves to even.
namespace withholdcore {
namespace {

constexpr int32_t ErrorCodeMessage = 1;
// The tax-formula dictionary's rate tables: look up by the taxable amount.
constexpr int32_t ByTaxableAmount = 3;
// GetSeSlSskcs: the rate as a fraction of the formula set.
constexpr const char* FormulaMode = "1";
// A date of the person before this one is an unset date.
constexpr const char* FirstValidDay = "19000101";

template <class T>
rtl::Ref<T> Required(rtl::Ref<T> dict) {
    if (!dict) throw rtl::Exception("创建编码字典访问接口失败！");
    return dict;
}

rtl::Ref<codedict::IJSGSCodeDict> FormulaDict() {
    return Required(framework::GetCodeDictService()->GetJSGSCodeDict());
}

rtl::Ref<codedict::ISDXMCodeDict> FormulaItemDict() {
    return Required(framework::GetCodeDictService()->GetSDXMCodeDict());
}

rtl::Currency Round2(double value) {
    return rtl::Currency::FromDouble(framework::GetBaseFuncs()->RoundFloat(2, value));
}

rtl::Currency NotBelowZero(rtl::Currency value) { return std::max(value, rtl::Currency()); }

}  // namespace

// --- the template

std::string TYKYJCalcItemBase::GetSDXMName() {
    auto dict = FormulaItemDict();
    return FSDXM == dict->GetGZXJCode() ? dict->GetGZXJName() : dict->GetNameByCode(FSDXM);
}

bool TYKYJCalcItemBase::VerifyInput() {
    if (FSRE < rtl::Currency()) {
        GetLastError()->SetError(ErrorCodeMessage,
                                 rtl::Format("【%s】不能小于%s。", {"收入额", "0"}));
        return false;
    }
    if (FMSSR > FSRE) {
        GetLastError()->SetError(ErrorCodeMessage,
                                 rtl::Format("【%s】不能大于%s。", {"免税收入", "收入额"}));
        return false;
    }
    return true;
}

bool TYKYJCalcItemBase::VerifyResult() {
    if (FJMSE <= FYNSE) return true;
    auto types = Required(framework::GetCodeDictService()->GetZZLXCodeDict());
    GetLastError()->SetError(
        ErrorCodeMessage,
        rtl::Format(
            "姓名【%s】证照类型【%s】证照号码【%s】所得项目【%s】应纳税额不能小于减免税额。",
            {GetXM(), types->GetNameByCode(GetZZLX()), GetZZHM(), GetSDXMName()}));
    return false;
}

void TYKYJCalcItemBase::SumDeductions() { FKCXMHJ = FZXKC + FZXFJKC + FQTKC; }

void TYKYJCalcItemBase::CalcTaxable() {
    FYNSSDE = NotBelowZero(FSRE - FFY - FMSSR - FJCFY - FKCXMHJ - FZYKCDJZE);
}

void TYKYJCalcItemBase::CalcPayable() {
    // The product is rounded before the quick deduction is taken; only then the clamp.
    FYNSE = NotBelowZero(Round2(FYNSSDE.ToDouble() * FSL.ToDouble() / 100) - FSSKCS);
}

void TYKYJCalcItemBase::CalcStillToWithhold() {
    FYINGKJSE = FYNSE - FJMSE;
    FYBTSE = NotBelowZero(FYINGKJSE - FYKJSE);
}

int32_t TYKYJCalcItemBase::CalcTax() { return RunSteps("TYKYJCalcItemBase.CalcTax", true); }

int32_t TYKYJCalcItemBase::RunSteps(std::string_view name, bool sumDeductions) {
    return framework::RunGuarded(GetLastError().Get(), name, [&] {
        if (!VerifyInput() || !CalcJCFY()) return -1;
        if (sumDeductions) SumDeductions();
        CalcTaxable();
        if (!CalcSL()) return -1;
        CalcPayable();
        CalcStillToWithhold();
        return VerifyResult() ? 0 : -1;
    });
}

// --- wages

bool TYKYJCalcItemWage::VerifyResult() {
    if (!FMonthJMSE || *FMonthJMSE > rtl::Currency()) return TYKYJCalcItemBase::VerifyResult();
    // A reduction granted against an earlier month's tax may exceed the year's tax once the
    // basic deduction grew past the income; this month has no reduction to correct, and nothing
    // is due.
    FYINGKJSE = NotBelowZero(FYINGKJSE);
    return true;
}

TYKYJCalcItemWage::TYKYJCalcItemWage() { FSDXM = FormulaItemDict()->GetGZXJCode(); }

TYKYJCalcItemWage::TYKYJCalcItemWage(int32_t agent, std::string_view wageCode)
    : TYKYJCalcItemBase(agent) {
    FSDXM = std::string(wageCode);
}

bool TYKYJCalcItemWage::CalcJCFY() {
    try {
        auto person = GetNsrItem();
        const std::string month = GetSDYF();
        // The parameters follow from the month and the person's dates alone: the memo is looked
        // up by those, before any text is made of them.
        std::string key;
        if (FJCFYMemo) {
            key = month + '|';
            if (person) {
                const rtl::TDateTime dates[] = {person->GetRZSGRQ(),
                                                person->GetSFGY() ? 0.0 : person->GetLZRQ()};
                key += person->GetSFGY() ? 'E' : 'L';
                key.append(reinterpret_cast<const char*>(dates), sizeof dates);
            }
            if (const auto known = FJCFYMemo->find(key); known != FJCFYMemo->end()) {
                FJCFY = known->second;
                return true;
            }
        }
        auto funcs = framework::GetBaseFuncs();
        std::string params;
        if (person) {
            const std::string entry = rtl::FormatDateTime("yyyymmdd", person->GetRZSGRQ());
            if (entry > FirstValidDay) funcs->SetParamValue(params, "RZRQ", entry);
            // An employee's leave date does not end the deduction.
            if (!person->GetSFGY()) {
                const std::string leave = rtl::FormatDateTime("yyyymmdd", person->GetLZRQ());
                if (leave > FirstValidDay) funcs->SetParamValue(params, "LZRQ", leave);
            }
        }
        if (!FJCFYMemo) return FormulaDict()->GetJCFY(month, FJCFY, params);
        if (!FormulaDict()->GetJCFY(month, FJCFY, params)) return false;
        FJCFYMemo->emplace(std::move(key), FJCFY);
        return true;
    } catch (...) {
        framework::DebugWriteLog(
            "TYKYJCalcItemWage.CalcJCFY 计算累计减除费用时调用计税公式字典获取单月减除费用异常。");
        return false;
    }
}

bool TYKYJCalcItemWage::CalcSL() {
    return FormulaDict()->GetAnnualRate(ByTaxableAmount, GetSDYF(), FYNSSDE.ToDouble(), FSL,
                                        FSSKCS);
}

// --- labour remuneration

TYKYJCalcItemLabor::TYKYJCalcItemLabor() { FSDXM = FormulaItemDict()->GetLWBCCode(); }

bool TYKYJCalcItemLabor::CalcJCFY() {
    FJCFY = {};
    return true;
}

bool TYKYJCalcItemLabor::CalcSL() {
    if (FormulaDict()->GetSeSlSskcs(FSDXM, FYNSSDE, FYNSE, FSL, FSSKCS, GetSDYF(), FormulaMode,
                                    "") != 0) {
        return false;
    }
    FSL = FSL * 100;
    FYNSE = Round2(FYNSE.ToDouble());
    return true;
}

// --- manuscript remuneration, royalty and franchise fees

TYKYJCalcItemRoyalty::TYKYJCalcItemRoyalty() { FSDXM = FormulaItemDict()->GetGCCode(); }

bool TYKYJCalcItemRoyalty::CalcJCFY() {
    FJCFY = {};
    return true;
}

bool TYKYJCalcItemRoyalty::CalcSL() {
    FSL = rtl::Currency::FromInt(20);
    FSSKCS = {};
    return true;
}

TYKYJCalcItemFranchise::TYKYJCalcItemFranchise() { FSDXM = FormulaItemDict()->GetTXQSYFCode(); }

// --- the annual one-off bonus

TYKYJCalcItemQNJ::TYKYJCalcItemQNJ() { FSDXM = FormulaItemDict()->GetQNYCXJJCode(); }

bool TYKYJCalcItemQNJ::CalcJCFY() {
    FJCFY = FYGZXJSDYJCFYECE;
    return true;
}

bool TYKYJCalcItemQNJ::CalcSL() {
    rtl::Currency tax, rate, quick;
    const rtl::Currency monthly = rtl::Currency::FromDouble(FYNSSDE.ToDouble() / 12);
    if (FormulaDict()->GetSeSlSskcs(FormulaItemDict()->GetZCGZXJCode(), monthly, tax, rate, quick,
                                    GetSDYF(), FormulaMode, "") != 0) {
        return false;
    }
    FSL = Round2(rate.ToDouble() * 100);
    FSSKCS = quick;
    return true;
}

int32_t TYKYJCalcItemQNJ::CalcTax() {
    // KCXMHJ keeps the bonus row's other deductions it was loaded with.
    return RunSteps("TYKYJCalcItemQNJ.CalcTax", false);
}

// --- annuity received

TYKYJCalcItemNJLQ::TYKYJCalcItemNJLQ() { FSDXM = FormulaItemDict()->GetQYNJCode(); }

bool TYKYJCalcItemNJLQ::CalcJCFY() {
    FJCFY = {};
    return true;
}

bool TYKYJCalcItemNJLQ::CalcSL() {
    try {
        FormulaDict()->GetRateByTable(ByTaxableAmount, GetSDYF(), FYNSSDE.ToDouble(), FSL, FSSKCS);
        return true;
    } catch (...) {
        GetLastError()->SetError(ErrorCodeMessage, "计算年金领取税款异常。");
        return false;
    }
}

int32_t TYKYJCalcItemNJLQ::CalcTax() {
    return framework::RunGuarded(GetLastError().Get(), "TYKYJCalcItemNJLQ.CalcTax", [&] {
        if (!VerifyInput() || !CalcJCFY()) return -1;
        SumDeductions();
        // The run prepared the total; the rate is that of one month of the spread.
        const rtl::Currency total = FYNSSDE;
        FYNSSDE =
            FFTYFS > 0 ? rtl::Currency::FromDouble(total.ToDouble() / FFTYFS) : rtl::Currency();
        if (!CalcSL()) return -1;
        // Clamped per month before the months are multiplied and rounded.
        const double monthly = FYNSSDE.ToDouble() * FSL.ToDouble() / 100 - FSSKCS.ToDouble();
        FYNSE = Round2(std::max(monthly, 0.0) * FFTYFS);
        FYNSSDE = total;
        CalcStillToWithhold();
        return VerifyResult() ? 0 : -1;
    });
}

}  // namespace withholdcore
