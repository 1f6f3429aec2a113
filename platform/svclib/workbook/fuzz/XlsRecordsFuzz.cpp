// libFuzzer target of the record reader that adds FreeXL's missing cells: any bytes, as a file.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "workbook/CellText.h"
#include "workbook/XlsRecords.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto sheets =
        workbook::ReadXlsRecordCells(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const auto& [name, cells] : sheets)
        for (const auto& c : cells) workbook::BatchCellText(c.Value);
    return 0;
}
