// libFuzzer target of the two ways the .xlsx reader scans a sheet's rows: the first sheet is read
// with the direct scanner and with expat alone, and the rows or the error that ended them must be
// the same.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "FuzzInput.h"
#include "excel/ExcelService.h"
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
    return 0;
}
