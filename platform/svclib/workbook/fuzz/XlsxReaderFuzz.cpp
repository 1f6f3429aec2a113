// libFuzzer target of the .xlsx reader as the Excel service uses it, with the service's limits:
// the package is opened once, every sheet read into the service's sheets (with a row limit for
// inputs of odd length) and every cell turned into text. Only EWorkbookError may come out; memory
// stays within what the limits allow. The two ways of scanning the rows are compared by
// xlsx_scan_fuzz.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzInput.h"
#include "excel/ExcelService.h"
#include "excel/ExcelWorkbook.h"
#include "workbook/CellText.h"
#include "workbook/Reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    if (input.rfind("PK", 0) != 0) input = workbook::fuzz::PackSplit(input);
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
