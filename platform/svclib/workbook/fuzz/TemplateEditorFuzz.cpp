// libFuzzer target of the template editor: any package (the split form of FuzzInput.h, or whole
// bytes) is opened, edited and saved, or refused with EWorkbookError; never a crash or a leak.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "FuzzInput.h"
#include "rtl/Exceptions.h"
#include "winapi/TempDir.h"
#include "workbook/Errors.h"
#include "workbook/TemplateEditor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path folder = winapi::NewTempFolder("templatefuzz");
    const auto in = folder / "in.xlsx", out = folder / "out.xlsx";
    std::string bytes(reinterpret_cast<const char*>(data), size);
    if (bytes.rfind("PK", 0) != 0) bytes = workbook::fuzz::PackSplit(bytes);
    std::ofstream(in, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), std::streamsize(bytes.size()));
    workbook::Limits limits;
    limits.MaxPartBytes = limits.MaxUncompressedBytes = 8 << 20;
    try {
        workbook::TemplateEditor editor(in, limits);
        for (size_t sheet = 0; sheet < editor.SheetCount() && sheet < 2; ++sheet) {
            editor.SetText(sheet, 1, 2, "文本<&>");
            editor.SetNumber(sheet, 0, 0, 12.5);
            editor.InsertRows(sheet, 1, 2);
            editor.MergeCells(sheet, 0, 4, 2, 5);
            editor.ClearCell(sheet, 1, 2);
        }
        editor.SaveAs(out);
    } catch (const workbook::EWorkbookError&) {
    } catch (const rtl::ERangeError&) {
    }
    return 0;
}
