#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "rtl/DateTime.h"

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace workbook {

// The name a new workbook is written under: ".xls" (any case) becomes ".xlsx", since the writer
// only writes .xlsx and a spreadsheet program refuses a package named ".xls".
std::filesystem::path XlsxFileName(const std::filesystem::path& file);

// The width in characters that shows a text whole: characters outside ASCII count twice (they are
// drawn full width), plus a margin; at most 255.
double FitWidth(std::string_view text);

// Writes a new .xlsx workbook: numbers as numbers, texts as texts, dates as numbers in a date
// format. Nothing is on disk until Close.
// Throws workbook::EWorkbookError from every method.
class WorkbookWriter {
public:
    // constantMemory writes each row out as soon as a later row is begun (rows must then come in
    // order); the temporary files go to the private temp folder.
    explicit WorkbookWriter(const std::filesystem::path& file, bool constantMemory = false);
    ~WorkbookWriter();
    WorkbookWriter(const WorkbookWriter&) = delete;
    WorkbookWriter& operator=(const WorkbookWriter&) = delete;

    // Adds a sheet; an empty name gives "Sheet1", "Sheet2", ... Characters a sheet name may not
    // hold become "_" and the name is cut to 31 characters. Answers the sheet's index.
    size_t AddSheet(std::string_view name = {});
    void WriteNumber(size_t sheet, uint32_t row, uint32_t col, double value);
    // Texts longer than a cell holds (32767 characters) are cut.
    void WriteText(size_t sheet, uint32_t row, uint32_t col, std::string_view text);
    void WriteBool(size_t sheet, uint32_t row, uint32_t col, bool value);
    void WriteDate(size_t sheet, uint32_t row, uint32_t col, rtl::TDateTime value,
                   std::string_view numberFormat = "yyyy-mm-dd");
    void SetColumnWidth(size_t sheet, uint32_t col, double width);
    // Merges the range; the first cell keeps what is written to it.
    void MergeRange(size_t sheet, uint32_t firstCol, uint32_t firstRow, uint32_t lastCol,
                    uint32_t lastRow);
    // Writes the file.
    void Close();
    const std::filesystem::path& FileName() const { return FFile; }

private:
    lxw_worksheet* Sheet(size_t index);
    void Check(int error, std::string_view what);

    std::filesystem::path FFile;
    std::string FTmpDir;
    lxw_workbook* FBook = nullptr;
    std::vector<lxw_worksheet*> FSheets;
    std::map<std::string, lxw_format*, std::less<>> FFormats;
};

}  // namespace workbook
