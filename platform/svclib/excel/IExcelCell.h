#pragma once

#include <cstdint>
#include <string>

#include "rtl/Interface.h"

namespace svclib {

// One cell of a sheet, read when asked (it follows later writes to the sheet).
struct IExcelCell : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{BFE9C5D5-528A-434E-951E-52A9CE391014}")
    // The shown text: numbers in general form (15 significant digits), dates "yyyy-mm-dd" (with a
    // time of day "yyyy-mm-dd hh:nn:ss"), booleans "TRUE"/"FALSE", errors by name ("#DIV/0!"),
    // formulas by their stored result; empty for an empty cell.
    virtual std::string GetText() = 0;
    // The value of numbers, dates (days since 1899-12-30) and booleans (1/0); a text that is a
    // decimal number gives that number; anything else 0.
    virtual double GetAsFloat() = 0;
    // 0 empty, 1 number, 2 text, 3 boolean, 4 error, 5 date.
    virtual int32_t GetCellType() = 0;

protected:
    ~IExcelCell() = default;
};

}  // namespace svclib
