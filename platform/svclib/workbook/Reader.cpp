#include "workbook/Reader.h"

#include <fstream>

#include "rtl/Format.h"
#include "rtl/Text.h"
#include "winapi/TempDir.h"
#include "workbook/Converter.h"
#include "workbook/Fail.h"

namespace workbook {

FileFormat DetectFormat(const std::filesystem::path& file) {
    char head[8] = {};
    std::ifstream in(file, std::ios::binary);
    in.read(head, sizeof head);
    std::string_view magic(head, size_t(in.gcount()));
    if (magic.substr(0, 4) == std::string_view("PK\x03\x04", 4)) return FileFormat::Xlsx;
    if (magic == std::string_view("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)) return FileFormat::Xls;
    std::string ext = rtl::LowerCase(file.extension().string());
    if (ext == ".csv" || ext == ".txt" || ext == ".tsv" || ext == ".tab") return FileFormat::Text;
    return FileFormat::Unknown;
}

namespace {

std::unique_ptr<WorkbookReader> OpenFormat(const std::filesystem::path& file, FileFormat format,
                                           const OpenOptions& options) {
    switch (format) {
        case FileFormat::Xlsx:
            return OpenXlsx(file, options.ReadLimits);
        case FileFormat::Xls:
            return OpenXls(file, options.ReadLimits);
        case FileFormat::Text:
            return OpenTextTable(file, options.Text, options.ReadLimits);
        case FileFormat::Unknown:
            break;
    }
    detail::FailFormat(file.string(), "无法识别的文件格式");
}

std::unique_ptr<WorkbookReader> OpenDirect(const std::filesystem::path& file, FileFormat format,
                                           const OpenOptions& options) {
    auto reader = OpenFormat(file, format, options);
    // A damaged workbook can open with no sheet at all: read as empty it would pass for a file
    // without rows.
    if (reader->SheetCount() == 0) detail::FailFormat(file.string(), "文件中没有可读取的工作表");
    return reader;
}

std::unique_ptr<WorkbookReader> OpenConverted(const std::filesystem::path& file,
                                              const OpenOptions& options,
                                              const EWorkbookError& why) {
    auto program =
        options.Convert.Program.empty() ? FindConverter() : std::optional(options.Convert.Program);
    if (!program)
        throw EWorkbookError(EWorkbookError::Kind::Convert,
                             std::string(why.what()) + "系统未安装LibreOffice，无法转换后读取。");
    auto folder = winapi::NewTempFolder("ulvconv");
    winapi::TRemoveGuard guard(folder);
    auto converted = ConvertToXlsx(file, folder, *program, options.Convert.Timeout);
    // The package stays open on its own handle after the private folder is gone.
    auto reader = OpenXlsx(converted, options.ReadLimits);
    if (reader->SheetCount() == 0)
        detail::FailFormat(file.string(), "文件转换后没有可读取的工作表");
    return reader;
}

}  // namespace

std::unique_ptr<WorkbookReader> OpenWorkbook(const std::filesystem::path& file,
                                             const OpenOptions& options) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) detail::FailNotFound(file.string());
    FileFormat format = DetectFormat(file);
    try {
        return OpenDirect(file, format, options);
    } catch (const EWorkbookError& e) {
        // Only a file this library does not understand is worth converting; a text table is
        // never a spreadsheet program's business, and a file over the limits stays refused.
        if (e.GetKind() != EWorkbookError::Kind::Format || format == FileFormat::Text ||
            !options.Convert.Enabled)
            throw;
        return OpenConverted(file, options, e);
    }
}

}  // namespace workbook
