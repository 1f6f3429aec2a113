#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "rtl/DateTime.h"
#include "rtl/Format.h"
#include "rtl/Random.h"

// Conversion and logging helpers of the company services.
namespace admincore {

// Error codes of the company services beside 1000001 (unexpected): a text of the service's own,
// meant for the user unchanged; a database failure, shown with its fixed text.
inline constexpr int32_t CompanyErrorOwn = 1;
inline constexpr int32_t CompanyErrorDatabase = 1000002;
inline constexpr const char* CompanyDatabaseFailedText = "执行数据库操作失败，请联系服务商。";

// A flag as the company log lines write it.
inline const char* FlagText(bool value) { return value ? "True" : "False"; }

// Tolerant text to date-time that never raises and writes no log line: the text as it is, then
// its typed forms brought into "yyyy-mm-dd" (eight digits, ".", "/", 年 月 日, stray characters
// dropped); `def` when neither converts.
rtl::TDateTime StrToDateTimeDefEx(std::string_view s, rtl::TDateTime def);
// The same conversion under its second name.
rtl::TDateTime StrToDateTimeDefOf(std::string_view s, rtl::TDateTime def);

// Compares two version texts by their numeric parts ("V3.1.000", "10.2"): a leading letter is
// skipped, the parts between "." compare as numbers, and a missing part counts as 0. Text
// that is no number counts as 0. <0, 0 or >0.
int CompareVersions(std::string_view a, std::string_view b);

// The progress steps of the long company operations only show that work goes on.
using rtl::RandomBelow;

// Formats the text and writes it as an error line of the debugger (a text starting with "[" as
// an exception line), with detail and level. Without a service factory nothing is formatted or
// written.
void DebugLogErrorFmt(std::string_view fmt, std::initializer_list<rtl::FormatArg> args,
                      std::string_view detail = "", int level = 0);

}  // namespace admincore
