#pragma once

#include <string_view>

#include "rtl/DateTime.h"

namespace framework {

// Tolerant text to date-time as rtl::ParseTolerantDateTime, with the failure written to the
// error log.
// Throws rtl::EConvertError when nothing fits.
rtl::TDateTime StrToDateTimeEx(std::string_view s);
rtl::TDateTime StrToDateTimeOf(std::string_view s);
rtl::TDateTime StrToTimeOf(std::string_view s);

}  // namespace framework
