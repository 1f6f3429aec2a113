#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "codedict/api/f_CodeDictIntf.h"
#include "framework/BusinessObject.h"
#include "framework/f_CommonIntf.h"
#include "rtl/Interface.h"
#include "rtl/Text.h"

// The base classes of the dictionaries and the two rule sources of the agent's database: JSON
// rule sets in PZB_NEW (rows in an array, "gzLb" for most) and XML rule files in PZB ("Row"
// elements under "Record").
//
// A dictionary class derives from the base of its interface's parent, with its interface as the
// template argument:
//
//     class TZIYECodeDict_XML : public TBaseCodeDict<IZIYECodeDict> {
//     public:
//         TZIYECodeDict_XML() : TBaseCodeDict("职业", "1014", "Zydm", "Zymc") {}
//         ...
//     };
//
// and overrides DoUpdateDict when it does not load through the base loader. No operation raises.
namespace codedict {

inline constexpr int32_t ErrorCodeRuleMissing = 2000005;
inline constexpr int32_t ErrorCodeRuleInvalid = 2000006;
// Formats with the dictionary name.
inline constexpr const char* RuleMissingText = "编码字典[%s]配置文件不存在！";
inline constexpr const char* RuleInvalidText =
    "编码字典[%s]配置文件解析出错，请检查您的配置信息是否正确！";

// --- rule sources (main connection and current agent of IGlobalVars)

// The ID of the current withholding agent.
// Throws rtl::Exception when global state cannot be reached.
int32_t CurrentKjywrID();

// The JSON rule set of the type for the agent: the agent's own row; empty when the agent has rows
// but none of this type (not issued to it); when the agent has no row at all, the most recently
// saved one of the type of any agent. Failures are logged and give an empty text.
std::string GetConfigJOSN(std::string_view typeID, int32_t kjywrID);

// The XML rule file of the type: the agent's latest one, else the latest of any agent; empty when
// there is none or the table cannot be read (logged).
// Throws rtl::Exception when there is no main connection.
std::string GetConfigXml(std::string_view typeID, int32_t kjywrID);

// The parsed forms of the rule sources (JSON sets, XML files) are in f_RuleParsers.h, which only
// the units that read them include.

// --- lists

// A list of texts with a hashed index: lookups ignore ASCII letter case and find the last
// occurrence of a text that occurs more than once.
class TCodeList {
public:
    void Clear();
    void Add(std::string text);
    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    // The item at the index, empty outside the list.
    const std::string& Item(int32_t index) const;
    const std::vector<std::string>& Items() const { return FItems; }
    // -1 when absent.
    int32_t IndexOf(std::string_view text) const;
    // Every item followed by CR LF.
    std::string Text() const;

private:
    std::vector<std::string> FItems;
    std::unordered_map<std::string, int32_t, rtl::TextHashNoCase, rtl::TextEqualNoCase> FIndex;
};

// Older names of entries with their codes (the first value counts), consulted by the lookups by
// name after the entries. Names ignore ASCII letter case; adding a name again replaces its values.
class TCodeAliasList {
public:
    void AddValues(std::string_view name, std::vector<std::string> values);
    // -1 when the name is not listed.
    int32_t FindValueName(std::string_view name) const;
    // The value at the index of the name's values, empty when there is none.
    std::string GetValue(std::string_view name, int32_t index) const;
    void Clear() { FValues.clear(); }

private:
    std::unordered_map<std::string, std::pair<int32_t, std::vector<std::string>>,
                       rtl::TextHashNoCase, rtl::TextEqualNoCase>
        FValues;
};

// The three parallel lists of a dictionary (entry i is code i, name i, ext i), its alias list,
// and the lookups of IBaseCodeDict.
class TCodeTable {
public:
    // Empties the three lists; the alias list stays.
    void Clear();
    void Add(std::string code, std::string name, std::string ext);
    int32_t Count() const { return FCodes.Count(); }

    const TCodeList& Codes() const { return FCodes; }
    const TCodeList& Names() const { return FNames; }
    const TCodeList& Exts() const { return FExts; }
    TCodeAliasList& Aliases() { return FAliases; }

    std::string CodeByName(std::string_view name) const;
    std::string NameByCode(std::string_view code) const;
    std::string ExtByCode(std::string_view code) const;
    // By name, else by ext, else by alias; false when none has the text.
    bool FindCodeByNameDef(std::string_view text, std::string& code) const;
    std::string CodeByNameOrExt(std::string_view text) const;

private:
    // The alias list's first code for the name; false when the name is not listed.
    bool FindAlias(std::string_view name, std::string& code) const;

    TCodeList FCodes;
    TCodeList FNames;
    TCodeList FExts;
    TCodeAliasList FAliases;
};

// The column keys of a table-filling loader: attribute (XML) or member (JSON) names. An empty
// ext key makes the ext repeat the name.
struct TCodeKeys {
    std::string_view Code;
    std::string_view Name;
    std::string_view Ext;
};

// The base XML loader after Clear: the rows of the type's rule file into the table, each
// attribute trimmed. A row that cannot be read (missing attribute) ends the walk with 1000001 and
// `guardName` in the error info, keeping the rows before it: still 0. -1 as LoadRuleXml.
int32_t LoadXmlTable(std::string_view dictName, std::string_view typeID, const TCodeKeys& keys,
                     std::string_view guardName, framework::IErrorInfo* err, TCodeTable& table);

// The validity filter of a JSON loader: only elements whose `Key` member, trimmed and upper-cased,
// equals `Value` are taken, trimmed, and also added to the valid lists.
struct TValidFilter {
    std::string_view Key;
    std::string_view Value;
    TCodeList* ValidCodes = nullptr;
    TCodeList* ValidNames = nullptr;
};

// The base JSON loader after Clear: the elements of the array `arrayKey` of the type's rule set
// into the table, untrimmed (or filtered as `valid` says). -1 when there is no rule set (logged
// "字典未下发！") or no such array; 0 otherwise, an empty array too.
// Throws rtl::Exception on other failures.
int32_t LoadJsonTable(std::string_view typeID, std::string_view arrayKey, const TCodeKeys& keys,
                      const TValidFilter* valid, TCodeTable& table);

// Logs "更新编码字典[name] 类型ID[type]".
void LogDictUpdate(std::string_view dictName, std::string_view typeID);
// Logs "字典未下发！": a rule set the tax authority has not issued to the company. A new company
// before its first download and a kind not issued to it are normal states, so a trace line.
void LogNotIssued();

// --- base classes

// Identity, error info and UpdateDict of every dictionary on ICodeDict. UpdateDict runs
// DoUpdateDict inside the guard "TCodeDict.UpdateDict" (exceptions: 1000001, result -1).
template <class I>
class TCodeDict : public framework::TBusinessObjectImpl<I> {
    static_assert(std::is_base_of_v<ICodeDict, I>, "TCodeDict implements an ICodeDict");

public:
    std::string GetDictName() override { return FDictName; }
    std::string GetLxID() override { return FLxID; }
    rtl::Ref<framework::IErrorInfo> GetErrorInfo() override { return FErrorInfo; }
    int32_t UpdateDict(int32_t flag) override {
        return framework::RunGuarded(FErrorInfo.Get(), "TCodeDict.UpdateDict",
                                     [&] { return DoUpdateDict(flag) == 0 ? 0 : -1; });
    }
    // Resets the error info; subclasses also empty their lists.
    void Clear() override { FErrorInfo->Clear(); }

protected:
    explicit TCodeDict(std::string dictName = {}, std::string lxID = {})
        : FDictName(std::move(dictName)),
          FLxID(std::move(lxID)),
          FErrorInfo(framework::CreateErrorInfo()) {}

    // Loads the dictionary: 0, or -1 with the reason in the error info.
    virtual int32_t DoUpdateDict(int32_t flag) = 0;

    framework::IErrorInfo* ErrorInfo() const { return FErrorInfo.Get(); }

    std::string FDictName;
    std::string FLxID;

private:
    rtl::Ref<framework::IErrorInfo> FErrorInfo;
};

// The three-column table with the lookups of IBaseCodeDict; loads the XML rule file of its type
// from PZB, and offers PraseGzxx for the JSON rule sets of PZB_NEW.
template <class I = IBaseCodeDict>
class TBaseCodeDict : public TCodeDict<I> {
    static_assert(std::is_base_of_v<IBaseCodeDict, I>, "TBaseCodeDict implements IBaseCodeDict");

public:
    TBaseCodeDict() = default;
    TBaseCodeDict(std::string dictName, std::string lxID, std::string codeKey = {},
                  std::string nameKey = {}, std::string extKey = {})
        : TCodeDict<I>(std::move(dictName), std::move(lxID)),
          FCodeKey(std::move(codeKey)),
          FNameKey(std::move(nameKey)),
          FExtKey(std::move(extKey)) {}

    void Clear() override {
        TCodeDict<I>::Clear();
        FTable.Clear();
    }
    std::string GetCodeByName(std::string_view name) override { return FTable.CodeByName(name); }
    std::string GetNameByCode(std::string_view code) override { return FTable.NameByCode(code); }
    std::string GetCodeByNameDef(std::string_view text) override {
        std::string code;
        return FTable.FindCodeByNameDef(text, code) ? code : GetDefaultCode();
    }
    std::string GetExtByCode(std::string_view code) override { return FTable.ExtByCode(code); }
    std::string GetCodeByNameOrExt(std::string_view text) override {
        return FTable.CodeByNameOrExt(text);
    }
    std::string GetCodesText() override { return FTable.Codes().Text(); }
    std::string GetNamesText() override { return FTable.Names().Text(); }
    std::string GetExtsText() override { return FTable.Exts().Text(); }
    int32_t IndexOfCode(std::string_view code) override { return FTable.Codes().IndexOf(code); }
    int32_t IndexOfName(std::string_view name) override { return FTable.Names().IndexOf(name); }
    int32_t IndexOfExt(std::string_view ext) override { return FTable.Exts().IndexOf(ext); }

protected:
    // The XML rule file of the type (LoadXmlTable).
    int32_t DoUpdateDict(int32_t) override {
        return framework::RunGuarded(this->ErrorInfo(), "TBaseCodeDict.DoUpdateDict", [&] {
            this->Clear();
            LogDictUpdate(this->FDictName, this->FLxID);
            return LoadXmlTable(this->FDictName, this->FLxID, Keys(), "TBaseCodeDict.DoUpdateDict",
                                this->ErrorInfo(), FTable);
        });
    }
    // What GetCodeByNameDef answers when nothing has the text.
    virtual std::string GetDefaultCode() { return {}; }
    // Clears and fills the table from the array `key` of the JSON rule set of the type
    // (LoadJsonTable): 0, or -1.
    virtual int32_t PraseGzxx(std::string_view key) {
        return framework::RunGuarded(this->ErrorInfo(), "TBaseCodeDict.PraseGzxx", [&] {
            this->Clear();
            LogDictUpdate(this->FDictName, this->FLxID);
            return LoadJsonTable(this->FLxID, key, Keys(), nullptr, FTable);
        });
    }

    TCodeKeys Keys() const { return {FCodeKey, FNameKey, FExtKey}; }

    std::string FCodeKey;
    std::string FNameKey;
    std::string FExtKey;
    TCodeTable FTable;
};

// Rule sets whose elements carry a validity flag: only valid elements are taken ("xybz" = "Y"),
// and their codes and names are also kept as the valid lists. Loads the array "gzLb"; code key
// "dm" and name key "mc" unless the subclass sets others.
template <class I = IBaseCodeDictEx>
class TBaseCodeDictEx : public TBaseCodeDict<I> {
    static_assert(std::is_base_of_v<IBaseCodeDictEx, I>,
                  "TBaseCodeDictEx implements IBaseCodeDictEx");

public:
    explicit TBaseCodeDictEx(std::string dictName = {}, std::string lxID = {})
        : TBaseCodeDict<I>(std::move(dictName), std::move(lxID), "dm", "mc") {}

    void Clear() override {
        TBaseCodeDict<I>::Clear();
        FValidCodes.Clear();
        FValidNames.Clear();
    }
    std::string GetValidCodesText() override { return FValidCodes.Text(); }
    std::string GetValidNamesText() override { return FValidNames.Text(); }
    int32_t IndexOfValidCode(std::string_view code) override { return FValidCodes.IndexOf(code); }
    int32_t IndexOfValidName(std::string_view name) override { return FValidNames.IndexOf(name); }

protected:
    int32_t DoUpdateDict(int32_t) override {
        return framework::RunGuarded(this->ErrorInfo(), "TBaseCodeDictEx.DoUpdateDict",
                                     [&] { return PraseGzxx(FArrayKey) == -1 ? -1 : 0; });
    }
    int32_t PraseGzxx(std::string_view key) override {
        return framework::RunGuarded(this->ErrorInfo(), "TBaseCodeDictEx.PraseGzxx", [&] {
            this->Clear();
            LogDictUpdate(this->FDictName, this->FLxID);
            const TValidFilter valid{FValidKey, FValidValue, &FValidCodes, &FValidNames};
            return LoadJsonTable(this->FLxID, key, this->Keys(), &valid, this->FTable);
        });
    }

    std::string FArrayKey = "gzLb";
    std::string FValidKey = "xybz";
    std::string FValidValue = "Y";
    TCodeList FValidCodes;
    TCodeList FValidNames;
};

}  // namespace codedict
