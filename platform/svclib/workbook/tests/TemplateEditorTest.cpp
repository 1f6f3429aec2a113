#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include "TestFiles.h"
#include "workbook/CellText.h"
#include "workbook/Reader.h"
#include "workbook/TemplateEditor.h"
#include "workbook/ZipPackage.h"

namespace workbook {
namespace {

using test::At;
using test::ReadAllRows;

// A report template: a merged title, a header row at index 4, five formatted detail rows (5-9),
// a total row at index 10 summing the details, a print area, and a second sheet that refers to
// the total.
std::filesystem::path WriteTemplate() {
    auto path = winapi::NewTempFile("template", ".xlsx");
    lxw_workbook* wb = workbook_new(path.c_str());
    lxw_format* title = workbook_add_format(wb);
    format_set_bold(title);
    format_set_align(title, LXW_ALIGN_CENTER);
    lxw_format* head = workbook_add_format(wb);
    format_set_border(head, LXW_BORDER_THIN);
    format_set_bg_color(head, 0xDDDDDD);
    lxw_format* detail = workbook_add_format(wb);
    format_set_border(detail, LXW_BORDER_THIN);
    lxw_format* money = workbook_add_format(wb);
    format_set_border(money, LXW_BORDER_THIN);
    format_set_num_format(money, "#,##0.00");

    lxw_worksheet* ws = workbook_add_worksheet(wb, "减免明细");
    worksheet_merge_range(ws, 0, 0, 0, 7, "减免事项报告表", title);
    worksheet_write_string(ws, 1, 0, "所属期：", nullptr);
    const char* heads[] = {"序号",     "姓名", "纳税人识别号", "所得项目", "",
                           "减免事项", "",     "减免税额"};
    for (int c = 0; c < 8; ++c) worksheet_write_string(ws, 4, lxw_col_t(c), heads[c], head);
    for (int r = 5; r <= 9; ++r) {
        for (int c = 0; c < 7; ++c) worksheet_write_blank(ws, lxw_row_t(r), lxw_col_t(c), detail);
        worksheet_write_blank(ws, lxw_row_t(r), 7, money);
        worksheet_merge_range(ws, lxw_row_t(r), 3, lxw_row_t(r), 4, "", detail);
        worksheet_merge_range(ws, lxw_row_t(r), 5, lxw_row_t(r), 6, "", detail);
    }
    worksheet_write_string(ws, 10, 0, "合计", detail);
    worksheet_write_formula_num(ws, 10, 7, "=SUM(H6:H10)", money, 0);
    worksheet_write_formula_num(ws, 10, 8, "=H11*2", nullptr, 0);
    worksheet_set_column(ws, 1, 1, 20, nullptr);
    worksheet_print_area(ws, 0, 0, 10, 7);

    lxw_worksheet* sum = workbook_add_worksheet(wb, "汇总");
    worksheet_write_formula_num(sum, 0, 0, "='减免明细'!H11", nullptr, 0);
    workbook_close(wb);
    return path;
}

std::string SheetXml(const std::filesystem::path& path, const char* part) {
    return ZipPackage::OpenFile(path, {})->ReadAll(part);
}

// The style attribute of a cell in a sheet's XML.
std::string StyleOf(const std::string& xml, const std::string& ref) {
    size_t at = xml.find("r=\"" + ref + "\"");
    if (at == std::string::npos) return "missing";
    size_t end = xml.find('>', at);
    size_t s = xml.find(" s=\"", at);
    if (s == std::string::npos || s > end) return "";
    return xml.substr(s + 4, xml.find('"', s + 4) - s - 4);
}

TEST(TemplateEditorTest, FillWithInsertedRowsRoundTrips) {
    auto tpl = WriteTemplate();
    auto out = winapi::NewTempFile("filled", ".xlsx");
    {
        TemplateEditor ed(tpl);
        ASSERT_EQ(ed.SheetCount(), 2u);
        EXPECT_EQ(ed.SheetName(0), "减免明细");
        ed.SetText(0, 0, 1, "所属期：  2019年01月01日 至 2019年01月31日");
        for (uint32_t i = 0; i < 7; ++i) {
            uint32_t row = 5 + i;
            if (row > 9) {
                ed.InsertRows(0, row, 1);
                EXPECT_TRUE(ed.MergeCells(0, 3, row, 4, row));
                EXPECT_TRUE(ed.MergeCells(0, 5, row, 6, row));
            }
            ed.SetNumber(0, 0, row, i + 1);
            ed.SetText(0, 1, row, "人员" + std::to_string(i + 1));
            ed.SetText(0, 3, row, "工资薪金所得");
            ed.SetNumber(0, 7, row, 100.5 * (i + 1));
        }
        EXPECT_FALSE(ed.MergeCells(0, 4, 11, 5, 11));  // overlaps D12:E12
        EXPECT_TRUE(ed.MergeCells(0, 3, 11, 4, 11));   // already merged
        ed.SaveAs(out);
    }

    auto book = OpenXlsx(out);
    auto rows = ReadAllRows(*book);
    EXPECT_EQ(DisplayText(At(rows, 0, 0)), "减免事项报告表");
    EXPECT_EQ(DisplayText(At(rows, 0, 1)), "所属期：  2019年01月01日 至 2019年01月31日");
    const char* heads[] = {"序号",     "姓名", "纳税人识别号", "所得项目", "",
                           "减免事项", "",     "减免税额"};
    for (uint32_t c = 0; c < 8; ++c) EXPECT_EQ(DisplayText(At(rows, c, 4)), heads[c]) << c;
    for (uint32_t i = 0; i < 7; ++i) {
        EXPECT_EQ(At(rows, 0, 5 + i).Number, i + 1) << i;
        EXPECT_EQ(At(rows, 1, 5 + i).Text, "人员" + std::to_string(i + 1)) << i;
        EXPECT_EQ(At(rows, 7, 5 + i).Number, 100.5 * (i + 1)) << i;
    }
    EXPECT_EQ(At(rows, 0, 12).Text, "合计");
    EXPECT_TRUE(At(rows, 7, 12).IsFormula);

    std::string xml = SheetXml(out, "xl/worksheets/sheet1.xml");
    // Rows inserted below a range leave it as it is; references to moved cells move.
    EXPECT_NE(xml.find("SUM(H6:H10)"), std::string::npos);
    EXPECT_NE(xml.find("H13*2"), std::string::npos);
    for (const char* merge : {"A1:H1", "D6:E6", "F10:G10", "D11:E11", "F11:G11", "D12:E12"})
        EXPECT_NE(xml.find(std::string("ref=\"") + merge + "\""), std::string::npos) << merge;
    EXPECT_NE(xml.find("<dimension ref=\"A1:I13\"/>"), std::string::npos);
    // Inserted rows take the formats of the detail rows; the header and total keep theirs.
    EXPECT_EQ(StyleOf(xml, "A11"), StyleOf(xml, "A10"));
    EXPECT_EQ(StyleOf(xml, "H12"), StyleOf(xml, "H6"));
    std::string before = SheetXml(tpl, "xl/worksheets/sheet1.xml");
    EXPECT_EQ(StyleOf(xml, "A5"), StyleOf(before, "A5"));
    EXPECT_EQ(StyleOf(xml, "A13"), StyleOf(before, "A11"));
    EXPECT_NE(StyleOf(xml, "A5"), "");

    EXPECT_NE(SheetXml(out, "xl/worksheets/sheet2.xml").find("'减免明细'!H13"), std::string::npos);
    std::string bookXml = SheetXml(out, "xl/workbook.xml");
    EXPECT_NE(bookXml.find("$A$1:$H$13"), std::string::npos) << bookXml;
    EXPECT_NE(bookXml.find("fullCalcOnLoad=\"1\""), std::string::npos);
}

TEST(TemplateEditorTest, DropsCalcChainAndNumbersBareRows) {
    auto parts =
        test::MinimalParts("<row><c><f>A2</f><v>1</v></c></row><row><c><v>1</v></c></row>");
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    parts[2].second.insert(
        parts[2].second.find("</Relationships>"),
        "<Relationship Id=\"cc\" Type=\"" + rel + "/calcChain\" Target=\"/xl/calcChain.xml\"/>");
    parts.push_back({"xl/calcChain.xml", "<calcChain><c r=\"A1\" i=\"1\"/></calcChain>"});
    parts.push_back(
        {"[Content_Types].xml",
         "<Types><Override PartName=\"/xl/calcChain.xml\" ContentType=\"x\"/></Types>"});
    auto out = winapi::NewTempFile("chain", ".xlsx");
    {
        TemplateEditor ed(test::MakeZip(parts));
        ed.InsertRows(0, 1, 2);
        ed.SetText(0, 1, 1, " 前后空格 ");
        ed.SaveAs(out);
    }
    auto pkg = ZipPackage::OpenFile(out, {});
    EXPECT_FALSE(pkg->Has("xl/calcChain.xml"));
    EXPECT_EQ(pkg->ReadAll("[Content_Types].xml").find("calcChain"), std::string::npos);
    EXPECT_EQ(pkg->ReadAll("xl/_rels/workbook.xml.rels").find("calcChain"), std::string::npos);
    EXPECT_NE(pkg->ReadAll("xl/worksheets/sheet1.xml").find("<f>A4</f>"), std::string::npos);
    auto rows = ReadAllRows(*OpenXlsx(out));
    EXPECT_EQ(At(rows, 1, 1).Text, " 前后空格 ");
    EXPECT_EQ(At(rows, 0, 3).Number, 1);
    EXPECT_TRUE(At(rows, 0, 1).IsEmpty());
}

TEST(TemplateEditorTest, RefusesWhatItCannotEdit) {
    EXPECT_THROW(TemplateEditor(test::Fixture("legacy.xls")), EWorkbookError);
    TemplateEditor ed(test::Fixture("absolute_parts.xlsx"));
    EXPECT_THROW(ed.SetText(5, 0, 0, "x"), rtl::ERangeError);
    EXPECT_THROW(ed.SaveAs("/nonexistent/folder/x.xlsx"), EWorkbookError);
}

}  // namespace
}  // namespace workbook
