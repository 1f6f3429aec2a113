/*
 * Fetches dictionary rules as JSON or XML text from the main database, parses them into rows and
 * answers lookups between codes, names, exts and aliases. The loaders ask for the current agent's
 * rule text, and the fetch step decides whether rows of other agents may stand in. Parsed rows go
 * into a TCodeTable, whose parallel lists share one index per row. The loaders append and never
 * clear, so a caller that refills a table must call Clear first.
 */
#include "codedict/f_BaseCodeDict.h"

#include <exception>
#include <optional>
#include <string>

#include "codedict/f_RuleParsers.h"
#include "framework/config/f_KjywrInfoIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_Debug.h"
#include "framework/f_GlobalVarsGetters.h"
#include "framework/f_VarConstIntf.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/JsonDepth.h"
#include "rtl/NoDestructor.h"

namespace codedict {

namespace {

// Empty: it holds nothing that an unload could leak.
const rtl::NoDestructor<const std::string> EmptyText;

// A dictionary cannot load without the main connection.
constexpr const char* NoMainDBText = "数据库连接不存在！";

// Opens the statement with the type ID (":LXID") and, when given, the agent (":KJYWRID") bound;
// false when the database refuses.
bool OpenRuleQuery(dbgate::IDBQuery& query, const char* sql, std::optional<std::string_view> typeID,
                   std::optional<int32_t> kjywrID) {
    // The callers run several statements on one query object, so parameters of the previous one
    // are dropped before the new SQL is set.
    query.ClearParams();
    query.SetSQL(sql);
    if (typeID) query.SetParam("LXID", *typeID);
    if (kjywrID) query.SetParam("KJYWRID", *kjywrID);
    return query.Open();
}

// Needs a current record, so callers test Eof() first.
std::string FirstField(dbgate::IDBQuery& query) { return query.GetRecord()->Field(0)->AsString(); }

void LogAgentQueryFailed(int32_t kjywrID, std::string_view typeID) {
    framework::DebugLogError(
        rtl::Format("查询企业[%d]的[%s]类型信息出错，请检查！", {kjywrID, typeID}));
}

void LogTypeQueryFailed(std::string_view typeID) {
    framework::DebugLogError(rtl::Format("查询[%s]类型信息出错，请检查！", {typeID}));
}

void LogRuleAbsent(int32_t kjywrID, std::string_view typeID) {
    framework::DebugLogError(
        rtl::Format("企业[%d]的[%s]类型信息不存在，请检查！", {kjywrID, typeID}));
}

}  // namespace

// --- rule sources

int32_t CurrentKjywrID() { return framework::GetGlobalVars()->GetKjywrInfo()->GetKJYWRID(); }

// Looks in up to three steps: the agent's own row, then whether the agent has any row at all, then
// the row with the greatest GXSJ among all agents. An empty result can mean a refused query, a
// type not issued or no rule anywhere; only the not-issued case goes unlogged.
std::string GetConfigJOSN(std::string_view typeID, int32_t kjywrID) {
    return framework::RunGuardedAs<std::string>(nullptr, "TCodeDict.GetConfigJOSN", {}, [&] {
        auto query = framework::GlobalVarsMainDB(NoMainDBText)->NewQuery();
        if (!OpenRuleQuery(*query, "SELECT GZXX FROM PZB_NEW WHERE LXID=:LXID AND Kjywrid=:KJYWRID",
                           typeID, kjywrID)) {
            LogAgentQueryFailed(kjywrID, typeID);
            return std::string();
        }
        if (!query->Eof()) return FirstField(*query);

        // A type that the agent's download did not contain was not issued to it.
        if (!OpenRuleQuery(*query, "SELECT 1 FROM PZB_NEW WHERE Kjywrid=:KJYWRID LIMIT 1",
                           std::nullopt, kjywrID)) {
            LogAgentQueryFailed(kjywrID, typeID);
            return std::string();
        }
        // The agent has rows, just none of this type, so the fallback to other agents' rows must
        // not run.
        if (!query->Eof()) return std::string();

        // Reached only for an agent without a single row in PZB_NEW. If several rows share the
        // greatest GXSJ, the first one returned is used.
        if (!OpenRuleQuery(*query,
                           "SELECT GZXX FROM PZB_NEW WHERE LXID=:LXID AND GXSJ IN "
                           "(SELECT MAX(GXSJ) FROM PZB_NEW WHERE LXID=:LXID)",
                           typeID, std::nullopt)) {
            LogTypeQueryFailed(typeID);
            return std::string();
        }
        if (query->Eof()) {
            LogRuleAbsent(kjywrID, typeID);
            return std::string();
        }
        return FirstField(*query);
    });
}

// Unlike the JSON lookup, this falls back to other agents' rows whenever the agent lacks this
// type, even if it has rows of other types. It also runs without the guard, so an exception
// reaches the caller.
std::string GetConfigXml(std::string_view typeID, int32_t kjywrID) {
    auto query = framework::GlobalVarsMainDB(NoMainDBText)->NewQuery();
    if (!OpenRuleQuery(*query,
                       "SELECT Xmlwj FROM pzb WHERE LxID=:LXID AND Kjywrid=:KJYWRID AND Gxsj IN "
                       "(SELECT MAX(Gxsj) FROM pzb WHERE LxID=:LXID AND Kjywrid=:KJYWRID)",
                       typeID, kjywrID)) {
        LogAgentQueryFailed(kjywrID, typeID);
        return {};
    }
    if (!query->Eof()) return FirstField(*query);

    if (!OpenRuleQuery(*query,
                       "SELECT Xmlwj FROM pzb WHERE LxID=:LXID AND Gxsj IN "
                       "(SELECT MAX(Gxsj) FROM pzb WHERE LxID=:LXID)",
                       typeID, std::nullopt)) {
        LogTypeQueryFailed(typeID);
        return {};
    }
    if (query->Eof()) {
        LogRuleAbsent(kjywrID, typeID);
        return {};
    }
    return FirstField(*query);
}

// True means only that the text parsed. The root may still be an array or a plain value, so
// callers check its type before looking up keys.
bool ReadRuleJson(std::string_view typeID, nlohmann::json& out) {
    const std::string text = rtl::Trim(GetConfigJOSN(typeID, CurrentKjywrID()));
    out = rtl::ParseOutsideJson<nlohmann::json>(text);
    return !out.is_discarded();
}

// Gives strings without quotes and other values as their JSON text: "5" stays 5, the number 5
// gives 5, true gives true. A missing key, a null and a row that is not an object all give an
// empty string.
std::string JsonText(const nlohmann::json& element, std::string_view key) {
    if (!element.is_object()) return {};
    auto it = element.find(key);
    if (it == element.end() || it->is_null()) return {};
    if (it->is_string()) return it->get<std::string>();
    return it->dump();
}

// Returns 0 when at least one Row was found, otherwise -1 with the reason in err, which may be
// null. Record and FirstRow are handles into out.Doc, so they are usable only while out lives and
// its document is not reloaded.
int32_t LoadRuleXml(std::string_view dictName, std::string_view typeID, framework::IErrorInfo* err,
                    TRuleXml& out) {
    const std::string text = rtl::Trim(GetConfigXml(typeID, CurrentKjywrID()));
    if (text.empty()) {
        if (err) err->SetErrorFmt(ErrorCodeRuleMissing, RuleMissingText, {dictName});
        return -1;
    }
    // The default options read no DTD and expand no entity beyond the five predefined ones.
    const auto parsed =
        out.Doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
    // After a parse error pugixml may keep a partial tree, so the handles are set to null instead
    // of pointing into it.
    out.Record = parsed ? out.Doc.document_element().child("Record") : pugi::xml_node();
    out.FirstRow = out.Record ? out.Record.child("Row") : pugi::xml_node();
    if (!out.FirstRow) {
        if (err) err->SetErrorFmt(ErrorCodeRuleInvalid, RuleInvalidText, {dictName});
        return -1;
    }
    return 0;
}

// Skips text and other non-element nodes between rows. The element name is not checked, so any
// sibling element counts as the next row; a null node ends the walk.
pugi::xml_node NextElement(pugi::xml_node node) {
    for (node = node.next_sibling(); node; node = node.next_sibling()) {
        if (node.type() == pugi::node_element) return node;
    }
    return {};
}

// A missing attribute throws, while one that is present but blank gives an empty string.
std::string RuleAttr(pugi::xml_node row, std::string_view name) {
    // pugixml needs a null-terminated name, which a string_view does not promise.
    const std::string key(name);
    auto attr = row.attribute(key.c_str());
    if (!attr) {
        throw rtl::Exception(rtl::Format("节点[%s]缺少属性[%s]", {row.name(), name}));
    }
    return rtl::Trim(attr.value());
}

// --- lists

void TCodeList::Clear() {
    FItems.clear();
    FIndex.clear();
}

// Duplicates stay in the list: after adding A, B, A there are three items and IndexOf("A") gives
// 2.
void TCodeList::Add(std::string text) {
    // The later occurrence of a text replaces the earlier one in the index.
    FIndex.insert_or_assign(text, Count());
    // The text may be moved only now, after the index has made its own copy and taken the position
    // from the count before this append.
    FItems.push_back(std::move(text));
}

// Any index out of range, including the -1 of a failed IndexOf, gives the shared empty string, so
// lookups can pass a search result straight in.
const std::string& TCodeList::Item(int32_t index) const {
    return index >= 0 && index < Count() ? FItems[index] : *EmptyText;
}

int32_t TCodeList::IndexOf(std::string_view text) const {
    auto it = FIndex.find(text);
    return it == FIndex.end() ? -1 : it->second;
}

// Each item ends with a line break, the last one too: A and B give "A\r\nB\r\n".
std::string TCodeList::Text() const {
    std::string text;
    for (const auto& item : FItems) {
        text += item;
        text += "\r\n";
    }
    return text;
}

// A known name gets its values replaced but keeps its index. A new name takes the number of names
// already stored, so the first gets 0.
void TCodeAliasList::AddValues(std::string_view name, std::vector<std::string> values) {
    auto it = FValues.find(name);
    if (it != FValues.end()) {
        it->second.second = std::move(values);
        return;
    }
    const auto index = static_cast<int32_t>(FValues.size());
    FValues.emplace(std::string(name), std::make_pair(index, std::move(values)));
}

int32_t TCodeAliasList::FindValueName(std::string_view name) const {
    auto it = FValues.find(name);
    return it == FValues.end() ? -1 : it->second.first;
}

// An unknown name, a bad index and a stored empty value look the same here; use FindValueName to
// tell whether the name exists.
std::string TCodeAliasList::GetValue(std::string_view name, int32_t index) const {
    auto it = FValues.find(name);
    if (it == FValues.end()) return {};
    const auto& values = it->second.second;
    return index >= 0 && index < static_cast<int32_t>(values.size()) ? values[index]
                                                                     : std::string();
}

// Empties the rows only; FAliases is left as it is.
void TCodeTable::Clear() {
    FCodes.Clear();
    FNames.Clear();
    FExts.Clear();
}

// Adds to all three lists at once, which keeps equal indexes on the same row. The lookups depend
// on this.
void TCodeTable::Add(std::string code, std::string name, std::string ext) {
    FCodes.Add(std::move(code));
    FNames.Add(std::move(name));
    FExts.Add(std::move(ext));
}

// The first value of an alias is its code. An alias without values still returns true, with an
// empty code; an unknown one returns false and leaves code untouched.
bool TCodeTable::FindAlias(std::string_view name, std::string& code) const {
    if (FAliases.FindValueName(name) < 0) return false;
    code = FAliases.GetValue(name, 0);
    return true;
}

// Names win over aliases, and a name held by several rows gives the code of the last one. Unknown
// names give an empty string.
std::string TCodeTable::CodeByName(std::string_view name) const {
    int32_t i = FNames.IndexOf(name);
    if (i >= 0) return FCodes.Item(i);
    std::string code;
    FindAlias(name, code);
    return code;
}

std::string TCodeTable::NameByCode(std::string_view code) const {
    return FNames.Item(FCodes.IndexOf(code));
}

std::string TCodeTable::ExtByCode(std::string_view code) const {
    return FExts.Item(FCodes.IndexOf(code));
}

// Tries names, then exts, then aliases. On false, code keeps its former value.
bool TCodeTable::FindCodeByNameDef(std::string_view text, std::string& code) const {
    int32_t i = FNames.IndexOf(text);
    if (i < 0) i = FExts.IndexOf(text);
    if (i >= 0) {
        code = FCodes.Item(i);
        return true;
    }
    return FindAlias(text, code);
}

// Text that matches neither a name nor an ext is taken as a code and its name is returned. With
// the row 01, Red, R, both "Red" and "R" give "01", while "01" gives "Red". Aliases are not
// consulted.
std::string TCodeTable::CodeByNameOrExt(std::string_view text) const {
    int32_t i = FNames.IndexOf(text);
    if (i < 0) i = FExts.IndexOf(text);
    if (i >= 0) return FCodes.Item(i);
    return NameByCode(text);
}

// --- loaders

void LogNotIssued() { framework::DebugWriteLog("字典未下发！"); }

void LogDictUpdate(std::string_view dictName, std::string_view typeID) {
    framework::DebugWriteLogFmt("更新编码字典[%s] 类型ID[%s]", {dictName, typeID});
}

// Returns -1 only when the rule text is missing or has no usable row. The local rules object must
// outlive the loop, because the row handles point into its document.
int32_t LoadXmlTable(std::string_view dictName, std::string_view typeID, const TCodeKeys& keys,
                     std::string_view guardName, framework::IErrorInfo* err, TCodeTable& table) {
    TRuleXml rules;
    if (LoadRuleXml(dictName, typeID, err, rules) != 0) return -1;
    try {
        for (auto row = rules.FirstRow; row; row = NextElement(row)) {
            // All attributes are read before Add, so a row that throws leaves nothing half-added
            // in the table.
            std::string code = RuleAttr(row, keys.Code);
            std::string name = RuleAttr(row, keys.Name);
            std::string ext = keys.Ext.empty() ? name : RuleAttr(row, keys.Ext);
            table.Add(std::move(code), std::move(name), std::move(ext));
        }
    } catch (const std::exception& e) {
        // The rows before the unreadable one stay: the load still counts as done.
        framework::ReportGuardedError(err, guardName, e.what());
    }
    return 0;
}

// With valid null, every row is loaded and its texts stay untrimmed; otherwise only matching rows
// are loaded, trimmed. An empty array still returns 0. A field missing from a row becomes an empty
// string and does not stop the load, unlike a missing XML attribute.
int32_t LoadJsonTable(std::string_view typeID, std::string_view arrayKey, const TCodeKeys& keys,
                      const TValidFilter* valid, TCodeTable& table) {
    nlohmann::json rules;
    if (!ReadRuleJson(typeID, rules)) {
        LogNotIssued();
        return -1;
    }
    if (!rules.is_object()) return -1;
    auto rows = rules.find(arrayKey);
    if (rows == rules.end() || !rows->is_array()) return -1;

    for (const auto& row : *rows) {
        // Only the row's side is trimmed and upper-cased, so " y " matches a Value of "Y", but a
        // Value of "y" would match nothing.
        if (valid && rtl::UpperCase(rtl::Trim(JsonText(row, valid->Key))) != valid->Value) continue;
        std::string code = JsonText(row, keys.Code);
        std::string name = JsonText(row, keys.Name);
        std::string ext = keys.Ext.empty() ? name : JsonText(row, keys.Ext);
        if (valid) {
            code = rtl::Trim(code);
            name = rtl::Trim(name);
            ext = rtl::Trim(ext);
            // The optional lists take copies here, before code and name are moved into the table.
            if (valid->ValidCodes) valid->ValidCodes->Add(code);
            if (valid->ValidNames) valid->ValidNames->Add(name);
        }
        table.Add(std::move(code), std::move(name), std::move(ext));
    }
    return 0;
}

}  // namespace codedict
