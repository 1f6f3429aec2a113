#include "codedict/f_ZHCSCodeDict.h"

#include <exception>
#include <utility>

#include <pugixml.hpp>

#include "codedict/f_CodeDictRegistry.h"
#include "codedict/f_RuleParsers.h"
#include "codedict/formula/TaxRateTables.h"
#include "framework/config/f_SysConfigIntf.h"
#include "framework/config/f_SystemBusinessInfoIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_Debug.h"
#include "framework/f_ServiceFramework.h"
#include "framework/f_VarConstIntf.h"
#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/Text.h"

namespace codedict {

namespace {

constexpr const char* ParamsDictName = "综合参数";
constexpr const char* ParamsTypeID = "1016";

// Rule keys of the groups, with the arrays and value keys read from them.
constexpr const char* PjgzxxKey = "pjgzxxGz";
constexpr const char* GjjxxKey = "gjjxxGz";
constexpr const char* JcfyxxKey = "jcfyxxGz";
constexpr const char* SyjkbxKey = "syjkbxxxGz";
constexpr const char* NjxxKey = "njxxGz";
constexpr const char* MonthlyWageArray = "ypjgzLb";
constexpr const char* AnnualWageArray = "npjgzLb";
constexpr const char* WageValue = "pjgz";
constexpr const char* FundAmountArray = "sxjeLb";
constexpr const char* FundAmountValue = "je";
constexpr const char* FundRateArray = "sxblLb";
constexpr const char* FundRateValue = "bl";
constexpr const char* DomicileArray = "yzsfykcsLb";
constexpr const char* NoDomicileArray = "wzsfykcsLb";
constexpr const char* CrewArray = "yycyfyfjjcsLb";
constexpr const char* DeductionValue = "fykcs";
constexpr const char* WithholdingReportArray = "kjsdsbgbLb";
constexpr const char* SpecialIndustryArray = "tdhybgbLb";
constexpr const char* HealthCapValue = "bqkcje";
constexpr const char* AnnuityArray = "njsxLb";
constexpr const char* AnnuityValue = "njsx";

// The declaration deadline: an XML rule of its own type.
constexpr const char* DeadlineTypeID = "1026";
constexpr const char* DeadlineTitle = "申报期限";

const rtl::Currency BasicDeduction = rtl::Currency::FromInt(5000);

// A missing or unreadable rule reads as one without any array: every value 0.
nlohmann::json ReadParamRule(std::string_view ruleKey) {
    nlohmann::json rule;
    if (!ReadRuleJson(ruleKey, rule)) rule = nullptr;
    return rule;
}

void LogNotFound(std::string_view what, std::string_view month) {
    framework::DebugWriteLog(
        rtl::Format("获取%s异常，没有获取到所得月份[%s]的%s", {what, month, what}));
}

// The text of a child element of a deadline row; raises when the row lacks it.
std::string RowText(pugi::xml_node row, const char* name) {
    pugi::xml_node child = row.child(name);
    if (!child) throw rtl::Exception(rtl::Format("节点[%s]不存在", {name}));
    return rtl::Trim(child.text().get());
}

void ZHCSInit() {
    RegisterCodeDictClass<TCodeDictKind::ZHCS, TZHCSCodeDict>(TCodeDictBuild::First);
}

void ZHCSFinal() { UnRegisterCodeDictClass(TCodeDictKind::ZHCS, TCodeDictBuild::First); }

const framework::TUnitRegistration ZHCSRegistration(ZHCSInit, ZHCSFinal);

}  // namespace

TZHCSCodeDict::TZHCSCodeDict() : TCodeDict(ParamsDictName, ParamsTypeID) {}

std::string TZHCSCodeDict::CurrentSDYF() {
    return framework::GetGlobalVars()->GetSystemBusinessInfo()->GetSDYF();
}

rtl::Currency TZHCSCodeDict::HousingFundRate() {
    return framework::GetGlobalVars()->GetSysConfig()->GetZFGJJSXCS();
}

void TZHCSCodeDict::LogValue(std::string_view title, rtl::Currency value) {
    framework::DebugWriteLogFmt("%s的值为%f", {title, value.ToDouble()});
}

void TZHCSCodeDict::Clear() {
    TCodeDict::Clear();
    for (rtl::Currency* amount :
         {&FBZSSD, &FDDZGPJGZ, &FDDZGPJGZ_YEAR, &FBXYFYKCBL, &FXSFZGED, &FYZSFYKCS, &FWZSFYKCS,
          &FYYCYFYFJJCS, &FZYKCGJJ, &FSYJKBXSX_KJSDSBGB, &FSYJKBXSX_TDHY, &FNJSX})
        *amount = rtl::Currency();
    FRulesPresent = true;
}

int32_t TZHCSCodeDict::DoUpdateDict(int32_t) {
    return framework::RunGuarded(ErrorInfo(), "TZHCSCodeDict.DoUpdateDict", [&] {
        Clear();
        const std::string month = CurrentSDYF();
        // The housing-fund step needs the average wage of the first.
        for (auto step : {&TZHCSCodeDict::DoUpdateDict_Pjgzxx, &TZHCSCodeDict::DoUpdateDict_Gjjxx,
                          &TZHCSCodeDict::DoUpdateDict_Jcfyxx, &TZHCSCodeDict::DoUpdateDict_Syjkbx,
                          &TZHCSCodeDict::DoUpdateDict_Njxx}) {
            if ((this->*step)(month) != 0) return -1;
        }
        return 0;
    });
}

template <class F>
int32_t TZHCSCodeDict::LoadStep(std::string_view guardName, std::string_view title,
                                std::string_view ruleKey, F&& body) {
    return framework::RunGuarded(ErrorInfo(), guardName, [&] {
        LogDictUpdate(title, ruleKey);
        body();
    });
}

int32_t TZHCSCodeDict::DoUpdateDict_Pjgzxx(const std::string& month) {
    return LoadStep("TZHCSCodeDict.DoUpdateDict_Pjgzxx", "平均工资信息", PjgzxxKey, [&] {
        const nlohmann::json rule = ReadParamRule(PjgzxxKey);
        FDDZGPJGZ = GetFloatNodeSDYF(rule, MonthlyWageArray, WageValue, month);
        if (FDDZGPJGZ.IsZero()) LogNotFound("平均工资信息", month);
        LogValue("当地职工平均工资", FDDZGPJGZ);
        FDDZGPJGZ_YEAR = GetFloatNodeSDYF(rule, AnnualWageArray, WageValue, month);
        if (FDDZGPJGZ_YEAR <= rtl::Currency()) FDDZGPJGZ_YEAR = FDDZGPJGZ * 12;
        LogValue("当地职工年度平均工资", FDDZGPJGZ_YEAR);
    });
}

int32_t TZHCSCodeDict::DoUpdateDict_Gjjxx(const std::string& month) {
    return LoadStep("TZHCSCodeDict.DoUpdateDict_Gjjxx", "公积金信息规则", GjjxxKey, [&] {
        const nlohmann::json rule = ReadParamRule(GjjxxKey);
        // Amounts carry four decimals already: rounding them to four decimals changes nothing.
        FZYKCGJJ = GetFloatNodeSDYF(rule, FundAmountArray, FundAmountValue, month);
        if (FZYKCGJJ <= rtl::Currency()) {
            FZYKCGJJ =
                ThreeWages(FDDZGPJGZ, GetFloatNodeSDYF(rule, FundRateArray, FundRateValue, month));
        }
        if (FZYKCGJJ <= rtl::Currency()) FZYKCGJJ = ThreeWages(FDDZGPJGZ, HousingFundRate());
        LogValue("当地职工公积金上限", FZYKCGJJ);
    });
}

int32_t TZHCSCodeDict::DoUpdateDict_Jcfyxx(const std::string& month) {
    return LoadStep("TZHCSCodeDict.DoUpdateDict_Jcfyxx", "减除费用信息", JcfyxxKey, [&] {
        // From the annual-table months on the deduction is fixed: the rule is not read.
        if (IsAnnualTableMonth(month)) {
            FYZSFYKCS = BasicDeduction;
            FWZSFYKCS = BasicDeduction;
            FYYCYFYFJJCS = rtl::Currency();
            return;
        }
        const nlohmann::json rule = ReadParamRule(JcfyxxKey);
        struct TDeduction {
            rtl::Currency& Value;
            const char* Array;
            const char* Title;
        };
        for (const TDeduction& d :
             {TDeduction{FYZSFYKCS, DomicileArray, "有住所费用扣除数"},
              TDeduction{FWZSFYKCS, NoDomicileArray, "无住所费用扣除数"},
              TDeduction{FYYCYFYFJJCS, CrewArray, "远洋船员费用附加减除数"}}) {
            d.Value = GetFloatNodeSDYF(rule, d.Array, DeductionValue, month);
            if (d.Value.IsZero()) LogNotFound(d.Title, month);
            LogValue(d.Title, d.Value);
        }
    });
}

int32_t TZHCSCodeDict::DoUpdateDict_Syjkbx(const std::string& month) {
    return LoadStep("TZHCSCodeDict.DoUpdateDict_Syjkbx", "商业健康保险信息", SyjkbxKey, [&] {
        const nlohmann::json rule = ReadParamRule(SyjkbxKey);
        const rtl::Currency withholdingReport =
            GetFloatNodeSDYF(rule, WithholdingReportArray, HealthCapValue, month);
        SetHealthCaps(withholdingReport,
                      GetFloatNodeSDYF(rule, SpecialIndustryArray, HealthCapValue, month));
    });
}

int32_t TZHCSCodeDict::DoUpdateDict_Njxx(const std::string& month) {
    return LoadStep("TZHCSCodeDict.DoUpdateDict_Njxx", "年金信息规则", NjxxKey, [&] {
        SetAnnuityCap(GetFloatNodeSDYF(ReadParamRule(NjxxKey), AnnuityArray, AnnuityValue, month),
                      month);
    });
}

rtl::Currency TZHCSCodeDict::GetFloatNodeSDYF(const nlohmann::json& rule, std::string_view arrayKey,
                                              std::string_view valueKey, std::string_view month) {
    rtl::Currency result;
    try {
        if (!rule.is_object()) return result;
        auto array = rule.find(arrayKey);
        if (array == rule.end() || !array->is_array()) return result;
        for (const nlohmann::json& entry : *array) {
            FLastYxqq = JsonText(entry, "yxqq");
            FLastYxqz = JsonText(entry, "yxqz");
            if (month < FLastYxqq.substr(0, 6) || month > FLastYxqz.substr(0, 6)) continue;
            result = rtl::Currency::FromDouble(rtl::StrToFloatDef(JsonText(entry, valueKey), 0));
            break;
        }
    } catch (const std::exception& e) {
        framework::ReportGuardedError(ErrorInfo(), "TZHCSCodeDict.GetFloatNodeSDYF", e.what());
    }
    return result;
}

rtl::Currency TZHCSCodeDict::RuleValue(std::string_view ruleKey, std::string_view arrayKey,
                                       std::string_view valueKey, std::string_view month) {
    return GetFloatNodeSDYF(ReadParamRule(ruleKey), arrayKey, valueKey, month);
}

rtl::Currency TZHCSCodeDict::MonthValue(TMonthValue which, std::string_view month) {
    switch (which) {
        case TMonthValue::AverageWage:
            return RuleValue(PjgzxxKey, MonthlyWageArray, WageValue, month);
        case TMonthValue::Domicile:
            return RuleValue(JcfyxxKey, DomicileArray, DeductionValue, month);
        case TMonthValue::NoDomicile:
            return RuleValue(JcfyxxKey, NoDomicileArray, DeductionValue, month);
        case TMonthValue::Crew:
            return RuleValue(JcfyxxKey, CrewArray, DeductionValue, month);
        case TMonthValue::Annuity:
            return RuleValue(NjxxKey, AnnuityArray, AnnuityValue, month);
    }
    return {};
}

// From the annual-table months on the deduction of expenses is fixed.
std::optional<rtl::Currency> TZHCSCodeDict::FixedDeduction(TMonthValue which,
                                                           std::string_view month) {
    if (!IsAnnualTableMonth(month)) return std::nullopt;
    switch (which) {
        case TMonthValue::Domicile:
        case TMonthValue::NoDomicile:
            return BasicDeduction;
        case TMonthValue::Crew:
            return rtl::Currency();
        default:
            return std::nullopt;
    }
}

rtl::Currency TZHCSCodeDict::LoadedOrMonthValue(std::string_view guardName, TMonthValue which,
                                                std::string_view month, rtl::Currency loaded) {
    return framework::RunGuardedAs<rtl::Currency>(nullptr, guardName, {}, [&] {
        if (const auto fixed = FixedDeduction(which, month)) return *fixed;
        const rtl::Currency value = MonthValue(which, month);
        return value.IsZero() ? loaded : value;
    });
}

void TZHCSCodeDict::SetHealthCaps(rtl::Currency withholdingReport, rtl::Currency specialIndustry) {
    FSYJKBXSX_KJSDSBGB =
        withholdingReport > rtl::Currency() ? withholdingReport : WithholdingReportHealthCap();
    LogValue("扣缴所得税报告表商业健康保险扣除上限", FSYJKBXSX_KJSDSBGB);
    FSYJKBXSX_TDHY =
        specialIndustry > rtl::Currency() ? specialIndustry : SpecialIndustryHealthCap();
    LogValue("特定行业报表商业健康保险扣除上限", FSYJKBXSX_TDHY);
}

void TZHCSCodeDict::SetAnnuityCap(rtl::Currency fromRules, std::string_view month) {
    FNJSX = fromRules.IsZero() ? AnnuityCap(GetDDZGPJGZBySDYF(month)) : fromRules;
    LogValue("年金扣除上限", FNJSX);
}

rtl::Currency TZHCSCodeDict::GetYZSFYKCSBySDYF(std::string_view month) {
    return LoadedOrMonthValue("TZHCSCodeDict.GetYZSFYKCSBySDYF", TMonthValue::Domicile, month,
                              FYZSFYKCS);
}

rtl::Currency TZHCSCodeDict::GetWZSFYKCSBySDYF(std::string_view month) {
    return LoadedOrMonthValue("TZHCSCodeDict.GetWZSFYKCSBySDYF", TMonthValue::NoDomicile, month,
                              FWZSFYKCS);
}

rtl::Currency TZHCSCodeDict::GetYYCYFYFJJCSBySDYF(std::string_view month) {
    return LoadedOrMonthValue("TZHCSCodeDict.GetYYCYFYFJJCSBySDYF", TMonthValue::Crew, month,
                              FYYCYFYFJJCS);
}

// The current month's average wage is the loaded one.
rtl::Currency TZHCSCodeDict::GetDDZGPJGZBySDYF(std::string_view month) {
    return framework::RunGuardedAs<rtl::Currency>(
        nullptr, "TZHCSCodeDict.GetDDZGPJGZBySDYF", {}, [&] {
            if (month == CurrentSDYF()) return FDDZGPJGZ;
            const rtl::Currency value = MonthValue(TMonthValue::AverageWage, month);
            return value.IsZero() ? FDDZGPJGZ : value;
        });
}

rtl::Currency TZHCSCodeDict::GetZYKCGJJBySDYF(std::string_view month) {
    // No trace lines here; a failure answers what was computed so far.
    rtl::Currency result = FZYKCGJJ;
    try {
        if (month == CurrentSDYF()) return FZYKCGJJ;
        result = RuleValue(GjjxxKey, FundAmountArray, FundAmountValue, month);
        // The fallback takes the average wage loaded for the current month, not the month's own.
        if (result <= rtl::Currency()) result = ThreeWages(FDDZGPJGZ, HousingFundRate());
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[TZHCSCodeDict.GetZYKCGJJBySDYF]") + e.what());
    }
    return result;
}

rtl::Currency TZHCSCodeDict::GetZYKCNJBySDYF(std::string_view month) {
    return framework::RunGuardedAs<rtl::Currency>(
        nullptr, "TZHCSCodeDict.GetZYKCNJBySDYF", {}, [&] {
            if (month == CurrentSDYF()) return FNJSX;
            const rtl::Currency value = MonthValue(TMonthValue::Annuity, month);
            return value.IsZero() ? AnnuityCap(GetDDZGPJGZBySDYF(month)) : value;
        });
}

void TZHCSCodeDict::AverageWagePeriod(std::string_view guardName, std::string_view month,
                                      bool start, std::string& out) {
    out = rtl::IntToStr(rtl::YearOf(rtl::Now())) + (start ? "0101" : "1231");
    framework::RunGuarded(ErrorInfo(), guardName, [&] {
        RuleValue(PjgzxxKey, MonthlyWageArray, WageValue, month);
        // The entry that matched, else the last one walked over, else an earlier lookup's.
        out = start ? FLastYxqq : FLastYxqz;
    });
}

void TZHCSCodeDict::GetDDZGPJGZ_YXQQ(std::string_view month, std::string& yxqq) {
    AverageWagePeriod("TZHCSCodeDict.GetDDZGPJGZ_YXQQ", month, true, yxqq);
}

void TZHCSCodeDict::GetDDZGPJGZ_YXQZ(std::string_view month, std::string& yxqz) {
    AverageWagePeriod("TZHCSCodeDict.GetDDZGPJGZ_YXQZ", month, false, yxqz);
}

void TZHCSCodeDict::GetSBQX(std::string_view kind, std::string& sbqx) {
    sbqx.clear();
    framework::RunGuarded(ErrorInfo(), "TZHCSCodeDict.GetSBQX", [&] {
        if (!FRulesPresent) {
            framework::DebugWriteLog(rtl::Format(RuleMissingText, {DeadlineTitle}));
            return;
        }
        const std::string xml = rtl::Trim(GetConfigXml(DeadlineTypeID, CurrentKjywrID()));
        if (xml.empty()) {
            FRulesPresent = false;
            framework::DebugWriteLog(rtl::Format(RuleMissingText, {DeadlineTitle}));
            return;
        }
        pugi::xml_document doc;
        doc.load_string(xml.c_str());
        pugi::xml_node firstRow = doc.document_element().child("Record").child("Row");
        if (!firstRow) {
            framework::DebugWriteLog(rtl::Format(RuleInvalidText, {DeadlineTitle}));
            return;
        }
        // The declaration of a year is made in its last month or in the year after.
        const std::string month = CurrentSDYF();
        std::string year = month.substr(0, 4);
        if (month.substr(4, 2) != "12") year = rtl::IntToStr(rtl::StrToIntDef(year, 0) - 1);
        for (pugi::xml_node row = firstRow; row; row = row.next_sibling("Row")) {
            const std::string bbzl = RowText(row, "BBZL");
            const std::string deadline = RowText(row, "SBQX");
            const std::string from = RowText(row, "SKSQ_Q").substr(0, 6);
            const std::string to = RowText(row, "SKSQ_Z").substr(0, 6);
            // A kind selects nothing yet: only the annual deadline is answered.
            if (!kind.empty()) continue;
            if (from.substr(0, 4) <= year && year <= to.substr(0, 4) &&
                (bbzl == "1" || bbzl == "2" || bbzl == "3")) {
                sbqx = deadline;
                return;
            }
        }
    });
}

}  // namespace codedict
