#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "workbook/Cell.h"
#include "workbook/Errors.h"
#include "workbook/Limits.h"

namespace workbook {

enum class FileFormat { Unknown, Xlsx, Xls, Text };

// The format of a file by its first bytes (a zip package, a compound document); other files count
// as text when their name ends in ".csv", ".txt", ".tsv" or ".tab", else as unknown.
FileFormat DetectFormat(const std::filesystem::path& file);

enum class TextEncoding { Auto, Utf8, Gbk };

struct TextOptions {
    // Auto: a byte-order mark decides, else valid UTF-8 is UTF-8 and anything else GBK.
    TextEncoding Encoding = TextEncoding::Auto;
    // 0: a tab in the first line makes the file tab-separated, else ",".
    char Delimiter = 0;
};

// Reads the rows of one sheet in order. It borrows its workbook reader, which must outlive it.
class SheetReader {
public:
    virtual ~SheetReader() = default;
    // Fills `row` with the next row the sheet holds (rows that the file leaves out are skipped)
    // and answers true; false at the end of the sheet or of the row limit.
    // Throws workbook::EWorkbookError.
    virtual bool NextRow(Row& row) = 0;
};

// An open workbook: its sheet names and a reader per sheet.
class WorkbookReader {
public:
    virtual ~WorkbookReader() = default;
    virtual FileFormat Format() const = 0;
    const std::vector<std::string>& SheetNames() const { return FSheetNames; }
    size_t SheetCount() const { return FSheetNames.size(); }
    // Whether the workbook counts dates from 1904 (the values handed out are corrected already).
    bool Date1904() const { return FDate1904; }
    // A reader of sheet `index` (from 0) that stops before the first row whose index is
    // `rowLimit` or more (0: no limit).
    // Throws workbook::EWorkbookError, rtl::ERangeError for a bad index.
    virtual std::unique_ptr<SheetReader> OpenSheet(size_t index, uint32_t rowLimit = 0) = 0;

protected:
    std::vector<std::string> FSheetNames;
    bool FDate1904 = false;
};

// How a workbook that cannot be read directly is converted to .xlsx first.
struct ConvertOptions {
    bool Enabled = true;
    // The converting program; empty: "libreoffice" or "soffice" found on the PATH.
    std::filesystem::path Program;
    std::chrono::seconds Timeout{120};
};

struct OpenOptions {
    Limits ReadLimits;
    TextOptions Text;
    ConvertOptions Convert;
};

// Opens any workbook the system reads: .xlsx with the streaming reader, .xls, .csv and
// tab-separated text; a file none of these reads (or a damaged one) is converted when the
// converting program is present.
// Throws workbook::EWorkbookError with the system's text.
std::unique_ptr<WorkbookReader> OpenWorkbook(const std::filesystem::path& file,
                                             const OpenOptions& options = {});

std::unique_ptr<WorkbookReader> OpenXlsx(const std::filesystem::path& file,
                                         const Limits& limits = {});
// Reads a package held in memory (the reader keeps the bytes).
std::unique_ptr<WorkbookReader> OpenXlsxData(std::string data, const Limits& limits = {},
                                             std::string displayName = "<memory>");
std::unique_ptr<WorkbookReader> OpenXls(const std::filesystem::path& file,
                                        const Limits& limits = {});
// A text table is one sheet named after the file.
std::unique_ptr<WorkbookReader> OpenTextTable(const std::filesystem::path& file,
                                              const TextOptions& text = {},
                                              const Limits& limits = {});
// The first `lines` lines of a text table only (0: all), so that a caller bounded by rows holds no
// more of a long file than it takes; `more` tells whether the file holds anything but line breaks
// past them. (A quoted field spanning lines makes the lines read hold fewer rows.)
std::unique_ptr<WorkbookReader> OpenTextTable(const std::filesystem::path& file,
                                              const TextOptions& text, const Limits& limits,
                                              uint32_t lines, bool& more);

namespace detail {
// The rows of sheets and the shared strings of packages are read by a direct scanner that leaves
// anything unusual to expat (the default); false reads them with expat alone, so that tests can
// compare the two.
void SetDirectXmlScan(bool on);
}  // namespace detail

}  // namespace workbook
