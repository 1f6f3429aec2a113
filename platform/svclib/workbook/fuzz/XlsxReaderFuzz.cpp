// libFuzzer target of the .xlsx reader as the Excel service uses it, with the service's limits:
// the package is opened, every sheet read into the service's sheets (with a row limit for inputs
// of odd length) and every cell turned into text. Only EWorkbookError may come out; memory stays
// within what the limits allow. The first sheet is then read again by the workbook reader with its
// direct scanner of the rows and with expat alone: the rows or the error must be the same.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "FuzzInput.h"
#include "excel/ExcelService.h"
#include "excel/ExcelWorkbook.h"
#include "workbook/CellText.h"
#include "workbook/Reader.h"

namespace {

// The first sheet's rows, or the error that ended them, as text.
std::string Outcome(const std::string& input, bool direct) {
    workbook::detail::SetDirectXmlScan(direct);
    std::string out;
    try {
        // Fewer cells than the service allows keep the two reads quick; the limit's error must
        // come at the same cell both ways.
        auto limits = svclib::ServiceLimits();
        limits.MaxCells = 1'000'000;
        auto book = workbook::OpenXlsxData(input, limits, "fuzz.xlsx");
        if (book->SheetCount() == 0) return out;
        auto sheet = book->OpenSheet(0);
        workbook::Row row;
        while (sheet->NextRow(row)) {
            out += std::to_string(row.Index) + "/" + std::to_string(row.Cells.size()) + ":";
            for (size_t c = 0; c < row.Cells.size(); ++c) {
                const auto& cell = row.Cells[c];
                if (cell.IsEmpty()) continue;
                uint64_t bits;
                std::memcpy(&bits, &cell.Number, sizeof bits);
                out += std::to_string(c) + "," + std::to_string(int(cell.Type)) +
                       (cell.IsFormula ? "f" : "") + std::to_string(bits) + "=" + cell.Text + "|";
            }
            out += "\n";
        }
    } catch (const workbook::EWorkbookError& e) {
        out += e.what();
    }
    workbook::detail::SetDirectXmlScan(true);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    if (input.rfind("PK", 0) != 0) input = workbook::fuzz::PackSplit(input);
    const std::string direct = Outcome(input, true), expat = Outcome(input, false);
    if (direct != expat) {
        std::fprintf(stderr, "direct scanner:\n%.2000s\nexpat alone:\n%.2000s\n", direct.c_str(),
                     expat.c_str());
        __builtin_trap();
    }
    try {
        auto book = svclib::TExcelWorkbook::FromReader(
            workbook::OpenXlsxData(std::move(input), svclib::ServiceLimits(), "fuzz.xlsx"), {},
            size % 2 ? 5 : 0, nullptr);
        for (int32_t i = 0; i < book->GetSheetCount(); ++i) {
            auto& sheet = book->ReadSheet(size_t(i));
            for (const auto& [row, cells] : sheet.Rows()) {
                sheet.IsRowEmpty(int32_t(row));
                for (const auto& [col, cell] : cells) {
                    workbook::BatchCellText(cell);
                    sheet.GetCellText(int32_t(col), int32_t(row));
                }
            }
        }
    } catch (const workbook::EWorkbookError&) {
    }
    return 0;
}
