#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "rtl/Format.h"

// Trace and error lines to the service library's debugger. None of them raises: a missing
// factory, a failing debugger or memory running out loses the line, never the caller's work
// (they run in destructors and while an exception unwinds).
namespace framework {

void DebugEnter(std::string_view name, std::string_view detail = "") noexcept;
void DebugLeave(std::string_view name, std::string_view detail = "") noexcept;
void DebugWriteLog(std::string_view text, std::string_view detail = "", int level = 0) noexcept;
void DebugWriteLogFmt(std::string_view fmt, std::initializer_list<rtl::FormatArg> args,
                      int level = 0, std::string_view detail = "") noexcept;
void DebugWriteSQL(std::string_view sql, std::string_view detail = "", int level = 0) noexcept;
void DebugWriteSeparator() noexcept;
// Written even when the debugger is disabled; a text starting with "[" is an exception line.
void DebugLogError(std::string_view text, std::string_view detail = "", int level = 0) noexcept;

// Enter/leave trace for a scope: the leave line is written also when the scope ends by an
// exception.
class TDebugScope {
public:
    explicit TDebugScope(std::string_view name) : FName(name) { DebugEnter(FName); }
    ~TDebugScope() { DebugLeave(FName); }  // DebugLeave never raises
    TDebugScope(const TDebugScope&) = delete;
    TDebugScope& operator=(const TDebugScope&) = delete;

private:
    std::string FName;
};

}  // namespace framework
