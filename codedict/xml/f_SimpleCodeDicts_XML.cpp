#include "codedict/xml/f_SimpleCodeDicts_XML.h"

#include <utility>

#include "codedict/f_CodeDictAccessors.h"
#include "codedict/f_CodeDictRegistry.h"
#include "codedict/f_RuleParsers.h"
#include "codedict/xml/f_XmlRuleRows.h"
#include "framework/f_ServiceFramework.h"
#include "rtl/Currency.h"
#include "rtl/Text.h"

namespace codedict {

namespace {

// Treaty rates: the royalty item does not offer this rate; a rate that is not a number reads as
// the standard one.
constexpr const char* RoyaltyExcludedRate = "25";
constexpr double StandardRate = 20;

// The royalty item code of the income-item dictionary the service hands out.
std::string RoyaltyItemCode() {
    auto items = CodeDictSDXM();
    return items ? items->GetTXQSYFCode() : std::string();
}

}  // namespace

// --- countries and regions

TGJDQCodeDict_XML::TGJDQCodeDict_XML() {
    FLxID = "1007";
    FCodeKey = "Gjdm";
    FNameKey = "Gjmc";
    FExtKey = "Gjjc";
}

int32_t TGJDQCodeDict_XML::DoUpdateDict(int32_t flag) {
    const int32_t result = TBaseCodeDict::DoUpdateDict(flag);
    if (result != 0) return result;
    FChinaName.clear();
    FHongKongName.clear();
    FMacaoName.clear();
    FTaiwanName.clear();
    framework::RunGuarded(ErrorInfo(), "TGJDQCodeDict.DoUpdateDict", [&] {
        // The rule file's short name of Taiwan is replaced by the one the system shows.
        const int32_t taiwan = FTable.Codes().IndexOf(TaiwanCode);
        ReplaceTableEntry(FTable, taiwan, FTable.Codes().Item(taiwan), FTable.Names().Item(taiwan),
                          "中国台湾");
        FChinaName = FTable.ExtByCode(ChinaCode);
        FHongKongName = FTable.ExtByCode(HongKongCode);
        FMacaoName = FTable.ExtByCode(MacaoCode);
        FTaiwanName = FTable.ExtByCode(TaiwanCode);
    });
    return 0;
}

std::string TGJDQCodeDict_XML::GetAreasByZzlx(std::string_view) { return GetExtsText(); }

// --- treaty rates

TXDSLCodeDict_XML::TXDSLCodeDict_XML() { FLxID = "1005"; }

int32_t TXDSLCodeDict_XML::DoUpdateDict(int32_t) {
    constexpr const char* GuardName = "TXDSLCodeDict.DoUpdateDict";
    return framework::RunGuarded(ErrorInfo(), GuardName, [&] {
        Clear();
        LogDictUpdate(FDictName, FLxID);
        TRuleXml rules;
        if (LoadRuleXml(FDictName, FLxID, ErrorInfo(), rules) != 0) return -1;
        const std::string royalty = RoyaltyItemCode();
        for (auto record = rules.Record; record; record = NextElement(record)) {
            TXDSLRecord group{
                AttrText(record, "SDXM"), AttrText(record, "QSRQ"), AttrText(record, "ZZRQ"), {}};
            const pugi::xml_node firstRow = record.child("Row");
            if (!firstRow) {
                // The groups read before stay.
                ErrorInfo()->SetErrorFmt(ErrorCodeRuleInvalid, RuleInvalidText, {FDictName});
                return -1;
            }
            ReadRuleRows(firstRow, ErrorInfo(), GuardName, [&](pugi::xml_node row) {
                const std::string rate = RuleAttr(row, "Xdgsl");
                if (rate == RoyaltyExcludedRate && group.Item == royalty) return;
                group.Rates.push_back(
                    rtl::Currency::FromDouble(rtl::StrToFloatDef(rate, StandardRate)).ToString());
            });
            FRecords.push_back(std::move(group));
        }
        return 0;
    });
}

namespace {

constexpr TCodeDictKind SimpleXmlKinds[] = {TCodeDictKind::ZIYE, TCodeDictKind::XELI,
                                            TCodeDictKind::GJDQ, TCodeDictKind::XDSL};

void SimpleCodeDictsXmlInit() {
    RegisterCodeDictClass<TCodeDictKind::ZIYE, TZIYECodeDict_XML>(TCodeDictBuild::Xml);
    RegisterCodeDictClass<TCodeDictKind::XELI, TXELICodeDict_XML>(TCodeDictBuild::Xml);
    RegisterCodeDictClass<TCodeDictKind::GJDQ, TGJDQCodeDict_XML>(TCodeDictBuild::Xml);
    RegisterCodeDictClass<TCodeDictKind::XDSL, TXDSLCodeDict_XML>(TCodeDictBuild::Xml);
}

void SimpleCodeDictsXmlFinal() {
    for (auto kind : SimpleXmlKinds) UnRegisterCodeDictClass(kind, TCodeDictBuild::Xml);
}

const framework::TUnitRegistration SimpleCodeDictsXmlRegistration(SimpleCodeDictsXmlInit,
                                                                  SimpleCodeDictsXmlFinal);

}  // namespace

}  // namespace codedict
