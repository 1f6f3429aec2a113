/*
 * Fills two dictionaries from JSON rule sets and answers lookups on them. The system parameters go
 * into the shared table plus two lists of their own that run parallel to it, so a position found
 * by code also finds the content. The reduction items bypass the table: each becomes a record in
 * FItems that holds its natures as line texts, and queries scan those records in load order. A
 * load has to run before lookups find anything. The registration object at the end ties both
 * classes to their dictionary kinds.
 */
#include "codedict/f_XTCSCodeDict.h"

#include <exception>
#include <string>

#include <nlohmann/json.hpp>

#include "codedict/f_BaseCodeDict.h"
#include "codedict/f_CodeDictRegistry.h"
#include "codedict/f_RuleParsers.h"
#include "framework/f_Debug.h"
#include "framework/f_ServiceFramework.h"
#include "rtl/Format.h"
#include "rtl/StringList.h"
#include "rtl/Text.h"

namespace codedict {

// --- system parameters

TXTCSCodeDict::TXTCSCodeDict() : TNoExtCodeDict("系统参数字典", "xtcsGz", "dm", "mc") {}

// The base clears the table only, so both extra lists must be emptied here too; otherwise the next
// load would append behind old rows and positions would no longer match.
void TXTCSCodeDict::Clear() {
    TNoExtCodeDict::Clear();
    FYWLXDM.Clear();
    FNR.Clear();
}

int32_t TXTCSCodeDict::DoUpdateDict(int32_t) {
    return framework::RunGuarded(ErrorInfo(), "TXTCSCodeDict.DoUpdateDict",
                                 [&] { return PraseGzxx("gzLb"); });
}

int32_t TXTCSCodeDict::PraseGzxx(std::string_view key) {
    return framework::RunGuarded(ErrorInfo(), "TXTCSCodeDict.PraseGzxx", [&] {
        // Clearing comes before the read, so a failed refresh leaves this dictionary empty instead
        // of keeping the former parameters.
        Clear();
        LogDictUpdate(FDictName, FLxID);
        nlohmann::json rules;
        if (!ReadRuleJson(FLxID, rules)) {
            LogNotIssued();
            return -1;
        }
        const auto rows = rules.is_object() ? rules.find(key) : rules.end();
        if (rows == rules.end() || !rows->is_array()) return -1;
        for (const auto& row : *rows) {
            // No row is skipped, and each one goes to the table and to both lists in the same
            // pass. GetNRByCode depends on this, as it uses a table position as an index into FNR.
            FTable.Add(JsonText(row, FCodeKey), JsonText(row, FNameKey), "");
            FYWLXDM.Add(JsonText(row, "ywlxdm"));
            FNR.Add(JsonText(row, "nr"));
        }
        return 0;
    });
}

std::string TXTCSCodeDict::GetNRByCode(std::string_view code) {
    return framework::RunGuardedAs<std::string>(ErrorInfo(), "TXTCSCodeDict.GetNRByCode", {},
                                                [&] { return FNR.Item(IndexOfCode(code)); });
}

// --- reduction items

namespace {

constexpr const char* LineBreak = "\r\n";

// The income item an item is filed under: the first two characters followed by "00".
std::string IncomeItemKey(std::string_view sdxm) { return std::string(sdxm.substr(0, 2)) + "00"; }

// The line of `values` at the position of `text` among the lines of `keys` (letter case
// ignored, first match); empty when absent.
std::string PairedLine(const std::string& keys, const std::string& values, std::string_view text) {
    rtl::TStringList keyLines;
    keyLines.SetText(keys);
    rtl::TStringList valueLines;
    valueLines.SetText(values);
    const int i = keyLines.IndexOf(text);
    return i >= 0 && i < valueLines.Count() ? valueLines[i] : std::string();
}

}  // namespace

TJMXXYHCodeDict::TJMXXYHCodeDict() : TBaseCodeDict("减免信息优惠类型", "jmxxyhGz") {}

int32_t TJMXXYHCodeDict::DoUpdateDict(int32_t) {
    static constexpr const char* Name = "TJMXXYHCodeDict.DoUpdateDict";
    framework::TDebugScope scope(Name);
    auto fail = [&](std::string_view text) {
        framework::ReportGuardedError(ErrorInfo(), Name, text);
        return -1;
    };
    try {
        nlohmann::json rules;
        if (!ReadRuleJson(FLxID, rules)) return fail("字典未下发！");
        // Only a successful read reaches this point; clearing any earlier would lose the previous
        // items when the rule set cannot be read.
        FItems.clear();
        const auto rows = rules.is_object() ? rules.find("jmxxLb") : rules.end();
        if (rows == rules.end() || !rows->is_array())
            return fail("规则中没有减免事项列表[jmxxLb]！");

        for (const auto& row : *rows) {
            TJMXXYHItem item;
            item.Code = JsonText(row, "jmsxdm");
            item.Name = JsonText(row, "jmsxmc");
            item.Kind = JsonText(row, "jmlx") == "1" ? "0" : "1";
            item.Sdxm = JsonText(row, "sdxmdm");
            const auto natures = row.find("jmxzLb");
            // A row without a nature array ends the whole load with -1, and the items pushed so
            // far stay. An empty array passes this check, but the item is then dropped below
            // because it has no natures.
            if (natures == row.end() || !natures->is_array()) {
                return fail(rtl::Format("减免事项[%s]没有减免性质列表[jmxzLb]！", {item.Code}));
            }
            for (const auto& nature : *natures) {
                // The line break is added even to an empty code or name, so line n of the codes
                // and line n of the names describe the same nature, as PairedLine requires. It
                // also means that a nature text is empty only when no nature was added to it.
                const std::string code = JsonText(nature, "jmxzdm") + LineBreak;
                const std::string name = JsonText(nature, "jmxzmc") + LineBreak;
                item.XzCodes += code;
                item.XzNames += name;
                const std::string valid = JsonText(nature, "yxbz");
                if (valid.empty() || valid == "Y") {
                    item.YxXzCodes += code;
                    item.YxXzNames += name;
                }
            }
            // The item is moved from here, so it must not be read afterwards; the loop declares a
            // new one for each row.
            if (!item.Code.empty() && !item.XzCodes.empty()) FItems.push_back(std::move(item));
        }
        return 0;
    } catch (const std::exception& e) {
        return fail(e.what());
    }
}

// Codes and names are listed through the same filter and differ only in the member pointer, so
// line n of GetJMSXDMList and line n of GetJMSXMCList belong to the same item.
std::string TJMXXYHCodeDict::ListItems(int32_t kind, std::string_view sdxm,
                                       std::string TJMXXYHItem::*field) {
    const std::string kindText = std::to_string(kind);
    const std::string key = IncomeItemKey(sdxm);
    std::string list;
    for (const auto& item : FItems) {
        if (item.Kind != kindText || item.YxXzCodes.empty()) continue;
        if (!sdxm.empty() && item.Sdxm != key) continue;
        list += item.*field;
        list += LineBreak;
    }
    return list;
}

// Unlike ListItems, this applies the income item even when sdxm is empty, looking for "00" in that
// case, and it also finds items that have no valid nature.
const TJMXXYHItem* TJMXXYHCodeDict::FindItem(int32_t kind, std::string_view sdxm,
                                             std::string_view jmsxdm) {
    const std::string kindText = std::to_string(kind);
    const std::string key = IncomeItemKey(sdxm);
    for (const auto& item : FItems) {
        if (rtl::SameText(item.Kind, kindText) && rtl::SameText(item.Sdxm, key) &&
            rtl::SameText(item.Code, jmsxdm)) {
            return &item;
        }
    }
    return nullptr;
}

std::string TJMXXYHCodeDict::GetJMSXDMList(int32_t kind, std::string_view sdxm) {
    return ListItems(kind, sdxm, &TJMXXYHItem::Code);
}

std::string TJMXXYHCodeDict::GetJMSXMCList(int32_t kind, std::string_view sdxm) {
    return ListItems(kind, sdxm, &TJMXXYHItem::Name);
}

std::string TJMXXYHCodeDict::GetYXJMXZDM(int32_t kind, std::string_view sdxm,
                                         std::string_view jmsxdm) {
    const auto* item = FindItem(kind, sdxm, jmsxdm);
    return item ? item->YxXzCodes : std::string();
}

std::string TJMXXYHCodeDict::GetYXJMXZMC(int32_t kind, std::string_view sdxm,
                                         std::string_view jmsxdm) {
    const auto* item = FindItem(kind, sdxm, jmsxdm);
    return item ? item->YxXzNames : std::string();
}

std::string TJMXXYHCodeDict::GetJMXZDM(int32_t kind, std::string_view sdxm,
                                       std::string_view jmsxdm) {
    const auto* item = FindItem(kind, sdxm, jmsxdm);
    return item ? item->XzCodes : std::string();
}

std::string TJMXXYHCodeDict::GetJMXZMC(int32_t kind, std::string_view sdxm,
                                       std::string_view jmsxdm) {
    const auto* item = FindItem(kind, sdxm, jmsxdm);
    return item ? item->XzNames : std::string();
}

// Searches by code alone, across both kinds and all income items, and the first match wins. Items
// without valid natures are included, so their names can still be shown.
std::string TJMXXYHCodeDict::GetJMSXMCByDM(std::string_view jmsxdm) {
    for (const auto& item : FItems) {
        if (rtl::SameText(item.Code, jmsxdm)) return item.Name;
    }
    return {};
}

// The reverse search passes over items without valid natures, so a name shared by several items
// gives the code of the first one that can still be chosen.
std::string TJMXXYHCodeDict::GetJMSXDMByMC(std::string_view jmsxmc) {
    for (const auto& item : FItems) {
        if (!item.YxXzCodes.empty() && rtl::SameText(item.Name, jmsxmc)) return item.Code;
    }
    return {};
}

// Searches all natures, valid or not, whereas GetYXJMXZDMByMC below pairs only the valid ones. A
// code that is no longer valid therefore still gives its name, but its name gives no code.
std::string TJMXXYHCodeDict::GetJMXZMCByDM(int32_t kind, std::string_view sdxm,
                                           std::string_view jmsxdm, std::string_view jmxzdm) {
    const auto* item = FindItem(kind, sdxm, jmsxdm);
    if (!item || item->XzCodes.empty()) return {};
    return PairedLine(item->XzCodes, item->XzNames, jmxzdm);
}

std::string TJMXXYHCodeDict::GetYXJMXZDMByMC(int32_t kind, std::string_view sdxm,
                                             std::string_view jmsxdm, std::string_view jmxzmc) {
    const auto* item = FindItem(kind, sdxm, jmsxdm);
    if (!item || item->YxXzNames.empty()) return {};
    return PairedLine(item->YxXzNames, item->YxXzCodes, jmxzmc);
}

namespace {

void XTCSCodeDictInit() {
    RegisterCodeDictClass<TCodeDictKind::XTCS, TXTCSCodeDict>(TCodeDictBuild::First);
    RegisterCodeDictClass<TCodeDictKind::JMXXYH, TJMXXYHCodeDict>(TCodeDictBuild::First);
}

// Must name the same kinds and the same build as XTCSCodeDictInit; a dictionary added there needs
// its counterpart here.
void XTCSCodeDictFinal() {
    UnRegisterCodeDictClass(TCodeDictKind::XTCS, TCodeDictBuild::First);
    UnRegisterCodeDictClass(TCodeDictKind::JMXXYH, TCodeDictBuild::First);
}

const framework::TUnitRegistration XTCSCodeDictRegistration(XTCSCodeDictInit, XTCSCodeDictFinal);

}  // namespace

}  // namespace codedict
