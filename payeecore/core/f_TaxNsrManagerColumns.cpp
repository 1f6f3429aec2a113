// The person columns of the manager: loading the column file, and the display texts of a
// person's fields in those columns with their way back to stored values.
#include <filesystem>
#include <functional>
#include <vector>

#include "codedict/api/f_CodeDictIntf.h"
#include "framework/config/f_SubAppInfoIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_CodeDictServiceIntf.h"
#include "framework/f_VarConstIntf.h"
#include "payeecore/core/f_TaxNsrManager.h"
#include "payeecore/core/f_NsrCommon.h"
#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/PluginOwned.h"
#include "rtl/Text.h"

namespace payeecore {

namespace {

// Only the set side uses this: a date going to storage is picked by column type, while on the get
// side the date properties are picked by name. Both constants are compared with what
// IColumnInfo::GetColumnType returns.
constexpr int32_t DateColumnType = 6;
constexpr int32_t YesNoColumnType = 11;

rtl::Ref<codedict::ICodeDictService> Dicts() { return framework::GetCodeDictService(); }

// --- the address groups: four levels of codes, each named by the names of the levels above

constexpr const char* AddressPrefixes[] = {"LXDZ_", "HJSZD_", "WJRLXDZ_", "NEWLXDZ_"};
// The position in this table is the level number that AddressFieldOf returns, that AddressCodes
// fills in and that the switches below use, so the order must run from the widest area to the
// narrowest.
constexpr const char* AddressLevels[] = {"SHENG", "SHI", "QX", "JD"};

// Level stays -1 when the property is not an address level. The switches below would take -1 for a
// street, so AddressText and AddressValue may be bound only to names that AddressFieldOf
// recognises, as all the address names in the rule lists are.
struct TAddressField {
    std::string Group;  // "LXDZ_"
    int Level = -1;     // 0 province ... 3 street
};

// Splits a property name into group and level. "WJRLXDZ_SHI" does not start with "LXDZ_" or
// "HJSZD_", matches "WJRLXDZ_", leaves "SHI" and gives {"WJRLXDZ_", 1}. The rest must equal a
// level name in full; otherwise the search goes on and ends with an empty field.
TAddressField AddressFieldOf(std::string_view propName) {
    for (const char* group : AddressPrefixes) {
        if (!rtl::StartsText(group, propName)) continue;
        const std::string_view level = propName.substr(std::string_view(group).size());
        for (int i = 0; i < 4; ++i) {
            if (rtl::SameText(level, AddressLevels[i])) return {group, i};
        }
    }
    return {};
}

// The person's codes of the group's levels.
std::vector<std::string> AddressCodes(INsrItem& person, const TAddressField& field) {
    // All four levels are read whatever level is wanted, so AddressName can index the list by any
    // level from 0 to 3.
    std::vector<std::string> codes;
    for (const char* level : AddressLevels)
        codes.push_back(person.GetPropTextByName(field.Group + level));
    return codes;
}

// The name of the code at `level`, looked up under the codes of the levels above.
std::string AddressName(codedict::IJZDZCodeDict& dict, const std::vector<std::string>& c,
                        int level) {
    // A code is looked up together with the codes above it, so `c` must hold at least level + 1
    // entries.
    switch (level) {
        case 0:
            return dict.GetProvinceNameByCode(c[0]);
        case 1:
            return dict.GetCityNameByCode(c[0], c[1]);
        case 2:
            return dict.GetDistrictNameByCode(c[0], c[1], c[2]);
        default:
            return dict.GetStreetNameByCode(c[0], c[1], c[2], c[3]);
    }
}

// The code of `name` at the field's level, under the names of the person's current codes above.
std::string AddressCodeOfName(INsrItem& person, const TAddressField& field, std::string_view name) {
    // The levels above come from the codes the person holds now. When several levels are set, the
    // upper ones must be stored first, or the name is looked up under the old province or city.
    auto dict = Required(Dicts()->GetJZDZCodeDict());
    const auto codes = AddressCodes(person, field);
    std::vector<std::string> names;
    // Only the levels above the field are turned into names: for a district (level 2) this gives
    // the province and city names, and `name` itself is the third argument of the lookup. A
    // province needs none.
    for (int level = 0; level < field.Level; ++level)
        names.push_back(AddressName(*dict, codes, level));
    switch (field.Level) {
        case 0:
            return dict->GetProvinceCodeByName(name);
        case 1:
            return dict->GetCityCodeByName(names[0], name);
        case 2:
            return dict->GetDistrictCodeByName(names[0], names[1], name);
        default:
            return dict->GetStreetCodeByName(names[0], names[1], names[2], name);
    }
}

// --- yes/no words of the yes/no columns

// Whether `text`, enclosed in "|" with its own "|" doubled, occurs in `words`.
bool InWordList(std::string_view text, std::string_view words) {
    // The bars make the match cover a whole word. Doubling the text's own bars keeps "T|Y" from
    // matching two neighbouring words: it becomes "|T||Y|", which is not in the list. An empty
    // text becomes "||" and is not found either.
    const std::string quoted = "|" + rtl::ReplaceAll(text, "|", "||") + "|";
    return words.find(quoted) != std::string_view::npos;
}

// --- the rules, tried in order: by property name, or (with no names) by column type

// Display text of the property text, and the value to store for a display text.
using TGetRule =
    std::function<std::string(INsrItem&, std::string_view propName, const std::string& text)>;
using TSetRule =
    std::function<std::string(INsrItem&, std::string_view propName, std::string_view text)>;

// One conversion and the columns it serves. A rule with names ignores the column type, which is
// why those rules carry 0 there; a rule without names is chosen by the type alone.
template <class Rule>
struct TColumnRule {
    std::vector<const char*> Names;
    int32_t ColumnType;  // used when Names is empty
    Rule Convert;
};

template <class Rule>
bool RuleApplies(const TColumnRule<Rule>& rule, std::string_view propName, int32_t columnType) {
    // An empty name list is the mark of a type rule, so a rule whose names were all removed would
    // turn into a rule for its type number.
    if (rule.Names.empty()) return rule.ColumnType == columnType;
    for (const char* name : rule.Names) {
        if (rtl::SameText(name, propName)) return true;
    }
    return false;
}

// Returns the first rule that applies, or null when the text needs no conversion. The pointer
// leads into `rules`, so the list must outlive its use and stay unchanged; the lists here are
// static.
template <class Rule>
const TColumnRule<Rule>* FindRule(const std::vector<TColumnRule<Rule>>& rules,
                                  std::string_view propName, int32_t columnType) {
    // The order decides when two rules fit: a property named in a rule above the yes/no type rule
    // keeps its own conversion even if its column has the yes/no type, while one named only below
    // it gets the yes/no words.
    for (const auto& rule : rules) {
        if (RuleApplies(rule, propName, columnType)) return &rule;
    }
    return nullptr;
}

// These macros expand to comma-separated literals inside a rule's name list. The address macro
// joins literals, so its argument must be a string literal: "LXDZ_" gives "LXDZ_SHENG",
// "LXDZ_SHI", "LXDZ_QX" and "LXDZ_JD".
#define ULV_FLAG_NAMES "SFCJLSGL", "SFGD", "SFGY", "SFCJ", "SFGL", "SFLS"
#define ULV_DATE_NAMES "CSNY", "YJLJSJ", "LZRQ", "RZSGRQ", "SCRJSJ"
#define ULV_ADDRESS_NAMES(G) G "SHENG", G "SHI", G "QX", G "JD"

// The property's own text is not used: a code is named only together with the codes above it, so
// all of them are read from the person again.
std::string AddressText(INsrItem& person, std::string_view propName, const std::string&) {
    const TAddressField field = AddressFieldOf(propName);
    auto dict = Required(Dicts()->GetJZDZCodeDict());
    return AddressName(*dict, AddressCodes(person, field), field.Level);
}

// The way back from AddressText. It depends on the person's stored upper levels, not on the text
// alone.
std::string AddressValue(INsrItem& person, std::string_view propName, std::string_view text) {
    return AddressCodeOfName(person, AddressFieldOf(propName), text);
}

// The rules for display. RZZT, SBZT, GRTZBL and SFJWRY are named here but not in MakeSetRules, so
// a text set for them is converted only if their column type has a rule there.
std::vector<TColumnRule<TGetRule>> MakeGetRules() {
    return {
        {{"ZZLX"},
         0,
         [](INsrItem&, std::string_view, const std::string& t) {
             return Required(Dicts()->GetZZLXCodeDict())->GetNameByCode(t);
         }},
        {{"GJ", "CSD"},
         0,
         [](INsrItem&, std::string_view, const std::string& t) {
             return Required(Dicts()->GetGJDQCodeDict())->GetExtByCode(t);
         }},
        {{ULV_FLAG_NAMES, "SFJWRY"},
         0,
         [](INsrItem&, std::string_view, const std::string& t) {
             return Required(Dicts()->GetSIFUCodeDict())->GetTextByValueText(t);
         }},
        {{"XB"},
         0,
         [](INsrItem&, std::string_view, const std::string& t) {
             // The stored "-1" is shown as an empty text without asking the dictionary.
             return t == "-1" ? std::string()
                              : Required(Dicts()->GetNSRXBCodeDict())->GetNameByCode(t);
         }},
        {{"NSRZT"},
         0,
         [](INsrItem&, std::string_view, const std::string& t) {
             return Required(Dicts()->GetNSRZTCodeDict())->GetNameByCode(t);
         }},
        {{},
         YesNoColumnType,
         [](INsrItem&, std::string_view, const std::string& t) {
             // The text is upper-cased first, so a stored "True" matches "TRUE" and is shown as
             // "是". Whatever is not in the list, an empty text included, is shown as "否".
             return std::string(InWordList(rtl::UpperCase(t), "|1|TRUE|T|Y|是|对|正确|有|") ? "是"
                                                                                            : "否");
         }},
        {{ULV_DATE_NAMES},
         0,
         [](INsrItem&, std::string_view, const std::string& t) {
             // A date at or below the minimum date counts as no date and is shown empty instead of
             // as a date far in the past.
             const rtl::TDateTime date = TolerantDate(t);
             return date <= rtl::MinDateTime ? std::string()
                                             : rtl::FormatDateTime("yyyy-MM-dd", date);
         }},
        {{"XL"},
         0,
         [](INsrItem&, std::string_view, const std::string& t) {
             return Required(Dicts()->GetXELICodeDict())->GetNameByCode(t);
         }},
        {{ULV_ADDRESS_NAMES("LXDZ_")}, 0, AddressText},
        {{"DZTXFS"},
         0,
         [](INsrItem&, std::string_view, const std::string& t) {
             return Required(Dicts()->GetDZTXFSCodeDict())->GetNameByCode(t);
         }},
        {{"KHYH"},
         0,
         [](INsrItem&, std::string_view, const std::string& t) {
             return Required(Dicts()->GetBanksCodeDict())->GetNameByCode(t);
         }},
        {{"RZZT"},
         0,
         [](INsrItem&, std::string_view, const std::string& t) {
             // A text that is not a number is looked up as -1, so the name function must cope with
             // that value.
             return NsrRZZTNameOfCode(rtl::StrToIntDef(t, -1));
         }},
        {{"SBZT"},
         0,
         [](INsrItem&, std::string_view, const std::string& t) {
             return NsrSBZTNameOfCode(rtl::StrToIntDef(t, -1));
         }},
        {{ULV_ADDRESS_NAMES("HJSZD_"), ULV_ADDRESS_NAMES("WJRLXDZ_"),
          ULV_ADDRESS_NAMES("NEWLXDZ_")},
         0,
         AddressText},
        {{"QTZZLX"},
         0,
         [](INsrItem&, std::string_view, const std::string& t) {
             return Required(Dicts()->GetZZLXCodeDict())->GetNameByCode(t);
         }},
        {{"GRTZBL"},
         0,
         [](INsrItem& p, std::string_view, const std::string&) {
             // The amount is taken from the person's typed value, and the property text is
             // ignored.
             return p.GetGRTZBL().ToString(4);
         }},
    };
}

const std::vector<TColumnRule<TGetRule>>& GetRules() {
    // The list is kept between calls because it is the same for all persons and columns.
    // MakeGetRules is handed over as a function so that the holder can build the list when it
    // needs it.
    static rtl::TPluginOwned<const std::vector<TColumnRule<TGetRule>>> rules;
    return rules.Get(MakeGetRules);
}

// "在职" and "离职" with their longer forms become the names of the person-state dictionary.
std::string NormalisedNSRZT(std::string_view text) {
    // The comparison is exact, so the forms with ASCII brackets and with full-width brackets are
    // both listed. A text that fits neither group goes to the dictionary unchanged.
    for (const char* s : {"在职(正常)", "在职", "在职（正常）"}) {
        if (text == s) return "正常";
    }
    for (const char* s : {"离职(非正常)", "离职", "离职（非正常）"}) {
        if (text == s) return "非正常";
    }
    return std::string(text);
}

// The rules for storing, tried in order by DoSetColumnText. The date rule goes by column type
// here, so the date properties need no names of their own.
std::vector<TColumnRule<TSetRule>> MakeSetRules() {
    return {
        {{"ZZLX"},
         0,
         [](INsrItem&, std::string_view, std::string_view t) {
             auto dict = Required(Dicts()->GetZZLXCodeDict());
             // An unknown or blank type is refused by an exception instead of being stored as an
             // empty code. The conversion runs before the property is written, so the old type
             // stays in place.
             std::string code = dict->GetCodeByName(t);
             if (code.empty()) throw rtl::Exception("证照类型不能为空。");
             if (code == dict->GetWJRBMCode())
                 throw rtl::Exception(rtl::Format("[%s]为不支持的证照类型。", {t}));
             return code;
         }},
        {{"XB"},
         0,
         [](INsrItem&, std::string_view, std::string_view t) {
             return Required(Dicts()->GetNSRXBCodeDict())->GetCodeByName(t);
         }},
        {{"GJ", "CSD"},
         0,
         [](INsrItem&, std::string_view, std::string_view t) {
             return Required(Dicts()->GetGJDQCodeDict())->GetCodeByNameDef(t);
         }},
        {{"NSRZT"},
         0,
         [](INsrItem&, std::string_view, std::string_view t) {
             return Required(Dicts()->GetNSRZTCodeDict())->GetCodeByName(NormalisedNSRZT(t));
         }},
        {{ULV_FLAG_NAMES},
         0,
         [](INsrItem&, std::string_view, std::string_view t) {
             return rtl::IntToStr(Required(Dicts()->GetSIFUCodeDict())->GetYesNoValueInt(t));
         }},
        {{},
         YesNoColumnType,
         [](INsrItem&, std::string_view, std::string_view t) {
             // Stores the words "True" and "False". The display rule upper-cases "True" and finds
             // it in its own list, so a stored yes comes back as "是".
             return std::string(InWordList(t, "|是|有|True|T|Y|1|对|正确|") ? "True" : "False");
         }},
        {{},
         DateColumnType,
         [](INsrItem&, std::string_view, std::string_view t) {
             // Eight characters are year, month and day; they are not checked here.
             const std::u32string c = rtl::Utf8ToUtf32(t);
             // "20240315" becomes "2024-03-15". The positions count characters, not UTF-8 bytes,
             // and substr would throw on a text shorter than six characters; DoSetColumnText lets
             // only texts of eight characters reach this rule.
             return rtl::Utf32ToUtf8(c.substr(0, 4) + U"-" + c.substr(4, 2) + U"-" +
                                     c.substr(6, 2));
         }},
        {{"XL"},
         0,
         [](INsrItem&, std::string_view, std::string_view t) {
             return Required(Dicts()->GetXELICodeDict())->GetCodeByName(t);
         }},
        {{ULV_ADDRESS_NAMES("LXDZ_")}, 0, AddressValue},
        {{"DZTXFS"},
         0,
         [](INsrItem&, std::string_view, std::string_view t) {
             return Required(Dicts()->GetDZTXFSCodeDict())->GetCodeByName(t);
         }},
        {{"KHYH"},
         0,
         [](INsrItem&, std::string_view, std::string_view t) {
             return Required(Dicts()->GetBanksCodeDict())->GetCodeByName(t);
         }},
        {{ULV_ADDRESS_NAMES("HJSZD_"), ULV_ADDRESS_NAMES("NEWLXDZ_"),
          ULV_ADDRESS_NAMES("WJRLXDZ_")},
         0,
         AddressValue},
        {{"QTZZLX"},
         0,
         [](INsrItem&, std::string_view, std::string_view t) {
             return Required(Dicts()->GetZZLXCodeDict())->GetCodeByName(t);
         }},
    };
}

const std::vector<TColumnRule<TSetRule>>& SetRules() {
    static rtl::TPluginOwned<const std::vector<TColumnRule<TSetRule>>> rules;
    return rules.Get(MakeSetRules);
}

#undef ULV_FLAG_NAMES
#undef ULV_DATE_NAMES
#undef ULV_ADDRESS_NAMES

}  // namespace

// Gives the display text: the rule's conversion when a rule applies, otherwise the stored text as
// it is.
std::string DoGetColumnText(INsrItem& person, framework::IColumnInfo& column) {
    const std::string propName = column.GetPropName();
    // This must come before the rules, because some of them make text out of nothing: the yes/no
    // rule would show "否" for a property that does not apply to this person.
    if (!person.IsWJR() && person.IsNSRJCXXFBProp(propName)) return {};
    const std::string text = person.GetPropTextByName(propName);
    const auto* rule = FindRule(GetRules(), propName, column.GetColumnType());
    return rule ? rule->Convert(person, propName, text) : text;
}

// Returns false when no rule stored anything, which tells StoreColumnText to write the text
// unconverted. An exception from a conversion passes through to the caller.
bool DoSetColumnText(INsrItem& person, framework::IColumnInfo& column, std::string_view text) {
    const std::string propName = column.GetPropName();
    const int32_t columnType = column.GetColumnType();
    // The rules are walked here instead of through FindRule because a date rule that matches the
    // column may still be passed over on account of the text.
    for (const auto& rule : SetRules()) {
        if (!RuleApplies(rule, propName, columnType)) continue;
        // A date column converts only a text of eight characters.
        if (rule.Names.empty() && rule.ColumnType == DateColumnType &&
            rtl::Utf8ToUtf32(text).size() != 8) {
            // "2024-03-15" has ten characters, so the date rule is passed over. The later rules
            // still get their turn, and if none applies the caller stores the text as written.
            continue;
        }
        // The conversion is finished before the property is written, so one that throws leaves the
        // old value.
        person.SetPropTextByName(propName, rule.Convert(person, propName, text));
        return true;
    }
    return false;
}

// --- the manager's column operations

int32_t TTaxNsrManager::DoInitColumnInfos() {
    return framework::RunGuarded(nullptr, "TTaxNsrManager.DoInitColumnInfos", [&]() -> int32_t {
        if (!FColumnInfos) return -1;
        // The old columns go before the file is checked, so after a missing file the collection is
        // empty and does not keep an earlier layout.
        FColumnInfos->Clear();
        const std::string path =
            framework::GetGlobalVars()->GetDUDIAppInfo()->GetColumnInfoPath() + NsrColumnFileName;
        if (!std::filesystem::exists(path))
            throw rtl::Exception("系统缺少文件，请联系软件供应商。");
        return FColumnInfos->Init(path) ? 0 : -1;
    });
}

// The one range check for the operations that take an index. The caption and property lookups pass
// their result straight on, so an index of -1 ends here as an empty column.
rtl::Ref<framework::IColumnInfo> TTaxNsrManager::ColumnAt(INsrItem* person, int32_t index) {
    if (!person || !FColumnInfos || index < 0 || index >= FColumnInfos->GetCount()) return {};
    return FColumnInfos->GetItem(index);
}

std::string TTaxNsrManager::GetColumnText(INsrItem* person, int32_t index) {
    auto column = ColumnAt(person, index);
    if (!column) return {};
    // Only a person that has the property goes through the rules. For the others the column type
    // picks the text: zero for the number types, empty for the rest.
    if (person->HasProp(column->GetPropName())) return DoGetColumnText(*person, *column);
    switch (column->GetColumnType()) {
        case 1:
            return "0";
        case 2:
        case 3:
            return "0.00";
        default:
            return {};
    }
}

// A caption that leads to no valid column gives an empty text, the same answer as for a column
// that is empty.
std::string TTaxNsrManager::GetFieldText(INsrItem* person, std::string_view caption) {
    if (!person || caption.empty() || !FColumnInfos) return {};
    return GetColumnText(person, FColumnInfos->IndexOfCaption(caption));
}

std::string TTaxNsrManager::GetCaptionText(INsrItem* person, std::string_view propName) {
    if (!person || propName.empty() || !FColumnInfos) return {};
    return GetColumnText(person, FColumnInfos->IndexOfPropName(propName));
}

// Stores through the rules or, failing that, the plain text. The template import calls it
// directly, outside SetColumnText's guard, so there the caller has to catch what a conversion
// throws.
void StoreColumnText(INsrItem& person, framework::IColumnInfo& column, std::string_view text) {
    if (!DoSetColumnText(person, column, text))
        person.SetPropTextByName(column.GetPropName(), text);
}

int32_t TTaxNsrManager::SetColumnText(INsrItem* person, int32_t index, std::string_view text) {
    return framework::RunGuarded(FErrorInfo.Get(), "TTaxNsrManager.SetColumnText", [&] {
        auto column = ColumnAt(person, index);
        // An index without a column ends the call with nothing stored and no error raised here.
        if (!column) return;
        StoreColumnText(*person, *column, text);
    });
}

int32_t TTaxNsrManager::SetFieldText(INsrItem* person, std::string_view caption,
                                     std::string_view text) {
    // Missing input is no error: the call returns 0 and nothing is stored.
    if (!person || caption.empty() || !FColumnInfos) return 0;
    return SetColumnText(person, FColumnInfos->IndexOfCaption(caption), text);
}

int32_t TTaxNsrManager::SetCaptionText(INsrItem* person, std::string_view propName,
                                       std::string_view text) {
    if (!person || propName.empty() || !FColumnInfos) return 0;
    return SetColumnText(person, FColumnInfos->IndexOfPropName(propName), text);
}

std::string TTaxNsrManager::ColumnCaptionOf(std::string_view propName) {
    return FColumnInfos ? FColumnInfos->CaptionOfPropName(propName) : std::string();
}

}  // namespace payeecore
