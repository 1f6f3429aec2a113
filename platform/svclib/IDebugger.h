#pragma once

#include <string_view>

#include "rtl/Interface.h"

namespace svclib {

// The log of the process. Lines go to a log file in the user data folder, each with a time stamp;
// exception lines and every text that begins with "[" also go to the error channel (stderr).
// GetEnabled switches the trace lines (separator, enter, leave, line) only: error and exception
// lines are always written. Secrets must never be passed here.
struct IDebugger : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{B3C5D7E9-1F2A-4B4C-8D6E-7F8091A2B3C4}")
    virtual bool GetEnabled() = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual void WriteSeparator() = 0;
    virtual void EnterProc(std::string_view name, std::string_view detail) = 0;
    virtual void LeaveProc(std::string_view name, std::string_view detail) = 0;
    virtual void WriteLine(std::string_view text, std::string_view detail, int32_t level) = 0;
    virtual void WriteError(std::string_view text, std::string_view detail, int32_t level) = 0;
    virtual void WriteException(std::string_view text, std::string_view detail, int32_t level) = 0;

protected:
    ~IDebugger() = default;
};

}  // namespace svclib
