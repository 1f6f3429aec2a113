/*
 * Answers lookups on reduction items, their natures and tax treaties from lists that a load fills.
 * Reload resolves the month and runs LoadRules under a guard; LoadRules reads two JSON rule sets,
 * rebuilds the item and treaty lists and sets the kind texts last. Codes and names lie in separate
 * lists where equal positions belong together, so a translation finds the position in one list and
 * reads the other there. The lookups by kind use a fixed table of rows instead and need the load
 * only for the kind texts.
 */
#include "codedict/f_JMXXCodeDict.h"

#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "codedict/f_BaseCodeDict.h"
#include "codedict/f_CodeDictRegistry.h"
#include "codedict/f_RuleParsers.h"
#include "codedict/f_TextList.h"
#include "framework/config/f_SystemBusinessInfoIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_ServiceFramework.h"
#include "framework/f_VarConstIntf.h"
#include "rtl/NoDestructor.h"
#include "rtl/Text.h"

namespace codedict {

namespace {

// The three fixed rows share this one text, so it cannot tell the kinds apart;
// GetTreatyNatureCodeByName accepts it only when it is equal character for character.
constexpr const char* TreatyName =
    "我国对外签订的避免双重征税协定及内地对香港和澳门签订的避免双重征税安排";

// The elements of an array member of a rule set; none when the member is missing.
const nlohmann::json& RuleArray(const nlohmann::json& rule, const char* key) {
    // Null reads as an empty array and holds nothing that an unload could leak.
    static const rtl::NoDestructor<const nlohmann::json> None;
    if (!rule.is_object()) return *None;
    auto it = rule.find(key);
    // The result refers into `rule`, so the caller must hold the rule set in a variable while it
    // walks the array, as LoadRules does with both sets.
    return it != rule.end() && it->is_array() ? *it : *None;
}

// A rule set that is missing or not JSON reads as one without arrays.
nlohmann::json ReadRule(std::string_view typeID) {
    nlohmann::json rule;
    // Null replaces whatever the failed read left behind, so the load goes on with empty lists
    // instead of stopping.
    if (!ReadRuleJson(typeID, rule)) rule = nullptr;
    return rule;
}

bool IsYes(const nlohmann::json& element, const char* key) {
    return rtl::SameText(JsonText(element, key), "Y");
}

// Loads a text of lines, each followed by CR LF, into the list.
void SetLines(TTextList& list, std::string_view text) {
    list.Clear();
    std::vector<std::string> lines = rtl::Split(text, CRLF);
    // The last line's CR LF leaves an empty piece behind it: "A", "B" and "" for two lines. Just
    // that one piece is dropped, so a last entry that is itself empty keeps its position.
    if (!lines.empty() && lines.back().empty()) lines.pop_back();
    for (auto& line : lines) list.Add(std::move(line));
}

void JMXXInit() {
    // The callback passes an empty month, which Reload resolves to the current income month. Since
    // Reload logs a failure and does not raise it, the answer is 0 after a failed load as well.
    RegisterCodeDictClass<TCodeDictKind::JMXX, TJMXXCodeDict>(TCodeDictBuild::First,
                                                              [](IJMXXCodeDict& dict, int32_t) {
                                                                  dict.Reload({});
                                                                  return 0;
                                                              });
}

void JMXXFinal() { UnRegisterCodeDictClass(TCodeDictKind::JMXX, TCodeDictBuild::First); }

const framework::TUnitRegistration JMXXRegistration(JMXXInit, JMXXFinal);

}  // namespace

// The first member points to a field of the class, not to a text, so one static table serves all
// objects and each compares with its own kind texts. After SetKinds, kind "10" finds the first
// row, "11" the second and "12" the third.
const TJMXXCodeDict::TTreatyRow TJMXXCodeDict::TreatyRows[3] = {
    {&TJMXXCodeDict::FDividendKind, "SXA031900436", "税收协定减免股息所得个人所得税", "0005135401"},
    {&TJMXXCodeDict::FInterestKind, "SXA031900438", "税收协定减免利息所得个人所得税", "0005135501"},
    {&TJMXXCodeDict::FRoyaltyKind, "SXA031900440", "税收协定减免特许权使用费所得个人所得税",
     "0005135601"},
};

// During construction a virtual call stays in this class, so an override of LoadRules in a derived
// class would not run from here. Such a build uses the TNoLoad constructor and has to start its
// load itself.
TJMXXCodeDict::TJMXXCodeDict() { Reload({}); }

TJMXXCodeDict::TJMXXCodeDict(TNoLoad) {}

void TJMXXCodeDict::Reload(std::string_view month) {
    framework::RunGuarded(nullptr, "TJMXXCodeDict.Reload", [&] {
        LoadRules(month.empty() ? framework::GetGlobalVars()->GetSystemBusinessInfo()->GetSDYF()
                                : std::string(month));
    });
}

// The new object shares no state with this one: it loads the rules again, for the current income
// month, even if this one was reloaded for another.
rtl::Ref<IJMXXCodeDict> TJMXXCodeDict::NewInstance() { return rtl::MakeRef<TJMXXCodeDict>(); }

void TJMXXCodeDict::LoadRules(const std::string& month) {
    LogDictUpdate("减免信息", "jmxxGz");
    const nlohmann::json items = ReadRule("jmxxGz");
    const nlohmann::json& itemRows = RuleArray(items, "jmxxLb");
    // Months compare as texts, which gives the right order while both are written as six digits,
    // year first: "200005" is too early, "200006" is accepted. The month decides nothing else
    // here; the same rows are loaded whatever it is. The test looks at the raw rows, so one that
    // AddItem later drops still counts.
    FValid = !itemRows.empty() && month >= FFirstMonth;
    FItems.clear();
    for (const auto& row : itemRows) {
        TJMXXItem item{JsonText(row, "jmsxdm"), JsonText(row, "jmsxmc"), {}, {}, {}, {}};
        for (const auto& nature : RuleArray(row, "jmxzLb")) {
            const std::string flag = JsonText(nature, "yxbz");
            // An empty flag counts as valid here, so a nature is left out of the valid lists only
            // by a flag with some other text than "Y". The treaty rows below are stricter and need
            // "Y" in both of their flags.
            AddNature(item, JsonText(nature, "jmxzdm"), JsonText(nature, "jmxzmc"),
                      flag.empty() || flag == "Y");
        }
        AddItem(std::move(item));
    }

    const nlohmann::json treaties = ReadRule("ssxdGz");
    // The treaty lists are rebuilt apart from the items: without the "ssxdGz" rules they end up
    // empty, while the items and FValid keep what "jmxxGz" gave.
    ClearTreatyContents();
    for (const auto& row : RuleArray(treaties, "xdnrxxLb")) {
        if (IsYes(row, "yxbz") && IsYes(row, "xybz"))
            AddTreatyContent(JsonText(row, "xdnrdm"), JsonText(row, "xdnrmc"));
    }
    ClearTreaties();
    for (const auto& row : RuleArray(treaties, "ssxdxxLb")) {
        AddTreaty(JsonText(row, "ssxddm"), JsonText(row, "ssxdmc"),
                  IsYes(row, "yxbz") && IsYes(row, "xybz"));
    }
    // This comes last, so if an earlier step raises during the first load, the kind texts stay
    // empty.
    SetKinds();
}

// Each call adds one line to the codes and one to the names, even for an empty text, and so keeps
// line n of both on the same nature. A code or name must not contain CR LF itself, or the later
// lines would shift against each other.
void TJMXXCodeDict::AddNature(TJMXXItem& item, std::string_view code, std::string_view name,
                              bool valid) {
    const auto add = [](std::string& lines, std::string_view text) {
        lines += text;
        lines += CRLF;
    };
    add(item.NatureCodes, code);
    add(item.NatureNames, name);
    if (!valid) return;
    add(item.ValidNatureCodes, code);
    add(item.ValidNatureNames, name);
}

void TJMXXCodeDict::AddItem(TJMXXItem item) {
    // Since AddNature writes at least a line end, empty nature codes mean that no nature was added
    // at all. An item with natures but no valid one is kept and is missing only from the valid
    // lists.
    if (item.Code.empty() || item.NatureCodes.empty()) return;
    FItems.push_back(std::move(item));
}

void TJMXXCodeDict::ClearTreatyContents() {
    FTreatyContentNames.Clear();
    FTreatyContentCodes.Clear();
}

void TJMXXCodeDict::AddTreatyContent(std::string code, std::string name) {
    // There are no separate valid lists for contents: LoadRules passes on just the rows with both
    // flags set.
    FTreatyContentNames.Add(std::move(name));
    FTreatyContentCodes.Add(std::move(code));
}

void TJMXXCodeDict::ClearTreaties() {
    FTreatyCodes.Clear();
    FTreatyNames.Clear();
    FValidTreatyCodes.Clear();
    FValidTreatyNames.Clear();
}

void TJMXXCodeDict::AddTreaty(std::string code, std::string name, bool valid) {
    // The valid lists take copies and must be filled before the moves below, which leave `code`
    // and `name` without their texts.
    if (valid) {
        FValidTreatyCodes.Add(code);
        FValidTreatyNames.Add(name);
    }
    FTreatyCodes.Add(std::move(code));
    FTreatyNames.Add(std::move(name));
}

// An override of LoadRules has to call this too, because the lookups by kind compare with these
// fields and would not find "10", "11" or "12" otherwise.
void TJMXXCodeDict::SetKinds() {
    FInterestKind = "11";
    FDividendKind = "10";
    FRoyaltyKind = "12";
    FFixedItemCode = "SXA031900042";
}

// --- items and natures

const TJMXXCodeDict::TJMXXItem* TJMXXCodeDict::FindItem(std::string_view item) const {
    // With duplicate codes the first item answers. The pointer leads into FItems and is good only
    // until the next load or AddItem changes the vector.
    for (const auto& entry : FItems) {
        if (rtl::SameText(entry.Code, item)) return &entry;
    }
    return nullptr;
}

// Line n here and line n of GetItemNamesText belong to the same item, as both walk FItems in order
// without a filter.
std::string TJMXXCodeDict::GetItemCodesText() {
    std::string text;
    for (const auto& item : FItems) text += item.Code + CRLF;
    return text;
}

std::string TJMXXCodeDict::GetItemNamesText() {
    std::string text;
    for (const auto& item : FItems) text += item.Name + CRLF;
    return text;
}

std::string TJMXXCodeDict::GetNatureCodesByItem(std::string_view item) {
    const TJMXXItem* found = FindItem(item);
    return found ? found->NatureCodes : std::string();
}

std::string TJMXXCodeDict::GetNatureNamesByItem(std::string_view item) {
    const TJMXXItem* found = FindItem(item);
    return found ? found->NatureNames : std::string();
}

std::string TJMXXCodeDict::GetValidItemCodesText() {
    std::string text;
    for (const auto& item : FItems) {
        // GetValidItemNamesText must use the same condition, or the lines of the two texts would
        // no longer pair up.
        if (!item.ValidNatureCodes.empty()) text += item.Code + CRLF;
    }
    return text;
}

std::string TJMXXCodeDict::GetValidItemNamesText() {
    std::string text;
    for (const auto& item : FItems) {
        if (!item.ValidNatureCodes.empty()) text += item.Name + CRLF;
    }
    return text;
}

std::string TJMXXCodeDict::GetValidNatureCodesByItem(std::string_view item) {
    const TJMXXItem* found = FindItem(item);
    // An empty result can mean an unknown item or a known one without valid natures.
    return found ? found->ValidNatureCodes : std::string();
}

std::string TJMXXCodeDict::GetValidNatureNamesByItem(std::string_view item) {
    const TJMXXItem* found = FindItem(item);
    return found ? found->ValidNatureNames : std::string();
}

std::string TJMXXCodeDict::GetItemNameByCode(std::string_view item) {
    const TJMXXItem* found = FindItem(item);
    return found ? found->Name : std::string();
}

std::string TJMXXCodeDict::GetValidItemCodeByName(std::string_view name) {
    for (const auto& item : FItems) {
        // Names of items without a valid nature are passed over, so a later item of the same name
        // can still answer.
        if (!item.ValidNatureCodes.empty() && rtl::SameText(item.Name, name)) return item.Code;
    }
    return {};
}

std::string TJMXXCodeDict::GetNatureNameByCode(std::string_view item, std::string_view natureCode) {
    const TJMXXItem* found = FindItem(item);
    if (!found) return {};
    // The index must be taken before the second SetLines, which overwrites the same work list.
    // With codes "A", "B" and names "x", "y", the code "B" gives index 1 and the answer "y". As
    // FWorkList is a member, two such calls on one object must not overlap.
    SetLines(FWorkList, found->NatureCodes);
    const int32_t index = FWorkList.IndexOf(natureCode);
    SetLines(FWorkList, found->NatureNames);
    return FWorkList.Item(index);
}

std::string TJMXXCodeDict::GetValidNatureCodeByName(std::string_view item,
                                                    std::string_view natureName) {
    const TJMXXItem* found = FindItem(item);
    if (!found) return {};
    // Only the valid lists are searched, so the name of a nature that is no longer valid gives no
    // code here, though GetNatureNameByCode still translates its code.
    SetLines(FWorkList, found->ValidNatureNames);
    const int32_t index = FWorkList.IndexOf(natureName);
    SetLines(FWorkList, found->ValidNatureCodes);
    return FWorkList.Item(index);
}

// --- treaty contents and treaties

std::string TJMXXCodeDict::GetTreatyContentCodesText() { return FTreatyContentCodes.Text(); }

std::string TJMXXCodeDict::GetTreatyContentNamesText() { return FTreatyContentNames.Text(); }

std::string TJMXXCodeDict::GetTreatyContentNameByCode(std::string_view code) {
    // The list to search comes first and the list to answer from second; the reverse lookup below
    // swaps them.
    return ParallelItem(FTreatyContentCodes, FTreatyContentNames, code);
}

std::string TJMXXCodeDict::GetTreatyContentCodeByName(std::string_view name) {
    return ParallelItem(FTreatyContentNames, FTreatyContentCodes, name);
}

std::string TJMXXCodeDict::GetTreatyCodesText() { return FTreatyCodes.Text(); }

std::string TJMXXCodeDict::GetValidTreatyCodesText() { return FValidTreatyCodes.Text(); }

std::string TJMXXCodeDict::GetTreatyNamesText() { return FTreatyNames.Text(); }

std::string TJMXXCodeDict::GetValidTreatyNamesText() { return FValidTreatyNames.Text(); }

std::string TJMXXCodeDict::GetTreatyNameByCode(std::string_view code) {
    // The full lists are used, so the code of a treaty outside the valid lists can still be turned
    // into its name.
    return ParallelItem(FTreatyCodes, FTreatyNames, code);
}

std::string TJMXXCodeDict::GetTreatyCodeByName(std::string_view name) {
    return ParallelItem(FTreatyNames, FTreatyCodes, name);
}

// --- the fixed treaty rows

const TJMXXCodeDict::TTreatyRow* TJMXXCodeDict::RowOfKind(std::string_view kind) const {
    // Before a load has set the kinds they are all empty, so an empty kind finds the first row.
    for (const auto& row : TreatyRows) {
        if (this->*row.Kind == kind) return &row;
    }
    return nullptr;
}

const TJMXXCodeDict::TTreatyRow* TJMXXCodeDict::RowOfKindAndItem(
    std::string_view kind, std::string_view treatyItem) const {
    const TTreatyRow* row = RowOfKind(kind);
    // The item code must be the one of the kind's own row: kind "10" with "SXA031900438", which
    // belongs to "11", gives nullptr. The methods built on this then answer with an empty text.
    return row && treatyItem == row->ItemCode ? row : nullptr;
}

std::string TJMXXCodeDict::GetTreatyItemCodeByKind(std::string_view kind) {
    const TTreatyRow* row = RowOfKind(kind);
    return row ? row->ItemCode : "";
}

std::string TJMXXCodeDict::GetTreatyItemCodeByKind2(std::string_view kind) {
    return GetTreatyItemCodeByKind(kind);
}

std::string TJMXXCodeDict::GetTreatyItemNameByKind(std::string_view kind) {
    const TTreatyRow* row = RowOfKind(kind);
    return row ? row->ItemName : "";
}

std::string TJMXXCodeDict::GetTreatyItemNameByKind2(std::string_view kind) {
    return GetTreatyItemNameByKind(kind);
}

std::string TJMXXCodeDict::GetTreatyNatureCode(std::string_view kind, std::string_view treatyItem) {
    const TTreatyRow* row = RowOfKindAndItem(kind, treatyItem);
    return row ? row->NatureCode : "";
}

std::string TJMXXCodeDict::GetTreatyNatureCode2(std::string_view kind,
                                                std::string_view treatyItem) {
    return GetTreatyNatureCode(kind, treatyItem);
}

std::string TJMXXCodeDict::GetTreatyName(std::string_view kind, std::string_view treatyItem) {
    return RowOfKindAndItem(kind, treatyItem) ? TreatyName : "";
}

std::string TJMXXCodeDict::GetTreatyName2(std::string_view kind, std::string_view treatyItem) {
    return GetTreatyName(kind, treatyItem);
}

std::string TJMXXCodeDict::GetTreatyItemNameByKindAndCode(std::string_view kind,
                                                          std::string_view treatyItem) {
    const TTreatyRow* row = RowOfKindAndItem(kind, treatyItem);
    return row ? row->ItemName : "";
}

std::string TJMXXCodeDict::GetTreatyItemCodeByKindAndName(std::string_view kind,
                                                          std::string_view treatyItemName) {
    const TTreatyRow* row = RowOfKind(kind);
    // Names compare exactly, and only with the row of the given kind, so the interest name under
    // the dividend kind gives an empty text.
    return row && treatyItemName == row->ItemName ? row->ItemCode : "";
}

std::string TJMXXCodeDict::GetTreatyNameByNature(std::string_view kind, std::string_view treatyItem,
                                                 std::string_view natureCode) {
    const TTreatyRow* row = RowOfKindAndItem(kind, treatyItem);
    // Kind, item and nature must all come from one row: "10", "SXA031900436" and "0005135401" give
    // the treaty name, while "0005135501" in the last place gives an empty text.
    return row && natureCode == row->NatureCode ? TreatyName : "";
}

std::string TJMXXCodeDict::GetTreatyNatureCodeByName(std::string_view kind,
                                                     std::string_view treatyItem,
                                                     std::string_view treatyName) {
    const TTreatyRow* row = RowOfKindAndItem(kind, treatyItem);
    return row && treatyName == TreatyName ? row->NatureCode : "";
}

}  // namespace codedict
