#pragma once

#include <initializer_list>
#include <string_view>

#include "rtl/DateTime.h"
#include "rtl/Format.h"

// Conversion and logging helpers of the company services.
namespace admincore {

// Tolerant text to date-time that never raises and writes no log line: the text as it is, then
// its typed forms brought into "yyyy-mm-dd" (eight digits, ".", "/", 年 月 日, stray characters
// dropped); `def` when neither converts.
rtl::TDateTime StrToDateTimeDefEx(std::string_view s, rtl::TDateTime def);
// The same conversion under its second name.
rtl::TDateTime StrToDateTimeDefOf(std::string_view s, rtl::TDateTime def);

// Formats the text and writes it as an error line of the debugger (a text starting with "[" as
// an exception line), with detail and level. Without a service factory nothing is formatted or
// written.
void DebugLogErrorFmt(std::string_view fmt, std::initializer_list<rtl::FormatArg> args,
                      std::string_view detail = "", int level = 0);

}  // namespace admincore
