/*
 * Serves a built-in table of income items by code, name or text, once a rule set for them can be
 * read. A load empties the lists, checks the rule set, then appends the items in code order to the
 * base table and to parallel columns that share its index. From the finished table it fills the
 * fixed named items, then the alias names and the list of non-wage codes. Lookups turn a code or
 * name into a table index and read the column there, giving an empty text, -1, 0 or false when
 * nothing matches.
 */
#include "codedict/f_SDXMCodeDict.h"

#include <algorithm>
#include <iterator>
#include <unordered_set>
#include <utility>

#include "codedict/f_CodeDictRegistry.h"
#include "codedict/f_RuleParsers.h"
#include "framework/f_ServiceFramework.h"
#include "rtl/Exceptions.h"
#include "rtl/Text.h"

namespace codedict {

namespace {

using enum TSDXMNamed;

constexpr const char* DictName = "所得项目";
constexpr const char* TypeID = "sdxxGz";
// Kept out of the non-wage list although it does not start with 01, so IsNonWageItem answers false
// for it.
constexpr const char* RestrictedShareCode = "0903";

// Zspm is empty for 0200, so a lookup of that code gives the same empty text as an unknown code.
struct TBuiltInItem {
    const char* Code;
    const char* Name;
    const char* Zspm;
};

// In collection order; loading sorts them by code.
constexpr TBuiltInItem BuiltInItems[] = {
    {"0100", "工资薪金所得", "101060100"},
    {"0101", "正常工资薪金", "101060100"},
    {"0102", "外籍人员正常工资薪金", "101060100"},
    {"0103", "全年一次性奖金收入", "101060100"},
    {"0104", "外籍人员数月奖金", "101060100"},
    {"0107", "内退一次性补偿金", "101060100"},
    {"0108", "解除劳动合同一次性补偿金", "101060100"},
    {"0109", "个人股权激励收入", "101060100"},
    {"0110", "企业年金", "101060100"},
    {"0111", "提前退休一次性补贴", "101060100"},
    {"0200", "经营所得", ""},
    {"0400", "劳务报酬所得", "101060400"},
    {"0500", "稿酬所得", "101060500"},
    {"0600", "特许权使用费所得", "101060600"},
    {"0701", "上市公司股息红利所得（沪市、深市、创业板）", "101060799"},
    {"0702", "三板市场股息红利所得", "101060799"},
    {"0703", "证券资金利息所得", "101060799"},
    {"0704", "国债利息", "101060799"},
    {"0705", "国家发行的金融债券利息", "101060799"},
    {"0706", "地方政府债券利息", "101060799"},
    {"0707", "储蓄存款利息所得", "101060701"},
    {"0799", "其他利息、股息、红利所得", "101060799"},
    {"0800", "财产租赁所得", "101060899"},
    {"0801", "个人房屋出租所得", "101060801"},
    {"0899", "其他财产租赁所得", "101060899"},
    {"0900", "财产转让所得", "101060900"},
    {"0901", "股票转让所得", "101060904"},
    {"0902", "个人房屋转让所得", "101060902"},
    {"0903", "限售股转让所得", "101060901"},
    {"0904", "财产拍卖所得及回流文物拍卖所得", "101060903"},
    {"0905", "股权转让所得", "101060905"},
    {"0999", "其他财产转让所得", "101060999"},
    {"1001", "省级、部级、军级奖金", "101061000"},
    {"1002", "外国组织和国际组织奖金", "101061000"},
    {"1003", "见义勇为奖金", "101061000"},
    {"1004", "举报、协查违法犯罪奖金", "101061000"},
    {"1005", "社会福利募捐奖金、体彩奖金", "101061000"},
    {"1006", "有奖发票奖金", "101061000"},
    {"1099", "其他偶然所得", "101061000"},
    {"0401", "一般劳务报酬所得", "101060400"},
    {"0402", "保险营销员劳务报酬所得", "101060400"},
    {"0403", "证券经纪人劳务报酬所得", "101060400"},
    {"0499", "其他劳务报酬所得", "101060400"},
};

// A named item: the code loading sets, and what the constructor sets before any load (a few
// codes of the older scheme; empty where it sets nothing).
struct TNamedItem {
    TSDXMNamed Item;
    const char* Code;
    const char* InitialCode;
    const char* InitialName;
};

// Each enumerator needs one row; their order is free, because a row is stored through its Item. A
// code can change its meaning with the load: 0904 belongs to XSGZR before it and to CCPM after it.
constexpr TNamedItem NamedItems[] = {
    {CCZL, "0800", "0801", ""},
    {CCZR, "0900", "0901", ""},
    {GC, "0500", "0501", ""},
    {SSGSGXHL, "0701", "0701", ""},
    {LWBC, "0400", "0401", ""},
    {SBJJJ, "1001", "1001", ""},
    {CCPM, "0904", "0905", ""},
    {Item9901, "9901", "", ""},
    {TXQSYF, "0600", "0601", ""},
    {ZCGZXJ, "0101", "0101", ""},
    {WJRYZCGZXJ, "0102", "0102", ""},
    {QNYCXJJ, "0103", "0103", ""},
    {WJRYSYJJ, "0104", "0104", ""},
    {Item0105, "0105", "0105", ""},
    {Item0106, "0106", "0106", ""},
    {NTYCXBCJ, "0107", "0107", ""},
    {JCLDHTBCJ, "0108", "0108", ""},
    {GRGQJL, "0109", "0109", ""},
    {QYNJ, "0110", "0110", ""},
    {TQTXBT, "0111", "0111", ""},
    {XSGZR, "0903", "0904", ""},
    {Item0112, "0112", "", ""},
    {Item0113, "0113", "", ""},
    {GZXJ, "0100", "0100", ""},
    {JYSD, "0200", "0201", ""},
    {CBCZJY, "0301", "", ""},
    {GRFWZR, "0902", "0902", ""},
    {GRFWCZ, "0801", "0802", ""},
    {QTCCZL, "0899", "0803", ""},
    {GQZR, "0905", "0906", ""},
    {GPZR, "0901", "0907", ""},
    {QTCCZR, "0999", "0999", ""},
    {Item9999, "9999", "", ""},
    {SBSCGXHL, "0702", "0702", "三板市场股息红利所得"},
    {ZQZJLX, "0703", "0703", "证券资金利息所得"},
    {GZLX, "0704", "0704", "国债利息"},
    {JRZQLX, "0705", "0705", "国家发行的金融债券利息"},
    {DFZFZQLX, "0706", "0706", "地方政府债券利息"},
    {CXCKLX, "0707", "0707", "储蓄存款利息所得"},
    {QTLXGXHL, "0799", "0799", "其他利息、股息、红利所得"},
    {WGZZJJ, "1002", "1002", "外国组织和国际组织奖金"},
    {JYYWJJ, "1003", "1003", "见义勇为奖金"},
    {JBXCJJ, "1004", "1004", "举报、协查违法犯罪奖金"},
    {SHFLMJJJ, "1005", "1005", "社会福利募捐奖金、体彩奖金"},
    {YJFPJJ, "1006", "1006", "有奖发票奖金"},
    {QTORSD, "1099", "1099", "其他偶然所得"},
    {YBLWBC, "0401", "0401", ""},
    {BXYXYLWBC, "0402", "0402", ""},
    {ZQJJRLWBC, "0403", "0403", ""},
    {QTLWBC, "0499", "0499", ""},
};
// Compares counts only; that no enumerator appears twice has to be kept by hand.
static_assert(std::size(NamedItems) == static_cast<size_t>(TSDXMNamed::Count));

// Only the constructor sets these.
bool SetByConstructorOnly(TSDXMNamed item) { return item == Item0105 || item == Item0106; }

// Names for codes of the older scheme that have no entry of their own.
constexpr std::pair<const char*, const char*> AliasItems[] = {
    {"0100", "工资薪金"},     {"0200", "生产、经营"},   {"0301", "承包经营、承租经营"},
    {"0902", "房屋转让所得"}, {"0800", "财产租赁所得"}, {"0900", "财产转让所得"},
};

// Accepts the -1 of a failed search and gives nullptr for it, so callers can pass an index on
// unchecked. The pointer is good only until the column changes.
template <class T>
const T* At(const std::vector<T>& column, int32_t index) {
    return index >= 0 && index < static_cast<int32_t>(column.size()) ? &column[index] : nullptr;
}

std::string TextAt(const std::vector<std::string>& column, int32_t index) {
    const std::string* text = At(column, index);
    return text ? *text : std::string();
}

std::string QuotedBy(std::string_view quote, std::string_view text) {
    std::string quoted(quote);
    quoted += text;
    quoted += quote;
    return quoted;
}

void SDXMInit() {
    RegisterCodeDictClass<TCodeDictKind::SDXM, TSDXMCodeDict>(TCodeDictBuild::First);
}

void SDXMFinal() { UnRegisterCodeDictClass(TCodeDictKind::SDXM, TCodeDictBuild::First); }

const framework::TUnitRegistration SDXMRegistration(SDXMInit, SDXMFinal);

}  // namespace

// Gives the fixed getters answers before any load: CCZL starts as 0801 without a name, and a load
// makes it 0800 with the name 财产租赁所得.
TSDXMCodeDict::TSDXMCodeDict() : TBaseCodeDict(DictName, TypeID) {
    for (const TNamedItem& named : NamedItems)
        Named(named.Item) = {named.InitialCode, named.InitialName};
}

// The columns are indexed by table position, so they have to be emptied together with the table.
// FNamed is left alone, which keeps the fixed getters answering after a failed load.
void TSDXMCodeDict::Clear() {
    TBaseCodeDict::Clear();
    FZspms.clear();
    FNonWageCodes.Clear();
    FNewCodes.clear();
    FSdzms.clear();
    FAliasNames.clear();
    FAliasCodes.clear();
}

// An entry wins over an alias: after a load 0100 gives 工资薪金所得 from the table, not the alias 工资薪金.
// Among the aliases only 0301 has no entry and is answered by the loop.
std::string TSDXMCodeDict::GetNameByCode(std::string_view code) {
    if (IndexOfCode(code) >= 0) return TBaseCodeDict::GetNameByCode(code);
    for (size_t i = 0; i < FAliasCodes.size(); ++i)
        if (rtl::SameText(FAliasCodes[i], code)) return FAliasNames[i];
    return {};
}

int32_t TSDXMCodeDict::DoUpdateDict(int32_t) {
    return framework::RunGuarded(ErrorInfo(), "TSDXMCodeDict.DoUpdateDict", [&] {
        // Clearing comes before the rule set is checked, so a failed load leaves the table and its
        // columns empty instead of keeping the earlier items.
        Clear();
        LogDictUpdate(FDictName, FLxID);
        // The items are built in: the agent's rule set (its "sdxxLb") only has to be there.
        nlohmann::json rule;
        if (!ReadRuleJson(FLxID, rule)) throw rtl::Exception("字典未下发！");

        std::vector<TSDXMItem> items;
        std::unordered_set<std::string> seen;
        for (const TBuiltInItem& builtIn : BuiltInItems) {
            if (!seen.insert(builtIn.Code).second) continue;
            // The new code is the code itself and the sub-item list is empty, so the sub-item
            // getters find nothing for these items.
            items.push_back({builtIn.Code, builtIn.Name, builtIn.Zspm, builtIn.Code, {}});
        }
        // All codes have four digits, so text order equals numeric order. This moves 0401 to 0499
        // from the end of the built-in table to their place between 0400 and 0500.
        std::stable_sort(items.begin(), items.end(),
                         [](const TSDXMItem& a, const TSDXMItem& b) { return a.Code < b.Code; });
        for (TSDXMItem& item : items) AddItem(std::move(item));

        // Names come from the entries only: the alias lists are filled afterwards, so the
        // items without an entry (9901, 9999, 0301, 0112, 0113) keep empty names.
        for (const TNamedItem& named : NamedItems) {
            if (SetByConstructorOnly(named.Item)) continue;
            // The qualified call reads the table only, past the alias fallback of the override.
            // CBCZJY therefore gets code 0301 with an empty name, although GetNameByCode finds the
            // alias of 0301 once the load is done.
            Named(named.Item) = {named.Code, TBaseCodeDict::GetNameByCode(named.Code)};
        }
        SetAliases({std::begin(AliasItems), std::end(AliasItems)});
        // Needs the complete table: of the 43 items, the ten of group 01 and 0903 stay out, which
        // leaves 32.
        FillNonWageCodes(RestrictedShareCode);
        return 0;
    });
}

// Every column must grow by one element per call; one left out here would shift the answers for
// all later items.
void TSDXMCodeDict::AddItem(TSDXMItem item) {
    FTable.Add(item.Code, item.Name, item.Name);
    FZspms.push_back(std::move(item.Zspm));
    FNewCodes.push_back(std::move(item.NewCode));
    FSdzms.push_back(std::move(item.Sdzm));
}

void TSDXMCodeDict::SetAliases(std::vector<std::pair<std::string, std::string>> codeNames) {
    FAliasCodes.clear();
    FAliasNames.clear();
    for (auto& [code, name] : codeNames) {
        FAliasCodes.push_back(std::move(code));
        FAliasNames.push_back(std::move(name));
    }
}

// Tests the first two characters, so 0100 to 0111 drop out while 1001 stays. The codes are copied,
// so the list has to be filled again whenever the table changes.
void TSDXMCodeDict::FillNonWageCodes(std::string_view restrictedShareCode) {
    FNonWageCodes.Clear();
    for (const std::string& code : FTable.Codes().Items()) {
        if (!rtl::StartsText("01", code) && code != restrictedShareCode) FNonWageCodes.Add(code);
    }
}

// nullptr means an unknown code, an empty list a known item without sub-items. The pointer leads
// into FSdzms and must not be kept across Clear or AddItem.
const rtl::TStringList* TSDXMCodeDict::Sdzm(std::string_view code) {
    return At(FSdzms, IndexOfCode(code));
}

std::string TSDXMCodeDict::GetZspmByName(std::string_view name) {
    return TextAt(FZspms, IndexOfName(name));
}

std::string TSDXMCodeDict::GetZspmByCode(std::string_view code) {
    return TextAt(FZspms, IndexOfCode(code));
}

// The first search that succeeds decides, with the code tried last. Both 股票转让所得 and 0901 give
// 101060904.
std::string TSDXMCodeDict::GetZspmByText(std::string_view text) {
    int32_t index = IndexOfName(text);
    if (index < 0) index = IndexOfExt(text);
    if (index < 0) index = IndexOfCode(text);
    return TextAt(FZspms, index);
}

std::string TSDXMCodeDict::GetSdxmNewCode(std::string_view code) {
    return TextAt(FNewCodes, IndexOfCode(code));
}

// False does not imply a wage item: 0903 and codes without an entry, such as 0301, give false too.
bool TSDXMCodeDict::IsNonWageItem(std::string_view code) {
    return FNonWageCodes.IndexOf(code) >= 0;
}

// With a comma as separator and an apostrophe as quote, the result after a load starts
// '0200','0400','0401'.
std::string TSDXMCodeDict::GetNonWageCodesList(std::string_view sep, std::string_view quote) {
    std::vector<std::string> parts;
    for (const std::string& code : FNonWageCodes.Items()) parts.push_back(QuotedBy(quote, code));
    return rtl::Join(parts, sep);
}

// Walks the same codes in the same order as GetNonWageCodesList, so the two results match position
// by position.
std::string TSDXMCodeDict::GetNonWageNamesList(std::string_view sep, std::string_view quote) {
    std::vector<std::string> parts;
    for (const std::string& code : FNonWageCodes.Items())
        parts.push_back(QuotedBy(quote, GetNameByCode(code)));
    return rtl::Join(parts, sep);
}

// Aliases count here as well, so 0301 yields a name. Codes without a name are skipped, so a name's
// position need not be that of its code.
std::string TSDXMCodeDict::GetNamesByCodes(std::string_view codes) {
    rtl::TStringList list;
    list.SetCommaText(codes);
    std::string names;
    for (int i = 0; i < list.Count(); ++i) {
        const std::string name = GetNameByCode(list[i]);
        if (name.empty()) continue;
        names += name;
        if (i < list.Count() - 1) names += ",";
    }
    return names;
}

std::string TSDXMCodeDict::GetSdzmValues(std::string_view code) {
    const rtl::TStringList* sdzm = Sdzm(code);
    if (!sdzm) return {};
    std::vector<std::string> values;
    for (int i = 0; i < sdzm->Count(); ++i) values.push_back(sdzm->ValueFromIndex(i));
    return rtl::Join(values, ",");
}

std::string TSDXMCodeDict::GetSdzmNames(std::string_view code) {
    const rtl::TStringList* sdzm = Sdzm(code);
    if (!sdzm) return {};
    std::vector<std::string> names;
    for (int i = 0; i < sdzm->Count(); ++i) names.push_back(sdzm->Names(i));
    return rtl::Join(names, ",");
}

int32_t TSDXMCodeDict::IndexOfSdzmName(std::string_view code, std::string_view name) {
    const rtl::TStringList* sdzm = Sdzm(code);
    return sdzm ? sdzm->IndexOfName(name) : -1;
}

// Compares value by value, ignoring case; among equal values the first one is found. -1 stands for
// an unknown code as well as an unknown value.
int32_t TSDXMCodeDict::IndexOfSdzmValue(std::string_view code, std::string_view value) {
    const rtl::TStringList* sdzm = Sdzm(code);
    if (!sdzm) return -1;
    for (int i = 0; i < sdzm->Count(); ++i)
        if (rtl::SameText(sdzm->ValueFromIndex(i), value)) return i;
    return -1;
}

int32_t TSDXMCodeDict::GetSdzmCount(std::string_view code) {
    const rtl::TStringList* sdzm = Sdzm(code);
    return sdzm ? sdzm->Count() : 0;
}

std::string TSDXMCodeDict::GetSdzmValue(std::string_view code, std::string_view name) {
    const rtl::TStringList* sdzm = Sdzm(code);
    return sdzm ? sdzm->Values(name) : std::string();
}

// A found index implies that the list exists; the first sub-item with the value supplies the name.
std::string TSDXMCodeDict::GetSdzmName(std::string_view code, std::string_view value) {
    const rtl::TStringList* sdzm = Sdzm(code);
    const int32_t index = IndexOfSdzmValue(code, value);
    return sdzm && index >= 0 ? sdzm->Names(index) : std::string();
}

}  // namespace codedict
