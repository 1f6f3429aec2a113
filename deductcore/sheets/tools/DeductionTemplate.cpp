// Writes the deduction workbook the client ships for the bulk import, from the layout the import
// reads: the instructions, the front page at index 1 and the six kinds' sheets with their
// headings. An .xlsx package under the name the client looks for.
//     deduction_template <file>
#include <cstdio>
#include <exception>
#include <algorithm>
#include <map>
#include <stdexcept>

#include "deductcore/sheets/f_ZXFJKCTemplateLayout.h"
#include "workbook/Cell.h"
#include "workbook/Writer.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <file>\n", argv[0]);
        return 2;
    }
    try {
        workbook::WorkbookWriter book(argv[1]);
        for (const auto& layout : deductview::DeductionTemplateLayout()) {
            const size_t sheet = book.AddSheet(layout.Name);
            std::map<uint32_t, double> widths;
            for (const auto& heading : layout.Headings) {
                const auto ref = workbook::ParseCellRef(heading.Cell);
                if (!ref) throw std::runtime_error("bad cell " + heading.Cell);
                book.WriteText(sheet, ref->Row, ref->Col, heading.Text);
                // Long instruction lines run over their neighbours; headings get their width.
                if (heading.Text.size() < 60) {
                    double& width = widths[ref->Col];
                    width = std::max(width, workbook::FitWidth(heading.Text) + 2);
                }
            }
            for (const auto& [col, width] : widths) book.SetColumnWidth(sheet, col, width);
        }
        book.Close();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
