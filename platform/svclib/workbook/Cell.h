#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rtl/DateTime.h"

namespace workbook {

enum class CellType : uint8_t { Empty, Number, Text, Bool, Error, Date };

// One cell as the readers hand it out. `Number` holds the value of numbers, dates (as TDateTime,
// already corrected for the workbook's date system) and booleans (1 or 0). `Text` holds the text
// of text cells and the name of error values ("#DIV/0!"); for numbers read from a package it
// holds the stored value text as written in the file. A formula cell carries its stored result.
struct Cell {
    CellType Type = CellType::Empty;
    bool IsFormula = false;
    double Number = 0;
    std::string Text;

    bool IsEmpty() const { return Type == CellType::Empty; }
    void Clear() {
        Type = CellType::Empty;
        IsFormula = false;
        Number = 0;
        Text.clear();
    }
    friend bool operator==(const Cell&, const Cell&) = default;
};

// One row of a sheet: `Cells[c]` is column c (from 0); the vector ends at the last cell that
// holds a value.
struct Row {
    uint32_t Index = 0;
    std::vector<Cell> Cells;
};

// "A" -> 0, "Z" -> 25, "AA" -> 26; nullopt for text that is not a column name.
std::optional<uint32_t> ColumnIndex(std::string_view letters);
std::string ColumnName(uint32_t col);

struct CellRef {
    uint32_t Col = 0;
    uint32_t Row = 0;
    friend bool operator==(const CellRef&, const CellRef&) = default;
};
// Parses "B3" (also "$B$3") into column 1, row 2; nullopt for anything else.
std::optional<CellRef> ParseCellRef(std::string_view ref);
std::string CellRefName(uint32_t col, uint32_t row);

// Workbook serial numbers <-> TDateTime. The 1900 system counts 1900-02-29, which never existed,
// so serials below 60 are one day off from TDateTime; the 1904 system starts 1462 days later.
// A negative serial gives NaN, which no date check passes.
rtl::TDateTime SerialToDateTime(double serial, bool date1904);
double DateTimeToSerial(rtl::TDateTime dt, bool date1904);

}  // namespace workbook
