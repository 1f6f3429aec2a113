// Writes the workbooks the tax-deferred pension schedule ships: the import workbook (its
// first row the headings the import recognises), the export workbook (title, period, agent,
// headings, the nineteen detail rows that an export fills from row 7 on and the declaration
// below them) and the export workbook of the platform's policies (one heading row; policy n goes
// to row n). All are .xlsx packages under the names the client looks for.
//     pension_templates <import file> <export file> <platform export file>
#include <cstdio>
#include <exception>

#include "workbook/Writer.h"

namespace {

void WriteImportTemplate(const char* file) {
    workbook::WorkbookWriter book(file);
    const size_t sheet = book.AddSheet("税延养老保险附表");
    const char* headings[] = {"工号",
                              "姓名",
                              "*证照类型",
                              "*证照号码",
                              "*税延养老账号编号",
                              "*申报扣除月份起",
                              "*申报扣除月份止",
                              "*报税校验码",
                              "*年度保费",
                              "*月度保费",
                              "*本期扣除金额"};
    for (uint32_t col = 0; col < 11; ++col) {
        book.WriteText(sheet, 0, col, headings[col]);
        book.SetColumnWidth(sheet, col, workbook::FitWidth(headings[col]) + 6);
    }
    book.Close();
}

void WriteExportTemplate(const char* file) {
    workbook::WorkbookWriter book(file);
    const size_t sheet = book.AddSheet("税延养老保险扣除情况明细表");
    book.WriteText(sheet, 0, 0, "税延养老保险税前扣除情况明细表");
    book.MergeRange(sheet, 0, 0, 9, 0);
    book.WriteText(sheet, 1, 0, "税款所属期：年    月    日至    年    月    日");
    book.MergeRange(sheet, 0, 1, 9, 1);
    book.WriteText(sheet, 4, 0, "扣缴义务人名称：");
    book.MergeRange(sheet, 0, 4, 2, 4);
    book.MergeRange(sheet, 3, 4, 5, 4);
    book.WriteText(sheet, 4, 6, "扣缴义务人纳税人识别号：");
    book.MergeRange(sheet, 7, 4, 9, 4);
    const char* headings[] = {
        "序号",       "姓名",       "身份证件类型", "身份证件号码", "税延养老账户编号",
        "申报扣除期", "报税校验码", "年度保费",     "月度保费",     "本期扣除金额"};
    for (uint32_t col = 0; col < 10; ++col) {
        book.WriteText(sheet, 6, col, headings[col]);
        book.SetColumnWidth(sheet, col, col == 0 ? 8 : 18);
    }
    // The nineteen detail rows an export fills; more are inserted after the first.
    for (uint32_t row = 7; row < 26; ++row) book.WriteText(sheet, row, 0, "");
    book.WriteText(
        sheet, 26, 0,
        "谨声明：本表是根据国家税收法律法规及相关规定填报的，是真实的、可靠的、完整的。");
    book.MergeRange(sheet, 0, 26, 9, 26);
    book.Close();
}

void WritePlatformExportTemplate(const char* file) {
    workbook::WorkbookWriter book(file);
    const size_t sheet = book.AddSheet("税延养老保险保单信息");
    const char* headings[] = {"工号",         "姓名",         "国籍（地区）", "身份证件类型",
                              "身份证件号码", "税延养老账户编号", "报税校验码", "月度保费",
                              "年度保费",     "月度平均保费", "缴费期起",     "缴费期止",
                              "申报扣除月份", "抵扣状态",     "数据修改时间"};
    for (uint32_t col = 0; col < 15; ++col) {
        book.WriteText(sheet, 0, col, headings[col]);
        book.SetColumnWidth(sheet, col, workbook::FitWidth(headings[col]) + 6);
    }
    book.Close();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <import file> <export file> <platform export file>\n",
                     argv[0]);
        return 2;
    }
    try {
        WriteImportTemplate(argv[1]);
        WriteExportTemplate(argv[2]);
        WritePlatformExportTemplate(argv[3]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
