#pragma once

#include <cstdint>
#include <string_view>

namespace workbook {

// Whether a built-in number format shows a date or a time. Besides 14-22 and 45-47 this counts
// the East Asian built-ins 27-36 and 50-58, which the workbooks of this system are written with.
bool IsBuiltInDateFormat(uint32_t id);

// Whether a custom format code shows a date or a time: the first section holds one of the letters
// y, m, d, h, s outside quoted text, escapes and brackets ([h], [mm], [ss] count; [Red] and
// [$-804] do not).
bool IsDateFormatCode(std::string_view code);

}  // namespace workbook
