#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The workbook record that the batch reader fills and the import rebuilds from batch files: the
// same on both sides. Texts are UTF-8 throughout.
namespace xlsreader {

inline constexpr int MaxSheets = 10;
// Columns A to T and rows 1 to 20 are read; the tables hold one more entry each way, left empty.
inline constexpr int ReadColumns = 20;
inline constexpr int ReadRows = 20;
inline constexpr int SheetSide = 21;
// Bytes kept of a path and of a sheet name, cut on a character boundary.
inline constexpr size_t MaxFileNameBytes = 250;
inline constexpr size_t MaxSheetNameBytes = 50;
// A cell's text holds at most this many characters (the largest a spreadsheet cell holds); a
// workbook with a longer one is refused, so is one whose texts together pass MaxRecordTextBytes.
inline constexpr size_t MaxCellChars = 32767;
inline constexpr size_t MaxCellTextBytes = MaxCellChars * 4;
inline constexpr size_t MaxRecordTextBytes = 1u << 20;

// Cells of one sheet, indexed first by column, then by row, both from 0.
struct TExcelSheetData {
    std::array<std::array<std::string, SheetSide>, SheetSide> Cells;

    std::string& At(int column, int row) { return Cells[size_t(column)][size_t(row)]; }
    const std::string& At(int column, int row) const { return Cells[size_t(column)][size_t(row)]; }
    friend bool operator==(const TExcelSheetData&, const TExcelSheetData&) = default;
};

struct TMyExcel {
    // Sheets stored, 0 to MaxSheets; Sheets holds exactly that many.
    int32_t SheetCount = 0;
    // The workbook's path, cut at MaxFileNameBytes.
    std::string FileName;
    // Names of the stored sheets, each cut at MaxSheetNameBytes; those beyond SheetCount empty.
    std::array<std::string, MaxSheets> SheetNames;
    std::vector<TExcelSheetData> Sheets;

    friend bool operator==(const TMyExcel&, const TMyExcel&) = default;
};

// The longest prefix of `text` of at most `maxBytes` bytes that ends on a character boundary.
std::string CutUtf8(std::string_view text, size_t maxBytes);

// Characters of UTF-8 text (bytes that do not begin a character are not counted).
size_t Utf8Chars(std::string_view text);

}  // namespace xlsreader
