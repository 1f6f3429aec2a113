// libFuzzer target of the .xlsx reader: opens the input as a package, reads every sheet (one of
// them with a row limit) and turns every cell into text. Only EWorkbookError may come out.
#include <cstddef>
#include <cstdint>

#include "FuzzInput.h"
#include "workbook/CellText.h"
#include "workbook/Reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    if (input.rfind("PK", 0) != 0) input = workbook::fuzz::PackSplit(input);
    workbook::Limits limits;
    limits.MaxFileBytes = 16 << 20;
    limits.MaxUncompressedBytes = 64 << 20;
    limits.MaxPartBytes = 32 << 20;
    limits.MaxParts = 200;
    limits.MaxRows = 100000;
    limits.MaxColumns = 2000;
    limits.MaxCells = 2'000'000;
    try {
        auto book = workbook::OpenXlsxData(std::move(input), limits, "fuzz.xlsx");
        for (size_t i = 0; i < book->SheetCount() && i < 4; ++i) {
            auto sheet = book->OpenSheet(i, i == 1 ? 5 : 0);
            workbook::Row row;
            while (sheet->NextRow(row)) {
                for (const auto& cell : row.Cells) {
                    workbook::BatchCellText(cell);
                    workbook::DisplayText(cell);
                }
            }
        }
    } catch (const workbook::EWorkbookError&) {
    }
    return 0;
}
