#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include <cstdlib>
#include <fstream>

#include "excel/ExcelService.h"
#include "excel/IExcelService.h"
#include "rtl/DateTime.h"
#include "buildpaths/BuildPaths.h"
#include "winapi/TempDir.h"
#include "workbook/ZipPackage.h"

namespace svclib {
namespace {

rtl::Ref<IExcelService> NewExcelService() {
    auto obj = ExcelServiceClass.Create();
    return rtl::Query<IExcelService>(obj);
}

std::filesystem::path Fixture(const char* name) {
    return buildpaths::SourcePath("platform/svclib/workbook/tests/fixtures") / name;
}

// An import sheet as users fill it: a header row, two persons, an empty row, a row of blanks.
std::filesystem::path WriteImportWorkbook() {
    auto path = winapi::NewTempFile("import", ".xlsx");
    lxw_workbook* wb = workbook_new(path.c_str());
    lxw_format* date = workbook_add_format(wb);
    format_set_num_format(date, "yyyy-mm-dd");
    lxw_worksheet* ws = workbook_add_worksheet(wb, "人员");
    const char* heads[] = {"工号", "姓名", "证照号码", "收入额", "入职日期"};
    for (int c = 0; c < 5; ++c) worksheet_write_string(ws, 0, lxw_col_t(c), heads[c], nullptr);
    worksheet_write_string(ws, 1, 0, "001", nullptr);
    worksheet_write_string(ws, 1, 1, "张三", nullptr);
    worksheet_write_string(ws, 1, 2, "110101199001011234", nullptr);
    worksheet_write_number(ws, 1, 3, 8000.5, nullptr);
    worksheet_write_number(ws, 1, 4, 43496, date);
    worksheet_write_number(ws, 2, 0, 2, nullptr);
    worksheet_write_string(ws, 2, 1, "李四", nullptr);
    worksheet_write_string(ws, 2, 3, " 12.5 ", nullptr);
    worksheet_write_string(ws, 4, 1, "   ", nullptr);
    workbook_add_worksheet(wb, "说明");
    workbook_close(wb);
    return path;
}

TEST(ExcelServiceTest, RegisteredClassAnswersTheInterface) {
    EXPECT_EQ(IExcelService::IID, rtl::Guid::Parse("{580C2705-B3F5-4ACA-9D8E-9A870658781E}"));
    auto svc = NewExcelService();
    ASSERT_TRUE(svc);
    EXPECT_STREQ(ExcelServiceClass.Name, "TExcelService");
    auto book = svc->GetWorkbook();
    ASSERT_TRUE(book);
    EXPECT_EQ(book->GetSheetCount(), 1);
    EXPECT_EQ(svc->GetCells()->GetRowCount(), 0);
    EXPECT_EQ(svc->GetLastError(), "");
}

TEST(ExcelServiceTest, ReadsAnImportSheet) {
    auto svc = NewExcelService();
    ASSERT_TRUE(svc->Open(WriteImportWorkbook().string())) << svc->GetLastError();
    auto book = svc->GetWorkbook();
    ASSERT_EQ(book->GetSheetCount(), 2);
    EXPECT_EQ(book->GetSheet(1)->GetName(), "说明");
    EXPECT_FALSE(book->GetSheet(2));
    auto cells = svc->GetCells();
    EXPECT_EQ(cells->GetName(), "人员");
    EXPECT_EQ(cells->GetRowCount(), 5);
    EXPECT_EQ(cells->GetColCount(), 5);
    struct Case {
        int Col, Row;
        const char* Text;
        double Number;
        int Type;
    } cases[] = {
        {1, 0, "姓名", 0, 2},
        {2, 1, "110101199001011234", 110101199001011234.0, 2},
        {3, 1, "8000.5", 8000.5, 1},
        {4, 1, "2019-01-31", rtl::EncodeDate(2019, 1, 31), 5},
        {0, 2, "2", 2, 1},
        {3, 2, " 12.5 ", 12.5, 2},
        {2, 2, "", 0, 0},
        {9, 9, "", 0, 0},
        {-1, 0, "", 0, 0},
    };
    for (auto& c : cases) {
        EXPECT_EQ(cells->GetCellText(c.Col, c.Row), c.Text) << c.Col << "," << c.Row;
        EXPECT_DOUBLE_EQ(cells->GetAsFloat(c.Col, c.Row), c.Number) << c.Col << "," << c.Row;
        if (auto cell = cells->GetCell(c.Col, c.Row)) {
            EXPECT_EQ(cell->GetText(), c.Text);
            EXPECT_EQ(cell->GetCellType(), c.Type) << c.Col << "," << c.Row;
        }
    }
    for (int r : {0, 1, 2}) EXPECT_FALSE(cells->IsRowEmpty(r)) << r;
    for (int r : {3, 4, 5, 100}) EXPECT_TRUE(cells->IsRowEmpty(r)) << r;

    EXPECT_TRUE(book->SelectSheet(1));
    EXPECT_EQ(svc->GetCells()->GetName(), "说明");
    EXPECT_FALSE(book->SelectSheet(5));
    svc->Close();
    EXPECT_NE(svc->GetWorkbook(), book);
    EXPECT_EQ(svc->GetCells()->GetRowCount(), 0);
    EXPECT_EQ(cells->GetCellText(1, 1), "张三");  // a sheet handed out stays readable
}

TEST(ExcelServiceTest, ReadsLegacyAndTextWorkbooks) {
    auto svc = NewExcelService();
    ASSERT_TRUE(svc->Open(Fixture("legacy.xls").string())) << svc->GetLastError();
    EXPECT_EQ(svc->GetCells()->GetCellText(1, 1), "张三");
    EXPECT_EQ(svc->GetCells()->GetCellText(3, 2), "2019-01-31 08:30:00");
    auto csv = winapi::NewTempFile("people", ".csv");
    std::ofstream(csv, std::ios::binary) << "工号,姓名\r\n001,王五\r\n";
    ASSERT_TRUE(svc->Open(csv.string())) << svc->GetLastError();
    EXPECT_EQ(svc->GetCells()->GetCellText(1, 1), "王五");
}

TEST(ExcelServiceTest, OpenFailuresLeaveAnEmptyWorkbookAndAText) {
    auto svc = NewExcelService();
    EXPECT_FALSE(svc->Open("/nonexistent/人员.xlsx"));
    EXPECT_EQ(svc->GetLastError(), "文件[/nonexistent/人员.xlsx]不存在！");
    EXPECT_EQ(svc->GetWorkbook()->GetSheetCount(), 1);

    auto page = winapi::NewTempFile("page", ".xls");
    std::ofstream(page) << "<html><body>not a workbook</body></html>";
    const char* oldPath = std::getenv("PATH");
    std::string saved = oldPath ? oldPath : "";
    setenv("PATH", winapi::NewTempFolder("nooffice").c_str(), 1);
    bool opened = svc->Open(page.string());
    setenv("PATH", saved.c_str(), 1);
    EXPECT_FALSE(opened);
    EXPECT_NE(svc->GetLastError().find("系统未安装LibreOffice，无法转换后读取。"),
              std::string::npos)
        << svc->GetLastError();
    ASSERT_TRUE(svc->Open(WriteImportWorkbook().string()));
    EXPECT_EQ(svc->GetLastError(), "");
}

TEST(ExcelServiceTest, BoundsWhatAFileMayMakeItHold) {
    EXPECT_EQ(ServiceLimits().MaxCells, 10'000'000u);
    workbook::OpenOptions small;
    small.ReadLimits.MaxCells = 8;
    auto svc = rtl::MakeRef<TExcelService>(small);
    EXPECT_FALSE(svc->Open(WriteImportWorkbook().string()));
    EXPECT_NE(svc->GetLastError().find("超出读取限制：单元格数超过8个"), std::string::npos)
        << svc->GetLastError();
}

TEST(ExcelServiceTest, ExportsANewWorkbook) {
    auto svc = NewExcelService();
    auto cells = svc->GetWorkbook()->GetFirstSheet();
    cells->WriteText(0, 0, "姓名");
    cells->WriteText(1, 0, "证照号码");
    cells->WriteText(2, 0, "收入额");
    cells->WriteText(0, 1, "张三");
    cells->WriteText(1, 1, "110101199001011234");
    cells->WriteNumber(2, 1, 8000.5);
    cells->WriteInteger(3, 1, 42);
    EXPECT_TRUE(cells->MergeCells(0, 3, 2, 3));
    EXPECT_FALSE(cells->MergeCells(1, 3, 1, 4));
    cells->WriteText(0, 3, "合计");
    svc->GetWorkbook()->AutoFitColumn(1);

    auto dir = winapi::NewTempFolder("export");
    ASSERT_TRUE(svc->SaveToFile((dir / "人员.xls").string())) << svc->GetLastError();
    EXPECT_EQ(svc->GetSavedFileName(), (dir / "人员.xlsx").string());
    EXPECT_FALSE(std::filesystem::exists(dir / "人员.xls"));

    auto back = NewExcelService();
    ASSERT_TRUE(back->Open(svc->GetSavedFileName())) << back->GetLastError();
    auto read = back->GetCells();
    EXPECT_EQ(read->GetCellText(1, 1), "110101199001011234");
    EXPECT_EQ(read->GetCell(1, 1)->GetCellType(), 2);
    EXPECT_EQ(read->GetCell(2, 1)->GetCellType(), 1);
    EXPECT_EQ(read->GetAsFloat(3, 1), 42);
    EXPECT_EQ(read->GetCellText(0, 3), "合计");
    auto xml = workbook::ZipPackage::OpenFile(svc->GetSavedFileName(), {})
                   ->ReadAll("xl/worksheets/sheet1.xml");
    EXPECT_NE(xml.find("<col min=\"2\" max=\"2\" width=\"20.7109375\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("<mergeCell ref=\"A4:C4\"/>"), std::string::npos);

    EXPECT_FALSE(svc->SaveToFile("/nonexistent/folder/x.xlsx"));
    EXPECT_NE(svc->GetLastError().find("写入文件[/nonexistent/folder/x.xlsx]出错"),
              std::string::npos)
        << svc->GetLastError();
}

// A report template with a formatted header and five detail rows before a total row.
std::filesystem::path WriteTemplate() {
    auto path = winapi::NewTempFile("tpl", ".xlsx");
    lxw_workbook* wb = workbook_new(path.c_str());
    lxw_format* head = workbook_add_format(wb);
    format_set_bold(head);
    format_set_border(head, LXW_BORDER_THIN);
    lxw_format* detail = workbook_add_format(wb);
    format_set_border(detail, LXW_BORDER_THIN);
    lxw_worksheet* ws = workbook_add_worksheet(wb, "明细");
    worksheet_merge_range(ws, 0, 0, 0, 3, "减免事项报告表", head);
    const char* heads[] = {"序号", "姓名", "项目", "金额"};
    for (int c = 0; c < 4; ++c) worksheet_write_string(ws, 2, lxw_col_t(c), heads[c], head);
    for (int r = 3; r <= 7; ++r)
        for (int c = 0; c < 4; ++c) worksheet_write_blank(ws, lxw_row_t(r), lxw_col_t(c), detail);
    worksheet_write_string(ws, 8, 0, "合计", detail);
    workbook_close(wb);
    return path;
}

std::string StyleOf(const std::string& xml, const std::string& ref) {
    size_t at = xml.find("r=\"" + ref + "\"");
    if (at == std::string::npos) return "missing";
    size_t end = xml.find('>', at), s = xml.find(" s=\"", at);
    if (s == std::string::npos || s > end) return "";
    return xml.substr(s + 4, xml.find('"', s + 4) - s - 4);
}

TEST(ExcelServiceTest, FillsATemplateKeepingItsFormats) {
    auto tpl = WriteTemplate();
    auto svc = NewExcelService();
    ASSERT_TRUE(svc->Open(tpl.string()));
    auto cells = svc->GetCells();
    EXPECT_EQ(cells->GetRowCount(), 9);
    int total = 8;
    for (int i = 0; i < 7; ++i) {
        int row = 3 + i;
        if (row > 7) {
            EXPECT_TRUE(cells->InsertRows(row, 1));
            EXPECT_TRUE(cells->MergeCells(1, row, 2, row));
            ++total;
        }
        cells->WriteInteger(0, row, i + 1);
        cells->WriteText(1, row, "人员" + std::to_string(i + 1));
        cells->WriteNumber(3, row, 100.25 * (i + 1));
    }
    EXPECT_EQ(cells->GetCellText(0, total), "合计");
    cells->WriteNumber(3, total, 2807);
    auto out = winapi::NewTempFile("filled", ".xlsx");
    ASSERT_TRUE(svc->SaveToFile(out.string())) << svc->GetLastError();

    auto back = NewExcelService();
    ASSERT_TRUE(back->Open(out.string()));
    auto read = back->GetCells();
    EXPECT_EQ(read->GetCellText(0, 0), "减免事项报告表");
    EXPECT_EQ(read->GetCellText(3, 2), "金额");
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(read->GetCellText(1, 3 + i), "人员" + std::to_string(i + 1));
        EXPECT_EQ(read->GetAsFloat(3, 3 + i), 100.25 * (i + 1));
    }
    EXPECT_EQ(read->GetCellText(0, 10), "合计");
    EXPECT_EQ(read->GetCellText(3, 10), "2807");

    auto before = workbook::ZipPackage::OpenFile(tpl, {})->ReadAll("xl/worksheets/sheet1.xml");
    auto after = workbook::ZipPackage::OpenFile(out, {})->ReadAll("xl/worksheets/sheet1.xml");
    EXPECT_EQ(StyleOf(after, "A3"), StyleOf(before, "A3"));
    EXPECT_EQ(StyleOf(after, "B10"), StyleOf(before, "B8"));
    EXPECT_EQ(StyleOf(after, "A11"), StyleOf(before, "A9"));
    EXPECT_NE(after.find("<mergeCell ref=\"A1:D1\"/>"), std::string::npos);
    EXPECT_NE(after.find("<mergeCell ref=\"B10:C10\"/>"), std::string::npos);
}

}  // namespace
}  // namespace svclib
