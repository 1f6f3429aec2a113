// Writes the export workbook the health insurance schedule ships: title, the period placeholder
// that the export replaces, the agent's name and number, the headings, room for 19 detail lines
// and the declaration line below them; and the export of the platform's health-insurance
// policies: its headings in the first row, one policy a row below them. .xlsx packages under the
// names the client looks for; and, when a third file is named, the import workbook: the headings
// the import recognises in its first row.
//     health_templates <export file> <platform policies export file> [<import file>]
#include <cstdio>
#include <exception>

#include "withholdcore/details/f_Ulv_YKYJ_SYJKBXImportRow.h"
#include "workbook/Writer.h"

namespace {

void WriteExportTemplate(const char* file) {
    workbook::WorkbookWriter book(file);
    const size_t sheet = book.AddSheet("商业健康保险税前扣除情况明细表");
    book.WriteText(sheet, 0, 0, "商业健康保险税前扣除情况明细表");
    book.MergeRange(sheet, 0, 0, 8, 0);
    book.WriteText(sheet, 1, 0, "税款所属期：年    月    日至    年    月    日");
    book.MergeRange(sheet, 0, 1, 8, 1);
    book.WriteText(sheet, 3, 0, "扣缴义务人名称：");
    book.MergeRange(sheet, 0, 3, 1, 3);
    book.MergeRange(sheet, 2, 3, 3, 3);
    book.WriteText(sheet, 3, 4, "扣缴义务人纳税人识别号：");
    book.MergeRange(sheet, 4, 3, 5, 3);
    book.MergeRange(sheet, 6, 3, 8, 3);
    const char* headings[] = {"序号",         "姓名",     "证照类型", "证照号码",    "税优识别码",
                              "保单生效日期", "年度保费", "月度保费", "本期扣除金额"};
    for (uint32_t col = 0; col < 9; ++col) {
        book.WriteText(sheet, 5, col, headings[col]);
        book.SetColumnWidth(sheet, col, col == 0 ? 8 : 20);
    }
    book.WriteText(
        sheet, 25, 0,
        "谨声明：此表是根据国家税收法律法规及相关规定填写的，是真实的、完整的、可靠的。");
    book.MergeRange(sheet, 0, 25, 8, 25);
    book.Close();
}

void WritePlatformExportTemplate(const char* file) {
    workbook::WorkbookWriter book(file);
    const size_t sheet = book.AddSheet("商业健康保险保单信息");
    const char* headings[] = {"工号",        "姓名",           "国籍(地区)",   "证照类型",
                              "证照号码",    "税优识别码",     "年度保费",     "年度可抵扣保费",
                              "月度保费",    "月度可抵扣保费", "保单生效日期", "抵扣状态",
                              "数据修改时间"};
    for (uint32_t col = 0; col < 13; ++col) {
        book.WriteText(sheet, 0, col, headings[col]);
        book.SetColumnWidth(sheet, col, 18);
    }
    book.Close();
}

void WriteImportTemplate(const char* file) {
    workbook::WorkbookWriter book(file);
    const size_t sheet = book.AddSheet("商业健康保险附表");
    uint32_t col = 0;
    for (std::string_view heading : withholdcore::details::SYJKBXImportHeadings) {
        book.WriteText(sheet, 0, col, heading);
        book.SetColumnWidth(sheet, col++, workbook::FitWidth(heading) + 6);
    }
    book.Close();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr,
                     "usage: %s <export file> <platform policies export file> [<import file>]\n",
                     argv[0]);
        return 2;
    }
    try {
        WriteExportTemplate(argv[1]);
        WritePlatformExportTemplate(argv[2]);
        if (argc == 4) WriteImportTemplate(argv[3]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
