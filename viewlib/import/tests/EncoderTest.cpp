// The data encoder over small workbooks written by the service library's writer and a small
// dictionary of its own.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "viewlib/import/f_ExcelDataEncode.h"
#include "viewlib/import/tests/ImportTestEnv.h"

namespace withholdview::import {
namespace {

using testenv::TSheet;

// The caption 本月应发 appears nowhere in this dictionary, so it can be matched only through Mapping
// or through a caption stored in the user configuration. 证件号码 and 收入额 are known here just as
// nested ExCaption entries of their fields.
constexpr const char* Dict = R"(<?xml version="1.0" encoding="UTF-8"?>
<DUDIInfoDict>
  <Field FieldName="GH" BaseCaption="工号"/>
  <Field FieldName="XM" BaseCaption="姓名"/>
  <Field FieldName="ZZHM" BaseCaption="证照号码"><A ExCaption="证件号码"/></Field>
  <Field FieldName="SRE" BaseCaption="本期收入"><A ExCaption="收入额"/></Field>
</DUDIInfoDict>
)";

// Pairs of caption=field, separated by commas. The "*" counts as part of the caption: a header
// cell 本期收入 is not found under *本期收入, whereas 本月应发 carries no mark and is found. Two captions may
// lead to one field, as these two do for SRE.
constexpr const char* Mapping = "工号=GH,*姓名=XM,*证照号码=ZZHM,*本期收入=SRE,本月应发=SRE";

// What a load gave: result, data rows, and per description caption -> field.
struct TLoad {
    // A failed load returns -1 as well, so a TLoad that was never filled cannot pass for a
    // successful one.
    int32_t Result = -1;
    int32_t FirstDataRow = -1, LastDataRow = -1, LastColumn = -1;
    std::vector<std::string> Columns;  // "caption=field@index"
};

// Every test runs on a new fixture, which writes the dictionary again. A test may therefore
// overwrite the file, as FailedLoadsLeaveNoColumns does, without disturbing the others.
class EncoderTest : public ::testing::Test {
protected:
    EncoderTest() {
        // The temporary stream is closed at the end of the statement, so the text is on disk
        // before an encoder opens the file.
        std::ofstream(DictFile) << Dict;
        // The caption the agent confirmed earlier for the income: a level-1 match.
        testenv::TImportEnv::UserConfig()->WriteValue("7", "SRE", "应发合计");
    }

    // Loads the rows with an encoder of its own and flattens the outcome into values that compare
    // easily. The columns are asked for after a failed load too and the loop uses them unchecked,
    // so GetColumnItems has to give a list even then.
    TLoad Load(const TSheet& rows, const char* mapping = Mapping) {
        auto encoder = rtl::MakeRef<TExcelDataEncode>();
        TLoad load;
        load.Result = encoder->LoadExcel(Env.Workbook(rows), DictFile + ";", mapping);
        load.FirstDataRow = encoder->GetFirstDataRow();
        load.LastDataRow = encoder->GetLastDataRow();
        load.LastColumn = encoder->GetLastColumn();
        rtl::Ref<IExcelColumnInfoItems> items;
        encoder->GetColumnItems(items);
        for (int32_t i = 0; i < items->GetCount(); ++i) {
            auto item = items->GetColumnItem(i);
            // A column without a field leaves the middle part empty: 收入额 in column 2 without a
            // match reads "收入额=@2".
            load.Columns.push_back(item->GetCaption() + "=" + item->GetZDM() + "@" +
                                   std::to_string(item->GetColumnIndex()));
        }
        return load;
    }

    // Must stay above DictFile: members are initialised in the order of declaration, and DictFile
    // is built from Env.Folder.
    testenv::TImportEnv Env;
    std::string DictFile = (Env.Folder / "dict.xml").string();
};

// The cells follow the order 工号, 姓名, identity number, income. Under a header that starts with 姓名
// they are shifted by one, so the identity column then holds the name; those cases need the cell
// filled, not a valid number.
std::vector<std::string> Row(const std::string& id, const std::string& name = "张伟") {
    return {"G1", name, id, "8500.25"};
}

// The header ends up in the row with the index blankRows: Above(5, ...) puts it in row 5 and the
// first data row in row 6.
TSheet Above(int blankRows, TSheet rows) {
    rows.insert(rows.begin(), blankRows, std::vector<std::string>{});
    return rows;
}

TEST_F(EncoderTest, HeaderRowsColumnsAndLevels) {
    const std::vector<std::string> header = {"工号", "姓名", "证件号码", "本期收入"};
    const std::string id = "110101198501010011";
    // The indexes run from 0 to 57. 本期收入 at 55 is the last column that gets a description; 工号 at
    // 56 gets none, although LastColumn is still expected to be 56. The blank captions from 2 to
    // 54 give no description either.
    std::vector<std::string> wide(58);
    wide[0] = "姓名";
    wide[1] = "证照号码";
    wide[55] = "本期收入";
    wide[56] = "工号";
    std::vector<std::string> wideRow(58, "1");
    // Expected lists the result, first data row, last data row, last column and columns, in that
    // order. An empty column list means that the columns of the case are not compared.
    struct TCase {
        const char* Name;
        TSheet Rows;
        TLoad Expected;
    } cases[] = {
        {"header in row 0",
         {header, Row(id), Row(id)},
         {0, 1, 2, 3, {"工号=GH@0", "姓名=XM@1", "证件号码=ZZHM@2", "本期收入=SRE@3"}}},
        {"header in row 5", Above(5, {header, Row(id)}), {0, 6, 6, 3, {}}},
        {"header in row 10 is not found", Above(10, {header, Row(id)}), {-1, 0, -1, -1, {}}},
        {"blanks and * in header cells",
         {{"工 号", " 姓 名 *", "*证件号码", "本期收入 "}, Row(id)},
         {0, 1, 1, 3, {"工号=GH@0", "姓名=XM@1", "证件号码=ZZHM@2", "本期收入=SRE@3"}}},
        {"empty key cells are counted, not only in a run",
         {header, Row(id), Row(""), Row(id), Row(""), Row(""), Row(id)},
         {0, 1, 3, 3, {}}},
        {"a 57th column is never described",
         {wide, wideRow},
         {0, 1, 1, 56, {"姓名=XM@0", "证照号码=ZZHM@1", "本期收入=SRE@55"}}},
        {"level 1 after level 3 takes the field",
         {{"姓名", "证件号码", "收入额", "应发合计"}, Row(id)},
         {0, 1, 1, 3, {"姓名=XM@0", "证件号码=ZZHM@1", "收入额=@2", "应发合计=SRE@3"}}},
        {"level 3 after level 1 falls back to the mapping",
         {{"姓名", "证件号码", "应发合计", "收入额"}, Row(id)},
         {0, 1, 1, 3, {"姓名=XM@0", "证件号码=ZZHM@1", "应发合计=SRE@2", "收入额=@3"}}},
        // The second column re-targets the first one's description: at an equal level it falls
        // back to the mapping, which knows the caption only with its "*".
        {"two columns of one header text give one description",
         {{"姓名", "证件号码", "本期收入", "本期收入"}, Row(id)},
         {0, 1, 1, 3, {"姓名=XM@0", "证件号码=ZZHM@1", "本期收入=@2"}}},
    };
    for (const auto& c : cases) {
        const TLoad got = Load(c.Rows);
        EXPECT_EQ(got.Result, c.Expected.Result) << c.Name;
        // For a load that is expected to fail, the result code is the whole check; the other
        // expected values of the case are not looked at.
        if (c.Expected.Result != 0) continue;
        EXPECT_EQ(got.FirstDataRow, c.Expected.FirstDataRow) << c.Name;
        // In the case of the empty key cells, those in rows 2, 4 and 5 add up although row 3 lies
        // between them. The data is expected to end at row 3, and the filled row 6 is left out.
        EXPECT_EQ(got.LastDataRow, c.Expected.LastDataRow) << c.Name;
        EXPECT_EQ(got.LastColumn, c.Expected.LastColumn) << c.Name;
        if (!c.Expected.Columns.empty()) EXPECT_EQ(got.Columns, c.Expected.Columns) << c.Name;
    }
}

TEST_F(EncoderTest, ACaptionFoundThroughTheMappingIsLearnedForTheAgent) {
    const TLoad got = Load({{"姓名", "证件号码", "本月应发"}, Row("110101198501010011")});
    ASSERT_EQ(got.Result, 0);
    EXPECT_EQ(got.Columns,
              (std::vector<std::string>{"姓名=XM@0", "证件号码=ZZHM@1", "本月应发=SRE@2"}));
    // The fixture stored 应发合计 under this key, so the load must have replaced the earlier caption.
    EXPECT_EQ(testenv::TImportEnv::UserConfig()->ReadValue("7", "SRE", ""), "本月应发");
    // The next load of the same header finds it through the dictionary at once.
    auto encoder = rtl::MakeRef<TExcelDataEncode>();
    ASSERT_EQ(encoder->LoadExcel(Env.Workbook({{"姓名", "证件号码", "本月应发"},
                                               Row("110101198501010011")}),
                                 DictFile + ";", ""),
              0);
    rtl::Ref<IExcelColumnInfoItems> items;
    ASSERT_EQ(encoder->TryGetColumnItems(items), 0);
    EXPECT_EQ(items->GetColumnItem(2)->GetZDM(), "SRE");
    // GetExcelCaption gives the column letter, not the header text: index 2 is "C".
    EXPECT_EQ(items->GetColumnItem(2)->GetExcelCaption(), "C");
}

TEST_F(EncoderTest, DescriptionsOfMatchedColumns) {
    auto encoder = rtl::MakeRef<TExcelDataEncode>();
    ASSERT_EQ(encoder->LoadExcel(Env.Workbook({{"工号", "姓名", "证件号码", "备注"},
                                               Row("110101198501010011")}),
                                 DictFile + ";", Mapping),
              0);
    rtl::Ref<IExcelColumnInfoItems> items;
    encoder->GetColumnItems(items);
    ASSERT_EQ(items->GetCount(), 4);
    auto name = items->GetColumnItem(1);
    // The text comes with the "*" of the mapping's caption, although the header cell of the
    // workbook has none.
    EXPECT_EQ(name->GetXTSBX(), "*姓名");
    EXPECT_EQ(name->GetColumnState(), csMatch);
    EXPECT_EQ(name->GetImageState(), isMatch);
    // Read by name, the state comes as the enumerator's name rather than its number.
    EXPECT_EQ(name->GetPropTextByName("ColumnState"), "csMatch");
    auto remark = items->GetColumnItem(3);
    EXPECT_EQ(remark->GetZDM(), "");
    EXPECT_EQ(remark->GetColumnState(), csNotImport);
    EXPECT_EQ(remark->GetExcelCaption(), "D");
    EXPECT_EQ(TExcelDataEncode::ColumnLetter(0), "A");
    EXPECT_EQ(TExcelDataEncode::ColumnLetter(26), "AA");
    // Indexes start at 0 and the letters have no zero digit: 55 is 2 * 26 + 3, so the first letter
    // is the second of the alphabet, B, and the last is the one at index 3, D.
    EXPECT_EQ(TExcelDataEncode::ColumnLetter(55), "BD");
    // A new description is empty and not in the list.
    auto fresh = items->NewItem();
    // fresh keeps its item alive during the comparison, so the second item cannot reuse its
    // address.
    EXPECT_NE(fresh.Get(), items->NewItem().Get());
    EXPECT_EQ(items->GetCount(), 4);
    EXPECT_EQ(fresh->GetZDM(), "");
}

TEST_F(EncoderTest, FailedLoadsLeaveNoColumns) {
    auto encoder = rtl::MakeRef<TExcelDataEncode>();
    rtl::Ref<IExcelColumnInfoItems> untouched;
    EXPECT_EQ(encoder->LoadExcel((Env.Folder / "missing.xlsx").string(), DictFile + ";", ""), -1);
    EXPECT_NE(encoder->TryGetColumnItems(untouched), 0);
    EXPECT_FALSE(untouched);
    // A header without any data row.
    EXPECT_EQ(encoder->LoadExcel(Env.Workbook({{"姓名", "证件号码"}}), DictFile + ";", ""), -1);
    // A dictionary without the identity-number entry.
    std::ofstream(DictFile) << "<D><F FieldName=\"XM\" BaseCaption=\"姓名\"/></D>";
    // The workbook has a header and a data row here, which leaves the dictionary as the cause of
    // the failure.
    EXPECT_EQ(encoder->LoadExcel(Env.Workbook({{"姓名", "证件号码"}, Row("1")}), DictFile + ";", ""),
              -1);
}

TEST_F(EncoderTest, TextFilesAreReadWithoutChangingThem) {
    const std::string file = (Env.Folder / "rows.txt").string();
    const std::string content = "工号~~姓名~~证件号码~~本期收入\nG1~~张伟~~110101198501010011~~1.00\n";
    // Binary mode here and in the reading below keeps the line ends untranslated, so the
    // comparison covers the exact bytes of the file.
    std::ofstream(file, std::ios::binary) << content;
    auto encoder = rtl::MakeRef<TExcelDataEncode>();
    ASSERT_EQ(encoder->LoadText(file, DictFile + ";", Mapping), 0);
    rtl::Ref<IExcelColumnInfoItems> items;
    ASSERT_EQ(encoder->TryGetColumnItems(items), 0);
    ASSERT_EQ(items->GetCount(), 4);
    EXPECT_EQ(items->GetColumnItem(3)->GetZDM(), "SRE");
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), content);
    // A header line without data fails for text files just as it does for workbooks.
    std::ofstream(file, std::ios::binary) << "姓名\n";
    EXPECT_EQ(encoder->LoadText(file, DictFile + ";", Mapping), -1);
}

}  // namespace
}  // namespace withholdview::import
