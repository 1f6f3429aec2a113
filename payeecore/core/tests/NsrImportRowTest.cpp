#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "framework/f_ColumnInfoImpl.h"
#include "payeecore/core/f_NsrImportRow.h"

namespace payeecore {
namespace {

// Document kind codes as the dictionary would give them; the reading treats them as texts.
constexpr const char* SFZ = "201";
constexpr const char* ZGHZ = "208";
constexpr const char* WGHZ = "227";

class TFakeLookup final : public INsrImportLookup {
public:
    std::string ZZLXCodeByName(std::string_view name) override {
        auto it = Kinds.find(name);
        return it == Kinds.end() ? std::string() : it->second;
    }
    std::map<std::string, std::string, std::less<>> Kinds = {
        {"居民身份证", SFZ}, {"中国护照", ZGHZ}, {"外国护照", WGHZ}};
};

TNsrImportCodes Codes() {
    TNsrImportCodes codes;
    codes.SFZ = SFZ;
    codes.ZGHZ = ZGHZ;
    codes.China = "156";
    codes.ForeignNameKinds = std::string("|") + WGHZ + "|233|";
    codes.AgentName = "示例科技有限公司";
    codes.NoLeavingDate = "1899-12-30";
    return codes;
}

// The person columns: caption and property.
rtl::Ref<framework::TColumnInfos> Columns() {
    const std::pair<const char*, const char*> columns[] = {
        {"姓名", "XM"},          {"证照类型", "ZZLX"},        {"证照号码", "ZZHM"},
        {"性别", "XB"},          {"出生日期", "CSNY"},        {"离职日期", "LZRQ"},
        {"中文名", "XMZW"},      {"部门", "BMID"},            {"国籍(地区)", "GJ"},
        {"联系地址省", "LXDZ_SHENG"}, {"联系地址市", "LXDZ_SHI"}, {"联系地址", "LXDZ"},
        {"户籍省", "HJSZD_SHENG"}, {"是否境外人员", "SFJWRY"},  {"不导入", "BZ"}};
    auto list = rtl::MakeRef<framework::TColumnInfos>();
    for (const auto& [caption, prop] : columns) {
        rtl::Ref<framework::IColumnInfo> column = rtl::MakeRef<framework::TColumnInfo>();
        column->SetCaption(caption);
        column->SetPropName(prop);
        list->Add(column);
    }
    return list;
}

TExcelColumnInfoRec Entry(const char* prop, int32_t col, const char* excelCaption = "") {
    TExcelColumnInfoRec entry;
    entry.PropName = prop;
    entry.ExcelColIndex = col;
    entry.ExcelCaption = excelCaption;
    return entry;
}

// The template mapping: a province mapped and the city not, a property the person has no column
// of. Cells go by entry, not by workbook column.
std::vector<TExcelColumnInfoRec> TemplateMapping() {
    return {Entry("XM", 0, " 姓名 "), Entry("ZZLX", 1), Entry("ZZHM", 2, "*证照号码"),
            Entry("XB", 3),         Entry("CSNY", 4), Entry("LZRQ", 5),
            Entry("XMZW", 6),       Entry("BMID", 7), Entry("GJ", 8),
            Entry("LXDZ_SHENG", 9), Entry("LXDZ_SHI", -1), Entry("LXDZ", 10),
            Entry("QTXX", 11)};
}

std::vector<std::string> TemplateCells(const std::string& kind) {
    return {"张三", " " + kind + " ", " x1234 ", "", "", "", "", "", "", "", "", "", "其他"};
}

TEST(NsrImportRowTest, TheTemplatePlanFindsTheKeysHeadingsAndGroups) {
    auto columns = Columns();
    const TNsrTemplatePlan plan = MakeNsrTemplatePlan(TemplateMapping(), *columns);
    EXPECT_EQ(plan.ZZLXEntry, 1);
    EXPECT_EQ(plan.ZZHMEntry, 2);
    EXPECT_EQ(plan.HeadingTexts, (std::vector<std::string>{"姓名", "*证照号码"}));
    EXPECT_EQ(plan.EarlyEntries[0], 8);  // GJ
    EXPECT_EQ(plan.EarlyEntries[1], -1);
    EXPECT_EQ(plan.Address[0].Levels[0], 9);
    EXPECT_EQ(plan.Address[0].Levels[1], -1);  // an entry without a workbook column
    EXPECT_EQ(plan.Address[0].Detail, 11);
    EXPECT_EQ(plan.Address[1].Detail, -1);
    ASSERT_EQ(plan.Known.size(), 13u);
    EXPECT_TRUE(plan.Known[0]);
    EXPECT_FALSE(plan.Known[12]);

    // The first entry of a key decides: one without a workbook column is a missing key.
    auto mapping = TemplateMapping();
    mapping.insert(mapping.begin(), Entry("ZZLX", -1));
    EXPECT_EQ(MakeNsrTemplatePlan(mapping, *columns).ZZLXEntry, -1);
}

// What a template cell sets, by its property, its text and the row's document kind.
TEST(NsrImportRowTest, TemplateCellsSetTheirTextsByTheRulesOfTheirProperty) {
    struct TCase {
        const char* Kind;
        int32_t Entry;
        const char* Cell;
        TNsrCellValue::TState State;
        const char* Text;
    };
    using S = TNsrCellValue::TState;
    const TCase cases[] = {
        {"居民身份证", 0, " 张三 ", S::Set, " 张三 "},  // as written: the conversion trims
        {"居民身份证", 0, "", S::Skip, ""},
        {"居民身份证", 2, " x1234 ", S::Set, " X1234 "},
        {"居民身份证", 4, "1985-01-05", S::Skip, ""},  // the identity number holds the date
        {"外国护照", 4, "1985-01-05", S::Set, "1985-01-05"},
        {"居民身份证", 5, " ", S::Set, "1899-12-30"},
        {"居民身份证", 5, "2020-06-30", S::Set, "2020-06-30"},
        {"外国护照", 6, "约翰", S::Set, "约翰"},
        {"中国护照", 6, "约翰", S::Skip, ""},
        {"", 6, "约翰", S::Skip, ""},  // an unknown kind is no foreigner's
        {"居民身份证", 7, "示例科技有限公司", S::Skip, ""},
        {"居民身份证", 7, "财务部", S::Set, "财务部"},
        {"居民身份证", 12, "其他", S::Skip, ""},  // no person column
    };
    auto columns = Columns();
    const TNsrTemplatePlan plan = MakeNsrTemplatePlan(TemplateMapping(), *columns);
    const TNsrImportCodes codes = Codes();
    TFakeLookup lookup;
    TNsrTemplateRow row;
    for (const TCase& c : cases) {
        auto cells = TemplateCells(c.Kind);
        cells[c.Entry] = c.Cell;
        ParseNsrTemplateRow(plan, cells, codes, lookup, row);
        ASSERT_EQ(row.Values.size(), plan.Props.size());
        EXPECT_EQ(row.Values[c.Entry].State, c.State) << c.Kind << " " << c.Entry;
        if (c.State == S::Set) EXPECT_EQ(row.Values[c.Entry].Text, c.Text) << c.Entry;
    }
}

TEST(NsrImportRowTest, TemplateKeysKindEarlyColumnsAndAddress) {
    auto columns = Columns();
    const TNsrTemplatePlan plan = MakeNsrTemplatePlan(TemplateMapping(), *columns);
    const TNsrImportCodes codes = Codes();
    TFakeLookup lookup;
    TNsrTemplateRow row;
    for (const auto& [kind, abroad] : {std::pair{"居民身份证", false}, {"中国护照", false},
                                       {"外国护照", true}, {"", true}}) {
        ParseNsrTemplateRow(plan, TemplateCells(kind), codes, lookup, row);
        EXPECT_EQ(row.Abroad, abroad) << kind;
    }
    auto cells = TemplateCells("居民身份证");
    cells[8] = " 中国 ";
    cells[9] = "  ";
    ParseNsrTemplateRow(plan, cells, codes, lookup, row);
    EXPECT_EQ(row.ZZLX, SFZ);
    EXPECT_EQ(row.ZZHM, "x1234");  // trimmed; upper case only as the mapped column
    EXPECT_EQ(row.Early[0].State, TNsrCellValue::Set);
    EXPECT_EQ(row.Early[0].Text, "中国");
    EXPECT_EQ(row.Early[1].State, TNsrCellValue::Skip);
    // A mapped level is set even blank; one without a column is not.
    EXPECT_EQ(row.Levels[0][0].State, TNsrCellValue::Set);
    EXPECT_EQ(row.Levels[0][0].Text, "");
    EXPECT_EQ(row.Levels[0][1].State, TNsrCellValue::Skip);
    EXPECT_TRUE(row.AddressBlank[0]);
    EXPECT_TRUE(row.AddressBlank[2]);

    cells[11] = " 人民路1号 ";
    ParseNsrTemplateRow(plan, cells, codes, lookup, row);
    EXPECT_EQ(row.Details[0], "人民路1号");
    EXPECT_FALSE(row.AddressBlank[0]);
    cells[11] = "";
    cells[9] = "北京市";
    ParseNsrTemplateRow(plan, cells, codes, lookup, row);
    EXPECT_FALSE(row.AddressBlank[0]);
    // Fewer cells than entries read as blanks.
    ParseNsrTemplateRow(plan, std::vector<std::string>{"张三"}, codes, lookup, row);
    EXPECT_EQ(row.ZZHM, "");
    EXPECT_EQ(row.Values[0].State, TNsrCellValue::Set);
    EXPECT_EQ(row.Values[2].State, TNsrCellValue::Skip);
}

TEST(NsrImportRowTest, TheRulePlanNamesTheColumnsOfItsElements) {
    auto columns = Columns();
    const TNsrRulePlan plan = MakeNsrRulePlan(
        {"*姓名", "户籍省", "证照类型", "*证照号码", "不导入", "未知列", "联系地址省", "性别"},
        *columns);
    ASSERT_EQ(plan.Elements.size(), 8u);
    EXPECT_EQ(plan.Elements[0].Caption, "姓名");
    EXPECT_EQ(plan.Elements[0].Prop, "XM");
    EXPECT_EQ(plan.ZZLXElement, 2);
    EXPECT_EQ(plan.ZZHMElement, 3);
    // "不导入" imports nothing even where a column has that caption.
    EXPECT_EQ(plan.Elements[4].Prop, "");
    EXPECT_EQ(plan.Elements[5].Prop, "");
    for (size_t i : {1, 2, 3, 6}) EXPECT_TRUE(plan.Elements[i].Special) << i;
    EXPECT_FALSE(plan.Elements[7].Special);
    // The address columns go in the order of the levels, not of the file.
    EXPECT_EQ(plan.AddressElements, (std::vector<int32_t>{6, 1}));
}

TEST(NsrImportRowTest, RuleCellsAreTrimmedAndBlankOnesMarked) {
    auto columns = Columns();
    const TNsrRulePlan plan = MakeNsrRulePlan(
        {"姓名", "证照类型", "证照号码", "性别", "部门", "联系地址省", "未知列"}, *columns);
    const TNsrImportCodes codes = Codes();
    TNsrRuleRow row;
    const std::vector<std::string> cells = {" 张三 ", " 居民身份证 ", " 110101198501050011 ",
                                            "  ",     "示例科技有限公司", " 北京市 ", "x"};
    ParseNsrRuleRow(plan, cells, codes, row);
    EXPECT_EQ(row.ZZLXText, "居民身份证");
    EXPECT_EQ(row.ZZHMText, "110101198501050011");
    EXPECT_EQ(row.Address, (std::vector<std::string>{"北京市"}));
    using S = TNsrCellValue::TState;
    const S states[] = {S::Set, S::Skip, S::Skip, S::Blank, S::Skip, S::Skip, S::Skip};
    ASSERT_EQ(row.Values.size(), std::size(states));
    for (size_t i = 0; i < std::size(states); ++i) EXPECT_EQ(row.Values[i].State, states[i]) << i;
    EXPECT_EQ(row.Values[0].Text, "张三");

    // An empty cell is no blank one; another department is set.
    ParseNsrRuleRow(plan, std::vector<std::string>{"张三", "", "", "", "财务部"}, codes, row);
    EXPECT_EQ(row.Values[3].State, S::Skip);
    EXPECT_EQ(row.Values[4].State, S::Set);
    EXPECT_EQ(row.Values[4].Text, "财务部");
    EXPECT_EQ(row.Address, (std::vector<std::string>{""}));
}

}  // namespace
}  // namespace payeecore
