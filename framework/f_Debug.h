#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "rtl/Format.h"

// Trace and error lines to the service library's debugger. None of them raises for a missing
// factory.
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

}  // namespace framework
