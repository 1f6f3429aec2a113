#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "rtl/DateTime.h"
#include "rtl/Format.h"

// Trace and error lines to the service library's debugger, SQL formatting, tolerant date
// conversion and whole-file text. None of them raises for a missing factory.
namespace framework {

void DebugEnter(std::string_view name, std::string_view detail = "");
void DebugLeave(std::string_view name, std::string_view detail = "");
void DebugWriteLog(std::string_view text, std::string_view detail = "", int level = 0);
void DebugWriteLogFmt(std::string_view fmt, std::initializer_list<rtl::FormatArg> args,
                      int level = 0, std::string_view detail = "");
void DebugWriteSQL(std::string_view sql, std::string_view detail = "", int level = 0);
void DebugWriteSeparator();
// Written even when the debugger is disabled; a text starting with "[" is an exception line.
void DebugLogError(std::string_view text, std::string_view detail = "", int level = 0);

// Enter/leave trace for a scope: the leave line is written also when the scope ends by an
// exception.
class TDebugScope {
public:
    explicit TDebugScope(std::string_view name) : FName(name) { DebugEnter(FName); }
    ~TDebugScope() { DebugLeave(FName); }
    TDebugScope(const TDebugScope&) = delete;
    TDebugScope& operator=(const TDebugScope&) = delete;

private:
    std::string FName;
};

// Every `flag` (any case) becomes a quoted text argument. Inner single quotes of those arguments
// are doubled, so a value can never end the literal early. Table and column names never come
// from outside text.
std::string FormatSQL(std::string_view fmt, std::initializer_list<rtl::FormatArg> args,
                      std::string_view flag = "%q");

// The typed forms of a date brought into the fixed "yyyy-mm-dd" form: eight digits become
// "yyyy-mm-dd"; otherwise ".", "/", "年" and "月" become "-" and "日" goes; then only digits,
// blanks, ":" and the first two "-" stay.
std::string NormaliseDateText(std::string_view s);

// Tolerant text to date-time ("2019.1.5", "2019/01/05", "2019年1月5日", "20190105" ...).
// Throws rtl::EConvertError after logging when nothing fits.
rtl::TDateTime StrToDateTimeEx(std::string_view s);
rtl::TDateTime StrToDateTimeOf(std::string_view s);
rtl::TDateTime StrToTimeOf(std::string_view s);

// Throw rtl::EFileError when the file cannot be written or read.
void SaveStringToFile(std::string_view text, const std::string& fileName);
std::string LoadStringFromFile(const std::string& fileName);

}  // namespace framework
