// Writes the two workbooks the reduction schedule ships: the import workbook (its first sheet the
// headings the import recognises, its second the reference sheet that a template download fills)
// and the export workbook (title, period, agent, headings, five detail rows and the total row).
// Both are .xlsx packages under the names the client looks for.
//     reduction_templates <import file> <export file>
#include <cstdio>
#include <exception>

#include "workbook/Writer.h"

namespace {

void WriteImportTemplate(const char* file) {
    workbook::WorkbookWriter book(file);
    const size_t sheet = book.AddSheet("减免事项附表");
    const char* headings[] = {"姓名",      "*证照类型", "*证照号码", "*所得项目",
                              "*减免方式", "*减免事项", "*减免性质", "*减免税额"};
    for (uint32_t col = 0; col < 8; ++col) {
        book.WriteText(sheet, 0, col, headings[col]);
        book.SetColumnWidth(sheet, col, workbook::FitWidth(headings[col]) + 6);
    }
    const size_t reference = book.AddSheet("减免事项代码表");
    book.WriteText(reference, 0, 0, "减免事项及减免性质代码表");
    const char* columns[] = {"减免方式", "所得项目",     "减免事项代码",
                             "减免事项名称", "减免性质代码", "减免性质名称"};
    for (uint32_t col = 0; col < 6; ++col) {
        book.WriteText(reference, 1, col, columns[col]);
        book.SetColumnWidth(reference, col, col % 2 ? 40 : 16);
    }
    book.Close();
}

void WriteExportTemplate(const char* file) {
    workbook::WorkbookWriter book(file);
    const size_t sheet = book.AddSheet("减免事项报告表");
    book.WriteText(sheet, 0, 0, "减免事项报告表");
    book.MergeRange(sheet, 0, 0, 8, 0);
    book.WriteText(sheet, 1, 0, "所属期：");
    book.MergeRange(sheet, 0, 1, 8, 1);
    book.WriteText(sheet, 2, 0, "扣缴义务人名称：");
    book.MergeRange(sheet, 2, 2, 5, 2);
    book.WriteText(sheet, 2, 6, "扣缴义务人纳税人识别号：");
    book.MergeRange(sheet, 7, 2, 8, 2);
    const char* headings[] = {"序号", "姓名", "纳税人识别号", "所得项目", "",
                              "减免事项", "", "减免税额", "备注"};
    for (uint32_t col = 0; col < 9; ++col) {
        if (*headings[col]) book.WriteText(sheet, 4, col, headings[col]);
        book.SetColumnWidth(sheet, col, col == 0 ? 8 : 18);
    }
    // The heading row, the five detail rows and the total row merge the income item's and the
    // reduction item's two columns each.
    for (uint32_t row = 4; row <= 10; ++row) {
        book.MergeRange(sheet, 3, row, 4, row);
        book.MergeRange(sheet, 5, row, 6, row);
    }
    book.WriteText(sheet, 10, 0, "合计");
    book.Close();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <import file> <export file>\n", argv[0]);
        return 2;
    }
    try {
        WriteImportTemplate(argv[1]);
        WriteExportTemplate(argv[2]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
