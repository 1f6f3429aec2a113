#pragma once

#include <cstddef>

namespace rtl {

// FloatToStr's text written at `out`, which has room for FloatToCharsRoom bytes; gives the end.
inline constexpr size_t FloatToCharsRoom = 32;
char* FloatToChars(double v, char* out);

}  // namespace rtl
