/*
 * Loads payment ratios from an XML rule file into three parallel lists of codes, names and
 * percentages, and answers lookups between them by shared position. The constructor runs the first
 * load; each UpdateDict empties the lists, reads the rows and then derives the four fixed kinds
 * from the lists. Failures are reported through the object's own error info.
 */
#include "codedict/f_SHGXHLJSBLCodeDict.h"

#include <utility>

#include "codedict/f_BaseCodeDict.h"
#include "codedict/f_CodeDictRegistry.h"
#include "codedict/f_RuleParsers.h"
#include "codedict/xml/f_XmlRuleRows.h"
#include "framework/f_ServiceFramework.h"

namespace codedict {

namespace {

constexpr const char* GuardName = "TSHGXHLJSBLCodeDict.DoUpdateDict";
constexpr const char* KindCodes[] = {"1", "2", "3", "4"};

void SHGXHLJSBLInit() {
    RegisterCodeDictClass<TCodeDictKind::SHGXHLJSBL, TSHGXHLJSBLCodeDict>(
        TCodeDictBuild::First,
        [](ISHGXHLJSBLCodeDict& dict, int32_t flag) { return dict.UpdateDict(flag); });
}

void SHGXHLJSBLFinal() {
    UnRegisterCodeDictClass(TCodeDictKind::SHGXHLJSBL, TCodeDictBuild::First);
}

const framework::TUnitRegistration SHGXHLJSBLRegistration(SHGXHLJSBLInit, SHGXHLJSBLFinal);

}  // namespace

// The error info has to exist before the body runs, because the load clears it and reports into
// it.
TSHGXHLJSBLCodeDict::TSHGXHLJSBLCodeDict() : FErrorInfo(framework::CreateErrorInfo()) {
    UpdateDict(0);
}

int32_t TSHGXHLJSBLCodeDict::UpdateDict(int32_t) {
    return framework::RunGuarded(FErrorInfo.Get(), GuardName, [&] {
        // A load replaces what the one before it left, its failure included.
        FErrorInfo->Clear();
        FCodes.Clear();
        FNames.Clear();
        FRatios.Clear();
        LogDictUpdate(FDictName, FLxID);
        TRuleXml rules;
        // The lists are already empty here, while the kinds still hold what the last successful
        // load gave them.
        if (LoadRuleXml(FDictName, FLxID, FErrorInfo.Get(), rules) != 0) return -1;
        ReadRuleRows(rules.FirstRow, FErrorInfo.Get(), GuardName, [&](pugi::xml_node row) {
            // All three attributes are read before the first Add, so a row that throws leaves the
            // lists equally long. A ratio of 0.25 is stored as 25.
            std::string code = RuleAttr(row, "Zfbldm");
            std::string name = RuleAttr(row, "Zfblmc");
            // A fraction in the file, a percentage here.
            std::string ratio = (rtl::Currency::Parse(RuleAttr(row, "Zfbl")) * 100).ToString();
            FCodes.Add(std::move(code));
            FNames.Add(std::move(name));
            FRatios.Add(std::move(ratio));
        });
        // Has to follow the rows, since names and ratios are looked up in the lists. A kind the
        // file lacks still gets its code, with ratio 0.
        for (size_t i = 0; i < FKinds.size(); ++i) {
            FKinds[i].Code = KindCodes[i];
            FKinds[i].Name = GetNameByCode(FKinds[i].Code);
            FKinds[i].Ratio = GetRatioByCode(FKinds[i].Code);
        }
        return 0;
    });
}

rtl::Currency TSHGXHLJSBLCodeDict::RatioAt(int32_t index) const {
    return rtl::Currency::TryParse(FRatios.Item(index)).value_or(rtl::Currency());
}

std::string TSHGXHLJSBLCodeDict::GetNamesText() { return FNames.Text(); }

std::string TSHGXHLJSBLCodeDict::GetCodesText() { return FCodes.Text(); }

rtl::Currency TSHGXHLJSBLCodeDict::GetRatioByCode(std::string_view code) {
    return RatioAt(FCodes.IndexOf(code));
}

std::string TSHGXHLJSBLCodeDict::GetNameByCode(std::string_view code) {
    return ParallelItem(FCodes, FNames, code);
}

rtl::Currency TSHGXHLJSBLCodeDict::GetRatioByName(std::string_view name) {
    return RatioAt(FNames.IndexOf(name));
}

std::string TSHGXHLJSBLCodeDict::GetCodeByName(std::string_view name) {
    return ParallelItem(FNames, FCodes, name);
}

}  // namespace codedict
