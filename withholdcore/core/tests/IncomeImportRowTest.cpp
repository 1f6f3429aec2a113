#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "framework/f_ColumnInfoImpl.h"
#include "withholdcore/core/f_Ulv_YKYJ_IncomeImportRow.h"
#include "withholdcore/core/f_Ulv_YKYJ_MgrImpl.h"

namespace withholdcore {
namespace {

// Item codes as the dictionary would give them; the reading treats them as opaque texts.
constexpr const char* WageGroup = "01";
constexpr const char* NormalWage = "0101";
constexpr const char* Termination = "0107";
constexpr const char* Labour = "04";
constexpr const char* GeneralLabour = "0401";
constexpr const char* Annuity = "0108";

class TFakeLookup final : public IIncomeImportLookup {
public:
    std::string SDXMCodeByName(std::string_view name) override { return Find(SDXM, name); }
    std::string SDXMNameByCode(std::string_view code) override {
        for (const auto& [name, c] : SDXM)
            if (c == code) return name;
        return {};
    }
    std::string ZZLXCodeByName(std::string_view name) override { return Find(ZZLX, name); }

    std::map<std::string, std::string, std::less<>> SDXM = {
        {"正常工资薪金", NormalWage}, {"解除劳动合同一次性补偿金", Termination}};
    std::map<std::string, std::string, std::less<>> ZZLX = {{"居民身份证", "201"}};

private:
    static std::string Find(const std::map<std::string, std::string, std::less<>>& map,
                            std::string_view key) {
        auto it = map.find(key);
        return it == map.end() ? std::string() : it->second;
    }
};

TIncomeImportKinds Kinds(const std::string& own, bool equity = false) {
    TIncomeImportKinds kinds;
    kinds.Own = own;
    kinds.OwnRow = own == Labour ? GeneralLabour : own;
    kinds.WageGroup = WageGroup;
    kinds.NormalWage = NormalWage;
    kinds.Labour = Labour;
    kinds.Termination = Termination;
    kinds.Equity = equity;
    return kinds;
}

// The manager's columns: caption, property, column type.
rtl::Ref<framework::TColumnInfos> Columns() {
    const struct {
        const char* Caption;
        const char* Prop;
        int32_t Type;
    } columns[] = {{"姓名", "XM", 0},
                   {"*证照类型", "ZZLX", 0},
                   {"*证照号码", "ZZHM", 0},
                   {"所得项目", "SDXM", 0},
                   {"本期收入", "SRE", ColumnMoney},
                   {"本期免税收入", "MSSD", ColumnMoney},
                   {"行权股票的每股市场价格", "GPQQXQGPMGJG", ColumnFloat},
                   {"备注", "BZ", 0}};
    auto list = rtl::MakeRef<framework::TColumnInfos>();
    for (const auto& c : columns) {
        rtl::Ref<framework::IColumnInfo> column = rtl::MakeRef<framework::TColumnInfo>();
        column->SetCaption(c.Caption);
        column->SetPropName(c.Prop);
        column->SetColumnType(c.Type);
        list->Add(column);
    }
    return list;
}

// Every column mapped to the workbook column of its position, but the item (unless asked) and a
// caption the manager lacks.
std::vector<TExcelColumnInfoRec> Mapping(bool withItem = true) {
    const char* captions[] = {"姓名",         "*证照类型", "*证照号码", "所得项目", "本期收入",
                              "本期免税收入", "行权股票的每股市场价格", "备注",     "未知列"};
    std::vector<TExcelColumnInfoRec> mapping;
    for (int32_t i = 0; i < static_cast<int32_t>(std::size(captions)); ++i) {
        TExcelColumnInfoRec entry;
        entry.Caption = captions[i];
        entry.ExcelCaption = std::string(" ") + captions[i] + " ";
        entry.ExcelColIndex = i == 3 && !withItem ? -1 : i;
        mapping.push_back(entry);
    }
    return mapping;
}

// Cells in the mapping's order: name, type, number, item, income, tax-free, price, remark, other.
using TCells = std::vector<std::string>;
TCells Cells(const std::string& item, const std::string& sre, const std::string& mssd = "",
             const std::string& price = "", const std::string& remark = "") {
    return {"张三", " 居民身份证 ", " 110101198501010011 ", item, sre, mssd, price, remark, "x"};
}

TEST(IncomeImportRowTest, ThePlanFindsTheKeysAndTheColumnsEachEntrySets) {
    auto columns = Columns();
    const TIncomeImportPlan plan = MakeIncomeImportPlan(Mapping(), *columns, Kinds(WageGroup));
    EXPECT_EQ(plan.ZZLXEntry, 1);
    EXPECT_EQ(plan.ZZHMEntry, 2);
    EXPECT_EQ(plan.SDXMEntry, 3);
    EXPECT_EQ(plan.ZZLXCaption, "*证照类型");
    EXPECT_EQ(plan.ZZHMCaption, "*证照号码");
    EXPECT_EQ(plan.SDXMCaption, "所得项目");
    ASSERT_EQ(plan.Columns.size(), 9u);
    // The keys and a caption the manager lacks set nothing.
    const bool stored[] = {true, false, false, true, true, true, true, true, false};
    for (size_t i = 0; i < plan.Columns.size(); ++i)
        EXPECT_EQ(plan.Columns[i].Stored, stored[i]) << i;
    EXPECT_EQ(plan.Columns[4].Prop, "SRE");
    EXPECT_TRUE(plan.Columns[4].Number);
    EXPECT_FALSE(plan.Columns[7].Number);
    EXPECT_EQ(plan.Columns[6].Digits, 2);  // not an equity manager
    EXPECT_EQ(MakeIncomeImportPlan(Mapping(), *columns, Kinds(WageGroup, true)).Columns[6].Digits,
              4);
    // The item's name becomes its code through the manager; the other texts go to their
    // properties as they are.
    const bool plain[] = {true, false, false, false, true, true, true, true, false};
    for (size_t i = 0; i < plan.Columns.size(); ++i)
        EXPECT_EQ(plan.Columns[i].Plain, plain[i]) << i;

    // A key entry without a workbook column is not found; the annuity heading names the item.
    auto mapping = Mapping(false);
    mapping[2].ExcelColIndex = -1;
    mapping[0].Caption = "年金类型";
    const TIncomeImportPlan partial = MakeIncomeImportPlan(mapping, *columns, Kinds(WageGroup));
    EXPECT_EQ(partial.ZZHMEntry, -1);
    EXPECT_EQ(partial.SDXMEntry, 0);
}

// Which item a row is made of, by the manager and the item cell.
TEST(IncomeImportRowTest, TheItemComesFromTheCellOnlyForTheGroupManagers) {
    struct TCase {
        const char* Own;
        const char* Cell;
        const char* SDXM;
        const char* Unknown;
    };
    const TCase cases[] = {
        {WageGroup, " 解除劳动合同一次性补偿金 ", Termination, ""},
        {WageGroup, "", NormalWage, ""},
        {WageGroup, "年终奖", NormalWage, "年终奖"},
        {Labour, "", GeneralLabour, ""},
        {Labour, "稿酬", GeneralLabour, "稿酬"},
        {Labour, "正常工资薪金", NormalWage, ""},  // the manager refuses it when making the row
        {NormalWage, "解除劳动合同一次性补偿金", NormalWage, ""},
        {Annuity, "正常工资薪金", Annuity, ""},
    };
    auto columns = Columns();
    TFakeLookup lookup;
    TIncomeImportRow row;
    for (const TCase& c : cases) {
        const TIncomeImportPlan plan = MakeIncomeImportPlan(Mapping(), *columns, Kinds(c.Own));
        ParseIncomeRow(plan, Cells(c.Cell, "1"), lookup, row);
        EXPECT_EQ(row.SDXM, c.SDXM) << c.Own << " " << c.Cell;
        EXPECT_EQ(row.UnknownSDXM, c.Unknown) << c.Own << " " << c.Cell;
        EXPECT_EQ(row.ZZLX, "201");
        EXPECT_EQ(row.ZZHM, "110101198501010011");
    }
}

// What each mapped cell sets: trimmed texts, amounts as plain numbers rounded to their decimals.
TEST(IncomeImportRowTest, AmountsArePlainNumbersRoundedAndBlanksSetNothing) {
    using S = TIncomeImportValue::TState;
    struct TCase {
        const char* Item;
        const char* Cell;
        int32_t Entry;
        bool Equity;
        S State;
        const char* Text;
    };
    const TCase cases[] = {
        {"", " 1000 ", 4, false, S::Set, "1000.00"},
        {"", "12.345", 4, false, S::Set, "12.35"},
        {"", "-0.005", 4, false, S::Set, "-0.01"},
        {"", "1,000", 4, false, S::BadNumber, ""},
        {"", "￥12", 4, false, S::BadNumber, ""},
        {"", "abc", 4, false, S::BadNumber, ""},
        {"", "  ", 4, false, S::Skip, ""},
        // A blank tax-free amount is 0 for a termination compensation only.
        {"", "", 5, false, S::Skip, ""},
        {"解除劳动合同一次性补偿金", "", 5, false, S::Set, "0.00"},
        {"解除劳动合同一次性补偿金", "", 4, false, S::Skip, ""},
        // Prices keep four decimals in an equity manager.
        {"", "12.3456", 6, false, S::Set, "12.35"},
        {"", "12.3456", 6, true, S::Set, "12.3456"},
        {"", " 三月工资 ", 7, false, S::Set, "三月工资"},
    };
    auto columns = Columns();
    TFakeLookup lookup;
    TIncomeImportRow row;
    for (const TCase& c : cases) {
        const TIncomeImportPlan plan =
            MakeIncomeImportPlan(Mapping(), *columns, Kinds(WageGroup, c.Equity));
        TCells cells = Cells(c.Item, "");
        cells[c.Entry] = c.Cell;
        ParseIncomeRow(plan, cells, lookup, row);
        ASSERT_EQ(row.Values.size(), plan.Columns.size());
        const TIncomeImportValue& value = row.Values[c.Entry];
        EXPECT_EQ(value.State, c.State) << c.Cell;
        if (c.State == S::Set) EXPECT_EQ(value.Text, c.Text) << c.Cell;
        // The keys and the unknown column set nothing, whatever their cells hold.
        for (size_t key : {1, 2, 8}) EXPECT_EQ(row.Values[key].State, S::Skip) << key;
    }
}

// The row object is kept from row to row: nothing of a row stays in the next.
TEST(IncomeImportRowTest, AReusedRowKeepsNothingOfTheRowBefore) {
    auto columns = Columns();
    const TIncomeImportPlan plan = MakeIncomeImportPlan(Mapping(), *columns, Kinds(WageGroup));
    TFakeLookup lookup;
    TIncomeImportRow row;
    ParseIncomeRow(plan, Cells("年终奖", "100", "", "", "备注"), lookup, row);
    EXPECT_EQ(row.UnknownSDXM, "年终奖");
    EXPECT_EQ(row.Values[7].State, TIncomeImportValue::Set);
    TCells next = Cells("", "", "", "", "");
    next[0] = "";
    next[1] = "护照";
    next[2] = "";
    ParseIncomeRow(plan, next, lookup, row);
    EXPECT_EQ(row.UnknownSDXM, "");
    EXPECT_EQ(row.SDXM, NormalWage);
    EXPECT_EQ(row.ZZLX, "");
    EXPECT_EQ(row.ZZHM, "");
    for (const auto& value : row.Values) EXPECT_EQ(value.State, TIncomeImportValue::Skip);
    // Fewer cells than entries read as blanks.
    ParseIncomeRow(plan, TCells{"张三"}, lookup, row);
    EXPECT_EQ(row.ZZHM, "");
    EXPECT_EQ(row.Values[4].State, TIncomeImportValue::Skip);
}

TEST(IncomeImportRowTest, TheReasonOfAnUnsupportedItemNamesIt) {
    TFakeLookup lookup;
    TIncomeImportRow row;
    row.SDXM = Termination;
    EXPECT_EQ(UnsupportedSDXMText(row, lookup), "[解除劳动合同一次性补偿金]为不支持的所得项目。");
    row.UnknownSDXM = "年终奖";
    EXPECT_EQ(UnsupportedSDXMText(row, lookup), "[年终奖]为不支持的所得项目。");
    row.UnknownSDXM.clear();
    row.SDXM = "9999";  // a code without a name
    EXPECT_EQ(UnsupportedSDXMText(row, lookup), "[9999]为不支持的所得项目。");
}

}  // namespace
}  // namespace withholdcore
