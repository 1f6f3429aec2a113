#include "codedict/xml/f_ZHCSCodeDict_XML.h"

#include <exception>

#include "codedict/f_CodeDictRegistry.h"
#include "codedict/f_RuleParsers.h"
#include "framework/config/f_SysConfigIntf.h"
#include "framework/config/f_SystemBusinessInfoIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_Debug.h"
#include "framework/f_ServiceFramework.h"
#include "framework/f_VarConstIntf.h"
#include "rtl/DateTime.h"
#include "rtl/Text.h"

namespace codedict {

namespace {

constexpr const char* WageList = "DDZGPJGZ_LIST";
constexpr const char* AnnualWageList = "DDZGPJGZ_YEAR_LIST";
constexpr const char* DomicileList = "YZSFYKCS_LIST";
constexpr const char* NoDomicileList = "WZSFYKCS_LIST";
constexpr const char* CrewList = "YYCYFYFJJCS_LIST";
constexpr const char* WithholdingReportHealthList = "SYJKBXSX_KJSDSBGB_LIST";
constexpr const char* SpecialIndustryHealthList = "SYJKBXSX_TDHY_LIST";
constexpr const char* AnnuityList = "NJSX_LIST";
constexpr const char* FundAmountList = "GJJSX_LIST";
constexpr const char* FundRateList = "GJJBL_LIST";

// Defaults where the rule file gives nothing above 0.
const rtl::Currency RepairMaximum = rtl::Currency::FromInt(800);

// A rule value as an amount; empty reads as 0, other text that is not a number raises.
rtl::Currency Amount(std::string_view text) { return rtl::Currency::Parse(text); }

void ZHCSXmlInit() {
    RegisterCodeDictClass<TCodeDictKind::ZHCS, TZHCSCodeDict_XML>(TCodeDictBuild::Xml);
}

void ZHCSXmlFinal() { UnRegisterCodeDictClass(TCodeDictKind::ZHCS, TCodeDictBuild::Xml); }

const framework::TUnitRegistration ZHCSXmlRegistration(ZHCSXmlInit, ZHCSXmlFinal);

}  // namespace

int32_t TZHCSCodeDict_XML::DoUpdateDict(int32_t) {
    return framework::RunGuarded(ErrorInfo(), "TZHCSCodeDict.DoUpdateDict", [&] {
        Clear();
        LogDictUpdate(FDictName, FLxID);
        const std::string xml = rtl::Trim(GetConfigXml(FLxID, CurrentKjywrID()));
        if (xml.empty()) {
            // The rule file read before stays for the lookups of other months.
            ErrorInfo()->SetErrorFmt(ErrorCodeRuleMissing, RuleMissingText, {FDictName});
            return -1;
        }
        FRuleDoc = std::make_unique<pugi::xml_document>();
        FRuleDoc->load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8);
        if (!FRuleDoc->document_element()) {
            ErrorInfo()->SetErrorFmt(ErrorCodeRuleInvalid, RuleInvalidText, {FDictName});
            return -1;
        }
        const std::string month = CurrentSDYF();

        FBZSSD = GetFloatNode("BZSSD");
        LogValue("不征税所得", FBZSSD);
        FDDZGPJGZ = GetFloatNodeSDYF(WageList, month);
        LogValue("当地职工平均工资", FDDZGPJGZ);
        if (Parameter(AnnualWageList)) FDDZGPJGZ_YEAR = GetFloatNodeSDYF(AnnualWageList, month);
        if (FDDZGPJGZ_YEAR.IsZero()) FDDZGPJGZ_YEAR = FDDZGPJGZ * 12;
        LogValue("当地职工年度平均工资", FDDZGPJGZ_YEAR);
        FZYKCGJJ = HousingFundCap(month, FDDZGPJGZ);
        LogValue("当地职工公积金上限", FZYKCGJJ);
        FBXYFYKCBL = GetFloatNode("BXYFYKCBL");
        LogValue("保险员费用扣除比例", FBXYFYKCBL);
        FXSFZGED = GetFloatNode("XSFZGED");
        if (FXSFZGED <= rtl::Currency()) FXSFZGED = RepairMaximum;
        LogValue("修缮费最高额度", FXSFZGED);
        FYZSFYKCS = GetFloatNodeSDYF(DomicileList, month);
        LogValue("有住所费用扣除数", FYZSFYKCS);
        FWZSFYKCS = GetFloatNodeSDYF(NoDomicileList, month);
        LogValue("无住所费用扣除数", FWZSFYKCS);
        FYYCYFYFJJCS = GetFloatNodeSDYF(CrewList, month);
        LogValue("远洋船员费用附加减除数", FYYCYFYFJJCS);
        const rtl::Currency withholdingReport =
            GetFloatNodeSDYF(WithholdingReportHealthList, month);
        SetHealthCaps(withholdingReport, GetFloatNodeSDYF(SpecialIndustryHealthList, month));
        SetAnnuityCap(GetFloatNodeSDYF(AnnuityList, month), month);
        return 0;
    });
}

pugi::xml_node TZHCSCodeDict_XML::Parameter(std::string_view name) const {
    if (!FRuleDoc) return {};
    const std::string key(name);
    return FRuleDoc->document_element().child(key.c_str());
}

rtl::Currency TZHCSCodeDict_XML::GetFloatNode(std::string_view name) {
    rtl::Currency result;
    framework::DebugWriteLogFmt("获取[%s]的值，默认值为[%f]", {name, result.ToDouble()});
    try {
        if (pugi::xml_node node = Parameter(name)) result = Amount(rtl::Trim(node.text().get()));
        framework::DebugWriteLogFmt("获取[%s]的值，值为[%f]", {name, result.ToDouble()});
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[TZHCSCodeDict.GetFloatNode]") + e.what());
        result = {};
    }
    return result;
}

rtl::Currency TZHCSCodeDict_XML::GetFloatNodeSDYF(std::string_view listName,
                                                  std::string_view month) {
    rtl::Currency result;
    framework::DebugWriteLogFmt("获取[%s]的[%s]所得月份的值，默认值为[%f]",
                                {listName, month, result.ToDouble()});
    try {
        const pugi::xml_node list = Parameter(listName);
        if (!list) return result;
        try {
            result = Amount(rtl::Trim(list.attribute("DEFAULT").value()));
        } catch (const std::exception& e) {
            framework::DebugLogError(std::string("获取缺省值报异常：") + e.what());
        }
        for (auto row = list.child("ROW"); row; row = row.next_sibling("ROW")) {
            FLastYxqq = row.attribute("QSRQ").value();
            FLastYxqz = row.attribute("ZZRQ").value();
            if (FLastYxqq.substr(0, 6) > month || FLastYxqz.substr(0, 6) < month) continue;
            result = Amount(rtl::Trim(row.attribute("VALUE").value()));
            break;
        }
        framework::DebugWriteLogFmt("获取[%s]的[%s]所得月份的值，值为[%f]",
                                    {listName, month, result.ToDouble()});
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[TZHCSCodeDict.GetFloatNodeSDYF]") + e.what());
    }
    return result;
}

rtl::Currency TZHCSCodeDict_XML::HousingFundCap(std::string_view month, rtl::Currency wage) {
    rtl::Currency cap = GetFloatNodeSDYF(FundAmountList, month);
    if (cap <= rtl::Currency()) cap = ThreeWages(wage, GetFloatNodeSDYF(FundRateList, month));
    if (cap <= rtl::Currency())
        cap = ThreeWages(wage, HousingFundRate());
    return cap;
}

rtl::Currency TZHCSCodeDict_XML::MonthValue(TMonthValue which, std::string_view month) {
    switch (which) {
        case TMonthValue::AverageWage:
            return GetFloatNodeSDYF(WageList, month);
        case TMonthValue::Domicile:
            return GetFloatNodeSDYF(DomicileList, month);
        case TMonthValue::NoDomicile:
            return GetFloatNodeSDYF(NoDomicileList, month);
        case TMonthValue::Crew:
            return GetFloatNodeSDYF(CrewList, month);
        case TMonthValue::Annuity:
            return GetFloatNodeSDYF(AnnuityList, month);
    }
    return {};
}

rtl::Currency TZHCSCodeDict_XML::GetZYKCGJJBySDYF(std::string_view month) {
    rtl::Currency result = FZYKCGJJ;
    framework::RunGuarded(nullptr, "TZHCSCodeDict.GetZYKCGJJBySDYF", [&] {
        if (month == CurrentSDYF()) return;
        result = HousingFundCap(month, GetDDZGPJGZBySDYF(month));
    });
    return result;
}

void TZHCSCodeDict_XML::AverageWagePeriod(std::string_view guardName, std::string_view month,
                                          bool start, std::string& out) {
    out = rtl::IntToStr(rtl::YearOf(rtl::Now())) + (start ? "0101" : "1231");
    if (!FRuleDoc) return;
    framework::RunGuarded(ErrorInfo(), guardName, [&] {
        if (FRuleDoc->document_element()) GetFloatNodeSDYF(WageList, month);
        // The row that matched, else the last one walked over, else an earlier lookup's.
        out = start ? FLastYxqq : FLastYxqz;
    });
}

void TZHCSCodeDict_XML::GetDDZGPJGZ_YXQQ(std::string_view month, std::string& yxqq) {
    AverageWagePeriod("TZHCSCodeDict.GetDDZGPJGZ_YXQQ", month, true, yxqq);
}

void TZHCSCodeDict_XML::GetDDZGPJGZ_YXQZ(std::string_view month, std::string& yxqz) {
    AverageWagePeriod("TZHCSCodeDict.GetDDZGPJGZ_YXQZ", month, false, yxqz);
}

}  // namespace codedict
