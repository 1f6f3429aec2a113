#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "workbook/Cell.h"

namespace workbook {

// A cell that FreeXL leaves out or gives another type: booleans, error values and the stored
// results of formulas, read from the BIFF8 records of the workbook stream.
struct XlsRecordCell {
    uint32_t Row = 0;
    uint32_t Col = 0;
    Cell Value;
};

// Those cells of every worksheet, by sheet name, in file order. Reads the compound file and the
// records itself, bounded by the bytes given; anything it does not understand (a damaged or
// encrypted file, BIFF5) gives an empty map, so that FreeXL's reading stands as it is.
std::map<std::string, std::vector<XlsRecordCell>> ReadXlsRecordCells(std::string_view file);

}  // namespace workbook
