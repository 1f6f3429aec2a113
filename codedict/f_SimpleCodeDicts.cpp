/*
 * Loads small code lists and answers lookups on them. The data comes from rule files, JSON rule
 * sets, a text file in the reports folder and arrays compiled in below. Loading goes through the
 * DoUpdateDict overrides, which refill the code table and, in some classes, names, child lists or
 * rate records kept beside it. The getters read only this memory, so what they return depends on
 * the last update. Positions tie the parallel lists together, so they have to be cleared and
 * filled as one. The registration block at the end makes the classes known by kind.
 */
#include "codedict/f_SimpleCodeDicts.h"

#include <filesystem>
#include <fstream>
#include <utility>

#include "codedict/f_BaseCodeDict.h"
#include "codedict/f_CodeDictRegistry.h"
#include "codedict/f_RuleParsers.h"
#include "codedict/f_TextList.h"
#include "framework/config/f_KjywrInfoIntf.h"
#include "framework/config/f_SubAppInfoIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_Debug.h"
#include "framework/f_ServiceFramework.h"
#include "framework/f_VarConstIntf.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/Text.h"

namespace codedict {

namespace {

// The first `count` characters of a UTF-8 text (whole characters, never a part of one).
size_t CharPrefixLength(std::string_view s, size_t count) {
    // The result is a length in bytes, for use with substr. A text shorter than `count` gives its
    // full size, so the result never passes the end.
    size_t pos = 0;
    for (; count > 0 && pos < s.size(); --count) {
        // Steps over the lead byte; the inner loop then skips continuation bytes, which have the
        // bit pattern 10xxxxxx. For "中a" a count of 1 gives 3 and a count of 2 gives 4.
        ++pos;
        while (pos < s.size() && (static_cast<unsigned char>(s[pos]) & 0xC0) == 0x80) ++pos;
    }
    return pos;
}

// The last item gets a line break too, and an empty list gives an empty text.
std::string Lines(const std::vector<std::string>& items) {
    std::string text;
    for (const auto& item : items) {
        text += item;
        text += CRLF;
    }
    return text;
}

}  // namespace

// Rebuilds the whole table around the changed entry. Entries go back in their old order, so the
// positions of the others stay the same.
void ReplaceTableEntry(TCodeTable& table, int32_t index, std::string code, std::string name,
                       std::string ext) {
    // Checked before anything is touched, so a bad index leaves the table as it was. This also
    // catches the negative index of a failed IndexOf.
    if (index < 0 || index >= table.Count()) {
        throw rtl::EListError(rtl::Format("列表索引越界(%d)", {index}));
    }
    // These are copies, not references: Clear below empties the table, and the entries are added
    // back from here.
    auto codes = table.Codes().Items();
    auto names = table.Names().Items();
    auto exts = table.Exts().Items();
    codes[index] = std::move(code);
    names[index] = std::move(name);
    exts[index] = std::move(ext);
    table.Clear();
    for (size_t i = 0; i < codes.size(); ++i) {
        table.Add(std::move(codes[i]), std::move(names[i]), std::move(exts[i]));
    }
}

// --- countries and regions

TGJDQCodeDict::TGJDQCodeDict() : TBaseCodeDict("国家或地区", "gjhdqGz", "gjdm", "gjmc", "gjjc") {}

int32_t TGJDQCodeDict::DoUpdateDict(int32_t) {
    return framework::RunGuarded(ErrorInfo(), "TGJDQCodeDict.DoUpdateDict", [&] {
        if (PraseGzxx("gjhdqxxLb") == -1) return -1;
        // The rule set's short name of Taiwan is replaced by the one the system shows.
        const int32_t taiwan = FTable.Codes().IndexOf(TaiwanCode);
        // Only the ext changes; code and name are passed back as they are. If the rule set lacks
        // this code, the negative index makes ReplaceTableEntry throw, and the four names below
        // keep their earlier values.
        ReplaceTableEntry(FTable, taiwan, FTable.Codes().Item(taiwan), FTable.Names().Item(taiwan),
                          "中国台湾");
        // The cached names come from the ext column, so they have to be read after the replacement
        // above; FTaiwanName would otherwise hold the rule set's own text.
        FChinaName = FTable.ExtByCode(ChinaCode);
        FHongKongName = FTable.ExtByCode(HongKongCode);
        FMacaoName = FTable.ExtByCode(MacaoCode);
        FTaiwanName = FTable.ExtByCode(TaiwanCode);
        return 0;
    });
}

bool TGJDQCodeDict::IsSpecialAreaCode(std::string_view code) { return code != TaiwanCode; }

bool TGJDQCodeDict::IsSpecialAreaName(std::string_view name) {
    return IsSpecialAreaCode(GetCodeByName(name));
}

// Lists the ext texts, one per line in table order, narrowed by `zzlx`. "210" and "237" keep just
// the two named regions, "208" and "233" keep what is outside the four named ones, and other
// values keep the full list.
std::string TGJDQCodeDict::GetAreasByZzlx(std::string_view zzlx) {
    const auto isOneOf = [](const std::string& text, std::initializer_list<const char*> set) {
        for (const char* s : set) {
            if (text == s) return true;
        }
        return false;
    };
    std::vector<std::string> areas;
    for (const auto& ext : FTable.Exts().Items()) {
        bool take = true;
        if (zzlx == "210" || zzlx == "237") {
            take = isOneOf(ext, {"中国澳门", "中国香港"});
        } else if (zzlx == "208" || zzlx == "233") {
            // Compares by ext text, so it depends on DoUpdateDict having written "中国台湾" into the
            // table; with another wording there, that entry would slip through the filter.
            take = !isOneOf(ext, {"中国澳门", "中国香港", "中国台湾", "中国"});
        }
        if (take) areas.push_back(ext);
    }
    return Lines(areas);
}

// --- rule files of PZB

int32_t TBIZHCodeDict::DoUpdateDict(int32_t flag) {
    // The base loader has to run first, since the name is looked up in the table it fills. After a
    // failed load FRMBName keeps its previous value.
    const int32_t result = TBaseCodeDict::DoUpdateDict(flag);
    if (result == 0) FRMBName = FTable.NameByCode(RMBCode);
    return result;
}

int32_t TZFJGCodeDict::DoUpdateDict(int32_t) {
    // Reset before any work, so that an early return or an exception leaves the dictionary marked
    // as not loaded.
    FLoaded = false;
    return framework::RunGuarded(ErrorInfo(), "TZFJGCodeDict.DoUpdateDict", [&] {
        Clear();
        LogDictUpdate(FDictName, FLxID);
        const std::string text = rtl::Trim(GetConfigXml(FLxID, CurrentKjywrID()));
        // No rule file: an empty table, and not loaded.
        if (text.empty()) return 0;

        pugi::xml_document doc;
        const auto parsed =
            doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
        // A failed parse, a missing Record and a missing Row all end up as an empty node, so the
        // single test below covers the three cases.
        const auto record = parsed ? doc.document_element().child("Record") : pugi::xml_node();
        const auto firstRow = record ? record.child("Row") : pugi::xml_node();
        if (!firstRow) {
            ErrorInfo()->SetErrorFmt(ErrorCodeRuleInvalid, RuleInvalidText, {FDictName});
            return -1;
        }
        const auto field = [](pugi::xml_node row, const char* name) {
            const auto node = row.child(name);
            // A missing column throws, while a column that is present but empty gives an empty
            // text.
            if (!node)
                throw rtl::Exception(rtl::Format("节点[%s]缺少子节点[%s]", {row.name(), name}));
            return rtl::Trim(node.text().get());
        };
        try {
            for (auto row = firstRow; row; row = NextElement(row)) {
                // The flag is read first, so a row that is not valid may lack the code and name
                // columns without ending the loop.
                if (rtl::UpperCase(field(row, "YXBZ")) != "Y") continue;
                std::string code = field(row, "BTFDWBH");
                std::string name = field(row, "BTFDWMC");
                FTable.Add(std::move(code), name, name);
            }
        } catch (const std::exception& e) {
            // The rows before the unreadable one stay.
            framework::ReportGuardedError(ErrorInfo(), "TZFJGCodeDict.DoUpdateDict", e.what());
        }
        // Also reached when the loop stopped at an unreadable row: the error is reported, but the
        // rows read so far count as a loaded dictionary.
        FLoaded = true;
        return 0;
    });
}

// True when the first two fields are filled, the office table is loaded and XSJGDM is still empty.
// An absent rule file leaves FLoaded false and so gives false here.
bool TZFJGCodeDict::CheckNeedUpdateXSJGDM() {
    return framework::RunGuardedAs<bool>(
        ErrorInfo(), "TZFJGCodeDict.CheckNeedUpdateXSJGDM", false, [&] {
            auto agent = framework::GetGlobalVars()->GetKjywrInfo();
            return !agent->GetKJYWRBM().empty() && !agent->GetSWDJZH().empty() && FLoaded &&
                   agent->GetXSJGDM().empty();
        });
}

// --- built-in lists

namespace {

// Columns are code, name and ext. The code is one less than the number in the name, so "公式(3)" has
// the code "2", the value the alias in the constructor below uses.
constexpr TBuiltInRow SYGSRows[] = {
    {"0", "公式(1) 不超过90天或183天", "公式一"},
    {"1", "公式(2) 超过90天或183天但不满1年", "公式二"},
    {"2", "公式(3) 满1年不超过5年(外籍高管满90或183天不超过5年)", "公式三"},
    {"3", "公式(4) 居住满5年以上", "公式四"},
    {"4", "公式(5) 外籍高管不超过90天或183天", "公式五"},
};
constexpr TBuiltInRow ZIWURows[] = {{"1", "高层"}, {"3", "普通"}};
constexpr TBuiltInRow NSRZTRows[] = {{"0", "正常"}, {"1", "非正常"}};
constexpr TBuiltInRow NSRXBRows[] = {{"-1", "－请选择－"}, {"1", "男"}, {"2", "女"}};
// The order matters: the getters of TZIFDCodeDict read positions 0, 1 and 2, so a new row belongs
// at the end.
constexpr TBuiltInRow ZIFDRows[] = {
    {"1", "境内支付", "境内"},
    {"2", "境外支付", "境外"},
    {"3", "境内、外同时支付", "境内外"},
};

}  // namespace

TSYGSCodeDict::TSYGSCodeDict()
    : TBuiltInCodeDict("外籍人员适用公式", "9001", "TSYGSCodeDict", SYGSRows) {
    // An older wording of the third formula.
    FTable.Aliases().AddValues("公式(3) 满1年但不超过5年", {"2"});
}

TZIWUCodeDict::TZIWUCodeDict() : TBuiltInCodeDict("职务", "9002", "TZIWUCodeDict", ZIWURows) {}

TNSRZTCodeDict::TNSRZTCodeDict()
    : TBuiltInCodeDict("纳税人状态", "9003", "TNSRZTCodeDict", NSRZTRows) {}

TNSRXBCodeDict::TNSRXBCodeDict() : TBuiltInCodeDict("性别", "9004", "TNSRXBCodeDict", NSRXBRows) {}

TZIFDCodeDict::TZIFDCodeDict() : TBuiltInCodeDict("支付地", "9005", "TZIFDCodeDict", ZIFDRows) {}

// --- administrative divisions

int32_t TXZQHDMCodeDict::DoUpdateDict(int32_t) {
    return framework::RunGuarded(ErrorInfo(), "THJSZDCodeDict.DoUpdateDict", [&] {
        Clear();
        LogDictUpdate(FDictName, FLxID);
        const std::string path =
            framework::GetGlobalVars()->GetDUDIAppInfo()->GetReportsPath() + FileName;
        std::error_code ec;
        // A missing file is no error and leaves an empty table; a file that exists but cannot be
        // opened throws below.
        if (!std::filesystem::is_regular_file(path, ec)) return 0;
        std::ifstream in(path, std::ios::binary);
        if (!in) throw rtl::EFileError(rtl::Format("无法读取文件[%s]", {path}));
        std::string line;
        for (bool first = true; std::getline(in, line); first = false) {
            // A byte order mark can only stand at the start of the file. Left in place, it would
            // count as the first character of the first code and shift the split by one.
            if (first && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
            // The file is opened in binary mode and getline cuts at LF only, so the CR of a CR LF
            // ending is still there.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.empty()) continue;
            // A line is a code of four characters followed directly by the name, with no separator
            // needed. The name also serves as ext.
            const size_t split = CharPrefixLength(line, 4);
            std::string name = rtl::Trim(std::string_view(line).substr(split));
            FTable.Add(line.substr(0, split), name, name);
        }
        return 0;
    });
}

// Joins the province's name and the division's name with two spaces. For "110108" it looks up
// "1100" and "1101". Trim removes the spaces when one of the names is empty.
std::string TXZQHDMCodeDict::GetFullNameByCode(std::string_view code) {
    const std::string province = std::string(code.substr(0, CharPrefixLength(code, 2))) + "00";
    const std::string_view division = code.substr(0, CharPrefixLength(code, 4));
    return rtl::Trim(FTable.NameByCode(province) + "  " + FTable.NameByCode(division));
}

// --- occupations

void TZIYECodeDict::Clear() {
    TBaseCodeDict::Clear();
    FChildren.clear();
    FSecondCodes.Clear();
    FSecondNames.Clear();
}

int32_t TZIYECodeDict::DoUpdateDict(int32_t) {
    return framework::RunGuarded(ErrorInfo(), "TZIYECodeDict.DoUpdateDict",
                                 [&] { return PraseGzxx("zyxxLB") == -1 ? -1 : 0; });
}

// Works in two passes: the rows are first sorted into levels, then the second level is hung under
// the first. Parents may therefore come after their children in the rule set. Returns -1 when the
// rule set or its array is absent, with the dictionary already emptied.
int32_t TZIYECodeDict::PraseGzxx(std::string_view key) {
    return framework::RunGuarded(ErrorInfo(), "TZIYECodeDict.PraseGzxx", [&] {
        Clear();
        LogDictUpdate(FDictName, FLxID);
        nlohmann::json rules;
        if (!ReadRuleJson(FLxID, rules)) {
            LogNotIssued();
            return -1;
        }
        const auto rows = rules.is_object() ? rules.find(key) : rules.end();
        if (!rules.is_object() || rows == rules.end() || !rows->is_array()) return -1;

        // A level with its codes and names in first-seen order; a name seen again keeps the
        // smaller of the two codes.
        struct TLevel {
            std::vector<std::string> Codes;
            std::vector<std::string> Names;
            TCodeList Index;  // of the names
            // True when the name is new.
            bool Add(const std::string& code, const std::string& name) {
                // Index grows only together with Codes and Names, so a position found in it holds
                // for those two as well.
                const int32_t i = Index.IndexOf(name);
                if (i < 0) {
                    Index.Add(name);
                    Codes.push_back(code);
                    Names.push_back(name);
                    return true;
                }
                // Codes compare as text: a name seen with "B" and then with "A" ends up with "A",
                // at its original position.
                if (Codes[i] > code) Codes[i] = code;
                return false;
            }
        };
        struct TWaiting {
            std::string Code;
            std::string Name;
        };
        TLevel first, second;
        std::vector<TWaiting> waiting;
        for (const auto& row : *rows) {
            std::string code = rtl::Trim(JsonText(row, FCodeKey));
            std::string name = rtl::Trim(JsonText(row, FNameKey));
            if (code.empty() || name.empty()) continue;
            const std::string level = rtl::Trim(JsonText(row, "lbbz"));
            if (level == "1") {
                first.Add(code, name);
            } else if (level == "2") {
                // Only the first appearance of a name is queued for the tree, with the code it had
                // there. The flat second-level lists take the code that TLevel settles on.
                if (second.Add(code, name)) waiting.push_back({code, name});
            }
        }
        // Filled only after all rows are read, because a later duplicate can still lower a
        // first-level code, and the parents are looked up by these codes.
        for (size_t i = 0; i < first.Codes.size(); ++i) {
            FTable.Add(first.Codes[i], first.Names[i], first.Names[i]);
        }
        // One slot per table entry, including those without children; the getters index FChildren
        // with a table position and make no size check.
        FChildren.resize(first.Codes.size());
        for (size_t i = 0; i < second.Codes.size(); ++i) {
            FSecondCodes.Add(second.Codes[i]);
            FSecondNames.Add(second.Names[i]);
        }
        // A second-level entry belongs to the first-level one whose code is its code's first
        // character; entries without such a parent are left out of the tree.
        try {
            for (const auto& entry : waiting) {
                // Takes the first whole character rather than the first byte: "A01" looks for the
                // parent "A".
                const std::string parentCode =
                    entry.Code.substr(0, CharPrefixLength(entry.Code, 1));
                const int32_t parent = FTable.Codes().IndexOf(parentCode);
                if (parent < 0) continue;
                auto& children = FChildren.at(parent);
                if (children.Names.IndexOf(entry.Name) >= 0) continue;
                children.Codes.Add(entry.Code);
                children.Names.Add(entry.Name);
            }
        } catch (const std::exception& e) {
            // An error here is only logged: the children placed so far stay, and the load still
            // returns 0.
            framework::DebugLogError(std::string("TZIYECodeDict.PraseGzxx:") + e.what());
        }
        return 0;
    });
}

// Gives the children's codes in the same order as GetChildNamesText gives their names, so the two
// texts pair up line by line. An unknown parent gives an empty text.
std::string TZIYECodeDict::GetChildCodesText(std::string_view name) {
    const int32_t i = FTable.Names().IndexOf(name);
    return i < 0 ? std::string() : FChildren[i].Codes.Text();
}

std::string TZIYECodeDict::GetChildNamesText(std::string_view name) {
    const int32_t i = FTable.Names().IndexOf(name);
    return i < 0 ? std::string() : FChildren[i].Names.Text();
}

// The child is searched only under the given parent. Codes and Names are filled in pairs, so the
// position of the name is also that of its code.
std::string TZIYECodeDict::GetChildCodeByName(std::string_view name, std::string_view childName) {
    const int32_t i = FTable.Names().IndexOf(name);
    if (i < 0) return {};
    const auto& children = FChildren[i];
    return children.Codes.Item(children.Names.IndexOf(childName));
}

std::string TZIYECodeDict::GetChildNameByCode(std::string_view code, std::string_view childCode) {
    const int32_t i = FTable.Codes().IndexOf(code);
    if (i < 0) return {};
    const auto& children = FChildren[i];
    return children.Names.Item(children.Codes.IndexOf(childCode));
}

// Searches the whole second level, including entries that have no parent and are therefore missing
// from the child lists.
std::string TZIYECodeDict::GetSecondCodeByName(std::string_view name) {
    return FSecondCodes.Item(FSecondNames.IndexOf(name));
}

// --- treaty rates

namespace {

// An initializer_list only refers to its array. Here the arrays live as long as these
// namespace-scope constants, and DoUpdateDict copies the texts into strings of its own.
struct TXDSLRow {
    const char* Item;
    std::initializer_list<const char*> Rates;
};

const std::initializer_list<const char*> InterestRates = {"0.00", "5.00",  "7.00",  "7.50",
                                                          "8.00", "10.00", "15.00", "20.00"};

// The built-in entries, in walking order; none is limited in time.
const TXDSLRow XDSLRows[] = {
    {"0600", {"5.00", "6.00", "7.00", "7.50", "8.00", "9.00", "10.00", "12.50", "15.00", "25.00"}},
    {"0707", InterestRates},
    {"0701", InterestRates},
    {"0702", InterestRates},
    {"0703", InterestRates},
    {"0704", InterestRates},
    {"0705", InterestRates},
    {"0706", InterestRates},
    {"0707", InterestRates},
    {"0799", InterestRates},
};

}  // namespace

// The rates live in FRecords, not in the base class's table, so both have to be emptied; otherwise
// a second update would append the rows again.
void TXDSLCodeDict::Clear() {
    TCodeDict::Clear();
    FRecords.clear();
}

int32_t TXDSLCodeDict::DoUpdateDict(int32_t) {
    return framework::RunGuarded(ErrorInfo(), "TXDSLCodeDict.DoUpdateDict", [&] {
        Clear();
        LogDictUpdate(FDictName, FLxID);
        for (const auto& row : XDSLRows) {
            // Start and End stay empty, so these records match any month and never end the walk in
            // FindRecord early.
            FRecords.push_back({row.Item, {}, {}, {row.Rates.begin(), row.Rates.end()}});
        }
        return 0;
    });
}

// The pointer leads into FRecords and is valid only until the next Clear or update.
const TXDSLCodeDict::TXDSLRecord* TXDSLCodeDict::FindRecord(std::string_view item,
                                                            std::string_view month) const {
    const TXDSLRecord* found = nullptr;
    for (const auto& record : FRecords) {
        // A record without an item matches any item. "0707" matches two of the built-in rows; as
        // neither has months, the walk goes on and the later one is returned.
        if (!record.Item.empty() && record.Item != item) continue;
        // Both bounds compare as text, with the first four characters of the record's month
        // against `month` as passed: a start in "2020" rules out "2019".
        if (!record.Start.empty() && std::string_view(record.Start).substr(0, 4) > month) continue;
        if (!record.End.empty() && std::string_view(record.End).substr(0, 4) < month) continue;
        found = &record;
        // Only an entry bound in item and time ends the walk; otherwise the last one counts.
        if (!record.Item.empty() && !record.Start.empty() && !record.End.empty()) break;
    }
    return found;
}

std::string TXDSLCodeDict::GetRatesCommaText(std::string_view item, std::string_view month) {
    const auto* record = FindRecord(item, month);
    return record ? rtl::Join(record->Rates, ",") : std::string();
}

std::string TXDSLCodeDict::GetRatesText(std::string_view item, std::string_view month) {
    const auto* record = FindRecord(item, month);
    return record ? Lines(record->Rates) : std::string();
}

// The position fits the order of GetRatesText and GetRatesCommaText for the same item and month.
// "10.00" is at 5 for "0701" but at 6 for "0600".
int32_t TXDSLCodeDict::IndexOfRate(std::string_view item, std::string_view rate,
                                   std::string_view month) {
    const auto* record = FindRecord(item, month);
    // No matching record gives 0, the same value as for the first rate; -1 is kept for a record
    // that lacks the rate.
    if (!record) return 0;
    for (size_t i = 0; i < record->Rates.size(); ++i) {
        // Compares the text, not the number: "5" does not match "5.00".
        if (record->Rates[i] == rate) return static_cast<int32_t>(i);
    }
    return -1;
}

// --- yes and no

std::string TSIFUCodeDict::GetNamesText() { return Lines({FYesText, FNoText}); }

// Returns 1 for yes, 0 for no and -1 for neither. Letter case counts, so "Yes" gives 1 but "yes"
// gives -1.
int8_t TSIFUCodeDict::GetYesNoValue(std::string_view text) {
    // A plain substring test: a part of a word counts as the word.
    if (text.empty()) return -1;
    // Tested before the no words, so a text found in both lists counts as yes: "e" occurs in "Yes"
    // and in "Cancel" and gives 1.
    if (std::string_view("是|有|T|Y|Yes|OK|确定|正确|").find(text) != std::string_view::npos)
        return 1;
    if (std::string_view("否|不|无|F|N|No|Cancel|取消|错误|").find(text) !=
        std::string_view::npos) {
        return 0;
    }
    return -1;
}

// Values other than 0 and 1 give the select text, which covers the -1 of GetYesNoValue.
std::string TSIFUCodeDict::GetTextByValue(int32_t value) {
    if (value == 0) return FNoText;
    if (value == 1) return FYesText;
    return FSelectText;
}

std::string TSIFUCodeDict::GetTextByValueText(std::string_view value) {
    if (value.empty()) return {};
    // A text that is no number becomes -1 and so gives the select text, while an empty one gives
    // an empty result above.
    return GetTextByValue(rtl::StrToIntDef(value, -1));
}

// The order has to match GetAllText, so that lines pair up: "1" and FYesText are both second.
// GetNamesText leaves out the select line and does not pair with this.
std::string TSIFUCodeDict::GetValuesText() { return Lines({"-1", "1", "0"}); }

std::string TSIFUCodeDict::GetAllText() { return Lines({FSelectText, FYesText, FNoText}); }

// --- registration

namespace {

template <TCodeDictKind K, class T>
void Register() {
    RegisterCodeDictClass<K, T>(TCodeDictBuild::First);
}

// Has to name the same kinds as SimpleCodeDictsInit registers. A kind added only there would not
// be unregistered by SimpleCodeDictsFinal.
constexpr TCodeDictKind SimpleKinds[] = {
    TCodeDictKind::GJDQ, TCodeDictKind::BIZH,   TCodeDictKind::SYGS,  TCodeDictKind::ZIWU,
    TCodeDictKind::ZIYE, TCodeDictKind::DJLX,   TCodeDictKind::XDSL,  TCodeDictKind::ZFJG,
    TCodeDictKind::ZSPM, TCodeDictKind::NSRZT,  TCodeDictKind::NSRXB, TCodeDictKind::ZIFD,
    TCodeDictKind::SIFU, TCodeDictKind::XZQHDM,
};

void SimpleCodeDictsInit() {
    Register<TCodeDictKind::GJDQ, TGJDQCodeDict>();
    Register<TCodeDictKind::BIZH, TBIZHCodeDict>();
    Register<TCodeDictKind::SYGS, TSYGSCodeDict>();
    Register<TCodeDictKind::ZIWU, TZIWUCodeDict>();
    Register<TCodeDictKind::ZIYE, TZIYECodeDict>();
    Register<TCodeDictKind::DJLX, TDJLXCodeDict>();
    Register<TCodeDictKind::XDSL, TXDSLCodeDict>();
    Register<TCodeDictKind::ZFJG, TZFJGCodeDict>();
    Register<TCodeDictKind::ZSPM, TZSPMCodeDict>();
    Register<TCodeDictKind::NSRZT, TNSRZTCodeDict>();
    Register<TCodeDictKind::NSRXB, TNSRXBCodeDict>();
    Register<TCodeDictKind::ZIFD, TZIFDCodeDict>();
    Register<TCodeDictKind::SIFU, TSIFUCodeDict>();
    Register<TCodeDictKind::XZQHDM, TXZQHDMCodeDict>();
}

void SimpleCodeDictsFinal() {
    for (auto kind : SimpleKinds) UnRegisterCodeDictClass(kind, TCodeDictBuild::First);
}

// Hands both functions to the framework as a pair; nothing else in the file calls them.
const framework::TUnitRegistration SimpleCodeDictsRegistration(SimpleCodeDictsInit,
                                                               SimpleCodeDictsFinal);

}  // namespace

}  // namespace codedict
