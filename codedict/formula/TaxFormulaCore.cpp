#include "codedict/formula/TaxFormulaCore.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "codedict/formula/FormulaEvaluator.h"
#include "codedict/formula/FormulaNumber.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/Text.h"

namespace codedict {

namespace {

constexpr int kUnexpected = 1000001;
// Values from the case formula above this are refused (raw, ten-thousandths).
constexpr int64_t kLargestCaseValue = 99999999999999999;

void Fail(TSeSlSskcs& out, int code, std::string message) {
    out.Result = -1;
    out.Error = {code, std::move(message)};
}

std::string Month6(std::string_view date) { return std::string(date.substr(0, 6)); }

bool ValidIn(const TDesignFormula& f, std::string_view month) {
    return Month6(f.qsrq) <= month && month <= Month6(f.zzrq);
}

// A formula result or number text as fixed-point: extended value * 10000, half to even.
rtl::Currency ScaledValue(std::string_view text) {
    int64_t raw = 0;
    if (!TryScaleBy10000(TextToExtended(text), raw))
        throw rtl::ERangeError("'" + std::string(text) + "' is out of range");
    return rtl::Currency::FromRaw(raw);
}

// A number text as a fixed-point decimal with four places.
bool TryTextToFixed(std::string_view text, rtl::Currency& value) {
    long double check = 0;
    if (!TryTextToExtended(text, check)) return false;
    auto parsed = rtl::Currency::TryParse(text);
    if (!parsed) return false;
    value = *parsed;
    return true;
}

rtl::Currency TextToFixed(std::string_view text) {
    rtl::Currency value;
    if (!TryTextToFixed(text, value))
        throw rtl::EConvertError("'" + std::string(text) + "' is not a valid currency value");
    return value;
}

// Replaces "jsje" by the amount text, then "qzd" by the threshold, each only when present.
std::string Prepared(std::string text, const std::string& amountText, const std::string& qzd) {
    if (text.find("jsje") != std::string::npos)
        text = rtl::ReplaceAllText(text, "jsje", amountText);
    if (text.find("qzd") != std::string::npos) text = rtl::ReplaceAllText(text, "qzd", qzd);
    return text;
}

std::string WithUserParams(std::string text, const std::vector<TUserList>& params) {
    for (const TUserList& p : params) text = rtl::ReplaceAllText(text, p.name, p.value);
    return text;
}

// "00" format: a whole number of at least two digits.
std::string TwoDigits(long double v) {
    std::string text = rtl::FloatToFixed(static_cast<double>(v), 0);
    bool negative = !text.empty() && text[0] == '-';
    if (negative) text.erase(0, 1);
    if (text.size() < 2) text.insert(0, 2 - text.size(), '0');
    return negative ? "-" + text : text;
}

std::string MonthNumberText(std::string_view month) {
    return month.size() > 4 ? std::string(month.substr(4, 2)) : std::string();
}

bool SixDigits(std::string_view month) {
    return month.size() == 6 &&
           std::all_of(month.begin(), month.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string PriorMonth(const std::string& month) {
    // Six digits, as a month is written: the same text without parsing and formatting, as the
    // basic deduction walks back over every month of a person.
    if (SixDigits(month)) {
        const int number = (month[4] - '0') * 10 + (month[5] - '0');
        if (number > 1) {
            std::string prior = month.substr(0, 4);
            prior += static_cast<char>('0' + (number - 1) / 10);
            prior += static_cast<char>('0' + (number - 1) % 10);
            return prior;
        }
        const int year = ((month[0] - '0') * 10 + (month[1] - '0')) * 100 +
                         (month[2] - '0') * 10 + (month[3] - '0');
        return std::to_string(year - 1) + "12";
    }
    int number = rtl::StrToIntDef(MonthNumberText(month), 0);
    std::string year = month.substr(0, std::min<size_t>(4, month.size()));
    if (number > 1) return year + rtl::Format("%.2d", {number - 1});
    return rtl::IntToStr(rtl::StrToIntDef(year, 0) - 1) + "12";
}

TFormulaError InvalidMonth(const std::string& month) {
    return {1, rtl::Format("%s不是有效的所得月份。", {month})};
}

}  // namespace

rtl::Currency StandardMonthlyDeduction(const std::string&) { return rtl::Currency::FromInt(5000); }

TFormulaError TTaxFormulaCore::LoadConfig(std::string_view xml) {
    TJSGSConfigRead read = ParseJSGSConfig(xml);
    if (read.Code != 0) return {read.Code, read.Message};
    if (!read.Sets.empty()) FSets = std::move(read.Sets);
    return {};
}

const TTaxType* TTaxFormulaCore::FindSet(std::string_view item) const {
    for (const TTaxType& set : FSets)
        if (set.sdxm_bm == item) return &set;
    return nullptr;
}

TSeSlSskcs TTaxFormulaCore::GetSeSlSskcs(std::string_view item, rtl::Currency amount,
                                         std::string_view month, std::string_view kindCode,
                                         std::string_view userParams,
                                         const TItemClass& itemClass) const {
    TSeSlSskcs out;
    try {
        if (!itemClass.NonWage && item != itemClass.RestrictedShareCode &&
            IsAnnualTableMonth(month)) {
            // Table B by taxable amount; the percent rate becomes a fraction.
            TTableRate t = GetRateByTable(kByTaxable, month, amount.ToDouble());
            int64_t rate = static_cast<int64_t>(std::rint(t.Rate.Raw() / 100.0L));
            out.Sl = rtl::Currency::FromRaw(rate);
            out.Sskcs = t.Quick;
            long double tax = (static_cast<long double>(amount.Raw()) * rate -
                               static_cast<long double>(t.Quick.Raw()) * 10000.0L) /
                              10000.0L;
            long double rounded = std::rint(tax);
            if (!(std::fabs(rounded) < 9223372036854775807.0L))
                throw rtl::ERangeError("Tax out of range");
            out.Se = rtl::Currency::FromRaw(static_cast<int64_t>(rounded));
            out.Result = 0;
            return out;
        }
        FormulaPath(item, amount, month, kindCode, userParams, out);
    } catch (const std::exception& e) {
        Fail(out, kUnexpected, "[TJSGSCodeDict.GetSeSlSskcs]" + std::string(e.what()));
    }
    return out;
}

void TTaxFormulaCore::FormulaPath(std::string_view item, rtl::Currency amount,
                                  std::string_view month, std::string_view kindCode,
                                  std::string_view userParams, TSeSlSskcs& out) const {
    const std::string amountText = ExtendedToText(amount.Raw() / 10000.0L);
    out.Se = rtl::Currency();
    out.Sskcs = rtl::Currency();
    out.Sl = GetDefaultSl(item, month);
    if (FSets.empty()) return Fail(out, 2000008, "没有任何税种计算公式");
    if (item.empty()) return Fail(out, 2000009, "所得项目为空");
    const TTaxType* set = FindSet(item);
    if (!set) return Fail(out, 2000010, "没找到对应公式");

    std::string selector = set->case_;
    if (selector.find("qzd") != std::string::npos)
        selector = rtl::ReplaceAllText(selector, "qzd", set->qzd);
    selector = rtl::ReplaceAllText(selector, "jsje", amountText);
    std::vector<TUserList> params;
    if (!userParams.empty()) {
        params = ParseUserParams(userParams);
        if (params.empty()) return Fail(out, 2000017, "用户参数不合格式");
        selector = WithUserParams(selector, params);
    }

    int64_t value = 0;
    try {
        if (!TryScaleBy10000(TextToExtended(rtl::Trim(EvaluateFormula(selector))), value))
            throw rtl::ERangeError("Case value out of range");
    } catch (const std::exception&) {
        return Fail(out, 2000011, "输入算式不正确或者没有输入");
    }
    // Zero and tiny values count as 0.001, so that they fall into a bracket starting at 0.
    if (value > -10 && value < 10) value = 10;
    if (value > kLargestCaseValue) return Fail(out, 2000013, "输入值太大！");
    if (set->formulas.empty()) return Fail(out, 2000014, "该项目配置中没有公式");

    const long double v = static_cast<long double>(value);
    const TDesignFormula* chosen = nullptr;
    for (const TDesignFormula& f : set->formulas) {
        if (!(v > TextToExtended(f.low) * 10000.0L)) continue;
        if (f.max != "max" && !(v <= TextToExtended(f.max) * 10000.0L)) continue;
        if (!ValidIn(f, month)) continue;
        chosen = &f;
        break;
    }
    if (!chosen) {
        return Fail(out, 2000015,
                    rtl::Format("配置文件中[%s]的公式配置上下界不对", {std::string(item)}));
    }

    std::string jsgs = Prepared(chosen->jsgs, amountText, set->qzd);
    if (!params.empty()) jsgs = WithUserParams(jsgs, params);
    std::string sl =
        chosen->SlIsFormula ? Prepared(chosen->jsgs_sl, amountText, set->qzd) : chosen->jsgs_sl;
    std::string sskcs = chosen->SskcsIsFormula ? Prepared(chosen->jsgs_sskcs, amountText, set->qzd)
                                               : chosen->jsgs_sskcs;
    try {
        std::string rateText = rtl::Trim(chosen->SlIsFormula ? EvaluateFormula(sl) : sl);
        out.Sl = kindCode.size() > 1 && kindCode[1] == '9' ? ScaledValue(rateText)
                                                           : TextToFixed(rateText);
        out.Sskcs = ScaledValue(rtl::Trim(chosen->SskcsIsFormula ? EvaluateFormula(sskcs) : sskcs));
        out.Se = ScaledValue(rtl::Trim(EvaluateFormula(jsgs)));
    } catch (const std::exception&) {
        return Fail(out, 2000016, "计算出现错误，检查输入合法性");
    }
    out.Result = 0;
}

rtl::Currency TTaxFormulaCore::GetSe(std::string_view item, rtl::Currency amount,
                                     std::string_view month, std::string_view kindCode,
                                     std::string_view userParams,
                                     const TItemClass& itemClass) const {
    return GetSeSlSskcs(item, amount, month, kindCode, userParams, itemClass).Se;
}

rtl::Currency TTaxFormulaCore::GetSl(std::string_view item, rtl::Currency amount,
                                     std::string_view month, std::string_view kindCode,
                                     std::string_view userParams,
                                     const TItemClass& itemClass) const {
    return GetSeSlSskcs(item, amount, month, kindCode, userParams, itemClass).Sl;
}

rtl::Currency TTaxFormulaCore::GetSskcs(std::string_view item, rtl::Currency amount,
                                        std::string_view month, std::string_view kindCode,
                                        std::string_view userParams,
                                        const TItemClass& itemClass) const {
    return GetSeSlSskcs(item, amount, month, kindCode, userParams, itemClass).Sskcs;
}

std::string TTaxFormulaCore::GetSlList(std::string_view item, std::string_view month) const {
    if (item.empty() || month.empty()) return {};
    try {
        const TTaxType* set = FindSet(item);
        if (!set || set->formulas.empty()) return {};
        std::vector<std::string> rates{"00"};
        for (const TDesignFormula& f : set->formulas) {
            long double v = 0;
            if (!ValidIn(f, month) || !TryTextToExtended(f.jsgs_sl, v)) continue;
            rates.push_back(TwoDigits(v >= 1 ? v : v * 100));
        }
        std::sort(rates.begin(), rates.end());
        std::string text;
        for (const std::string& r : rates) text += r + "\r\n";
        return text;
    } catch (const std::exception&) {
        return {};
    }
}

rtl::Currency TTaxFormulaCore::GetDefaultSl(std::string_view item, std::string_view month) const {
    if (item.empty()) return rtl::Currency();
    const rtl::Currency whole = rtl::Currency::FromInt(1);
    const std::string firstDay = std::string(month) + "01";
    for (const TTaxType& set : FSets) {
        if (!rtl::SameText(set.sdxm_bm, item)) continue;
        for (const TDesignFormula& f : set.formulas) {
            std::string rateText = rtl::Trim(f.jsgs_sl);
            if (f.qsrq <= firstDay && firstDay <= f.zzrq && !rateText.empty()) {
                rtl::Currency rate = whole;
                TryTextToFixed(rateText, rate);
                return std::min(whole, rate);
            }
        }
        return whole;
    }
    return whole;
}

TTableRate TTaxFormulaCore::GetRateByTable(int kind, std::string_view month, double value) {
    return codedict::GetRateByTable(kind, month, value);
}

TTableRate TTaxFormulaCore::GetRateByAfterTaxAmount(int variant, rtl::Currency amount) {
    return codedict::GetRateByAfterTaxAmount(variant, amount);
}

bool TTaxFormulaCore::IsAnnualTableMonth(std::string_view month) {
    return codedict::IsAnnualTableMonth(month);
}

TAnnualRate TTaxFormulaCore::GetAnnualRate(int kind, std::string_view month, double value) {
    TAnnualRate result;
    if (!IsAnnualTableMonth(month)) {
        result.Error = {1,
                        rtl::Format("所得月份低于【%s】时不适用年度税率表。", {kAnnualTableMonth})};
        return result;
    }
    result.Rate = GetAnnualTableRate(kind, value);
    result.Ok = true;
    return result;
}

TJCFY TTaxFormulaCore::GetJCFY(std::string_view month, std::string_view rzrq, std::string_view lzrq,
                               const TMonthlyDeduction& monthly) {
    TJCFY result;
    try {
        const std::string entry = Month6(rzrq);
        const std::string leave = Month6(lzrq);
        std::string end(month);
        if (!leave.empty() && leave < end) end = leave;
        const int endNumber = rtl::StrToIntDef(MonthNumberText(end), 0);
        if (endNumber == 0) {
            result.Error = InvalidMonth(end);
            return result;
        }
        std::string start = end.substr(0, std::min<size_t>(4, end.size())) + "01";
        if (!entry.empty() && entry > start) start = entry;
        const int startNumber = rtl::StrToIntDef(MonthNumberText(start), 0);
        if (startNumber == 0) {
            result.Error = InvalidMonth(start);
            return result;
        }
        rtl::Currency total;
        for (int i = startNumber; i <= endNumber; ++i) {
            total += monthly(end);
            end = PriorMonth(end);
        }
        result.Total = total;
        result.Ok = true;
    } catch (const std::exception& e) {
        result.Error = {kUnexpected, "[TJSGSCodeDict.GetJCFY]" + std::string(e.what())};
    }
    return result;
}

}  // namespace codedict
