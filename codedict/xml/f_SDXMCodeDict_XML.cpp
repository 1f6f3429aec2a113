#include "codedict/xml/f_SDXMCodeDict_XML.h"

#include <algorithm>
#include <iterator>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "codedict/f_CodeDictRegistry.h"
#include "codedict/f_RuleParsers.h"
#include "codedict/xml/f_XmlRuleRows.h"
#include "framework/f_ServiceFramework.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/Text.h"

namespace codedict {

namespace {

using enum TSDXMNamed;

constexpr const char* ItemsUpdateGuard = "TSDXMCodeDict.DoUpdateDict";
constexpr const char* DividendItem = "0701";
constexpr const char* ProvincialAwardItem = "1001";
// Not a separate item in this scheme.
constexpr const char* SkippedItem = "0105";
constexpr const char* PzbRestrictedShareCode = "0904";

// Items the rule file may lack, added with the tax item code of their parent row. They also
// give the named getters of these items their fixed codes and names.
struct TBuiltInSubItem {
    const char* Code;
    const char* Name;
    const char* NewCode;  // nullptr: the code
    TSDXMNamed Item;
};

constexpr TBuiltInSubItem BuiltInSubItems[] = {
    {"0702", "三板市场股息红利所得", nullptr, SBSCGXHL},
    {"0703", "证券资金利息所得", nullptr, ZQZJLX},
    {"0704", "国债利息", nullptr, GZLX},
    {"0705", "国家发行的金融债券利息", nullptr, JRZQLX},
    {"0706", "地方政府债券利息", nullptr, DFZFZQLX},
    {"0707", "储蓄存款利息所得", nullptr, CXCKLX},
    {"0799", "其他利息、股息、红利所得", nullptr, QTLXGXHL},
    {"1002", "外国组织和国际组织奖金", nullptr, WGZZJJ},
    {"1003", "见义勇为奖金", nullptr, JYYWJJ},
    {"1004", "举报、协查违法犯罪奖金", nullptr, JBXCJJ},
    {"1005", "社会福利募捐奖金、体彩奖金", nullptr, SHFLMJJJ},
    {"1006", "有奖发票奖金", nullptr, YJFPJJ},
    {"1099", "其他偶然所得", nullptr, QTORSD},
    {"0401", "一般劳务报酬所得", "101060400", YBLWBC},
    {"0402", "保险营销员劳务报酬所得", "101060400", BXYXYLWBC},
    {"0403", "证券经纪人劳务报酬所得", "101060400", ZQJJRLWBC},
    {"0499", "其他劳务报酬所得", "101060400", QTLWBC},
};

// The named items whose names loading takes from the list (entries, then aliases); a given
// name replaces an empty one.
struct TLoadedNamed {
    TSDXMNamed Item;
    const char* Code;
    const char* NameIfEmpty;
};

constexpr TLoadedNamed LoadedNamedItems[] = {
    {CCZL, "0801", ""},
    {CCZR, "0901", ""},
    {GC, "0501", ""},
    {SSGSGXHL, "0701", ""},
    {LWBC, "0401", ""},
    {SBJJJ, "1001", ""},
    {CCPM, "0905", ""},
    {Item9901, "9901", ""},
    {TXQSYF, "0601", ""},
    {ZCGZXJ, "0101", ""},
    {WJRYZCGZXJ, "0102", ""},
    {QNYCXJJ, "0103", ""},
    {WJRYSYJJ, "0104", ""},
    {Item0105, "0105", ""},
    {Item0106, "0106", ""},
    {NTYCXBCJ, "0107", ""},
    {JCLDHTBCJ, "0108", ""},
    {GRGQJL, "0109", ""},
    {QYNJ, "0110", ""},
    {TQTXBT, "0111", ""},
    {XSGZR, "0904", ""},
    {Item0112, "0112", "企业年金（领取）"},
    {Item0113, "0113", "职业年金（领取）"},
    {GZXJ, "0100", "工资薪金"},
    {JYSD, "0201", "生产、经营"},
    {CBCZJY, "0301", "承包经营、承租经营"},
    {GRFWZR, "0902", "房屋转让所得"},
    {GRFWCZ, "0802", ""},
    {QTCCZL, "0803", ""},
    {GQZR, "0906", ""},
    {GPZR, "0907", ""},
    {QTCCZR, "0999", ""},
    {Item9999, "9999", ""},
};
static_assert(std::size(LoadedNamedItems) + std::size(BuiltInSubItems) ==
              static_cast<size_t>(TSDXMNamed::Count));

// Names for codes of this scheme that have no entry of their own.
constexpr std::pair<const char*, const char*> PzbAliasItems[] = {
    {"0100", "工资薪金"},     {"0201", "生产、经营"},   {"0301", "承包经营、承租经营"},
    {"0902", "房屋转让所得"}, {"0801", "财产租赁所得"}, {"0901", "财产转让所得"},
};

// The sub-items of a row: "Sdzmdm=Sdzmmc" for each "Sdzm" element that has both.
rtl::TStringList ReadSdzm(pugi::xml_node row) {
    rtl::TStringList sdzm;
    for (auto sub = row.child("Sdzm"); sub; sub = NextElement(sub)) {
        if (!sub.attribute("Sdzmdm") || !sub.attribute("Sdzmmc")) continue;
        sdzm.Add(AttrText(sub, "Sdzmdm") + "=" + AttrText(sub, "Sdzmmc"));
    }
    return sdzm;
}

// The tax item code of a built-in item's parent among the collected rule rows; raises when the
// parent is not there.
std::string ParentZspm(std::span<const TSDXMItem> rows, std::string_view code) {
    const char* parent = rtl::StartsText("07", code)   ? DividendItem
                         : rtl::StartsText("10", code) ? ProvincialAwardItem
                                                       : nullptr;
    for (const TSDXMItem& row : rows) {
        if (!parent || row.Code == parent) return row.Zspm;
    }
    throw rtl::Exception(rtl::Format("所得项目[%s]缺少上级项目[%s]", {code, parent ? parent : ""}));
}

void SDXMXmlInit() {
    RegisterCodeDictClass<TCodeDictKind::SDXM, TSDXMCodeDict_XML>(TCodeDictBuild::Xml);
}

void SDXMXmlFinal() { UnRegisterCodeDictClass(TCodeDictKind::SDXM, TCodeDictBuild::Xml); }

const framework::TUnitRegistration SDXMXmlRegistration(SDXMXmlInit, SDXMXmlFinal);

}  // namespace

TSDXMCodeDict_XML::TSDXMCodeDict_XML() {
    FLxID = "1001";
    for (const TLoadedNamed& named : LoadedNamedItems) Named(named.Item) = {named.Code, ""};
    for (const TBuiltInSubItem& item : BuiltInSubItems) Named(item.Item) = {item.Code, item.Name};
}

int32_t TSDXMCodeDict_XML::DoUpdateDict(int32_t) {
    return framework::RunGuarded(ErrorInfo(), ItemsUpdateGuard, [&] {
        Clear();
        LogDictUpdate(FDictName, FLxID);
        TRuleXml rules;
        if (LoadRuleXml(FDictName, FLxID, ErrorInfo(), rules) != 0) return -1;

        std::vector<TSDXMItem> items;
        ReadRuleRows(rules.FirstRow, ErrorInfo(), ItemsUpdateGuard, [&](pugi::xml_node row) {
            TSDXMItem item{RuleAttr(row, "Sdxmbm"),
                           RuleAttr(row, "Sdxmmc"),
                           RuleAttr(row, "Zspmdm"),
                           RuleAttr(row, "Sdxmdmnew"),
                           {}};
            if (rtl::SameText(item.Code, SkippedItem)) return;
            if (item.Code == DividendItem) item.Name = "上市公司股息红利所得（沪市、深市、创业板）";
            if (item.Code == ProvincialAwardItem) item.Name = "省级、部级、军级奖金";
            item.Sdzm = ReadSdzm(row);
            items.push_back(std::move(item));
        });
        const size_t ruleRows = items.size();
        for (const TBuiltInSubItem& builtIn : BuiltInSubItems) {
            const auto collected = [&](const TSDXMItem& item) { return item.Code == builtIn.Code; };
            if (std::any_of(items.begin(), items.end(), collected)) continue;
            // The parent is a row of the file, not an item added here.
            std::string zspm = ParentZspm({items.data(), ruleRows}, builtIn.Code);
            items.push_back({builtIn.Code,
                             builtIn.Name,
                             std::move(zspm),
                             builtIn.NewCode ? builtIn.NewCode : builtIn.Code,
                             {}});
        }
        std::stable_sort(items.begin(), items.end(), [](const TSDXMItem& a, const TSDXMItem& b) {
            return rtl::CompareText(a.Code, b.Code) < 0;
        });
        for (TSDXMItem& item : items) AddItem(std::move(item));

        SetAliases({std::begin(PzbAliasItems), std::end(PzbAliasItems)});
        for (const TLoadedNamed& named : LoadedNamedItems) {
            std::string name = GetNameByCode(named.Code);
            if (name.empty()) name = named.NameIfEmpty;
            Named(named.Item) = {named.Code, std::move(name)};
        }
        FillNonWageCodes(PzbRestrictedShareCode);
        return 0;
    });
}

}  // namespace codedict
