#include "framework/f_Debug.h"
#include "framework/f_DebugSQL.h"

#include "framework/f_ServiceFramework.h"
#include "rtl/Text.h"

namespace framework {

namespace {

// The factory's debugger, the factory asked once: every guarded call traces its enter and leave.
rtl::Ref<svclib::IDebugger> FactoryDebugger() {
    auto factory = GetServiceFactory();
    return factory ? factory->GetDebugger() : nullptr;
}

// The debugger when trace lines are wanted: a factory is reachable and the debugger is on.
rtl::Ref<svclib::IDebugger> TraceDebugger() {
    auto debugger = FactoryDebugger();
    if (!debugger || !debugger->GetEnabled()) return {};
    return debugger;
}

// Runs one write; whatever it raises is dropped, since a trace line is never worth the caller's
// work and a raise from a destructor would end the process.
template <class Write>
void Quietly(Write&& write) noexcept {
    try {
        write();
    } catch (...) {
    }
}

}  // namespace

void DebugEnter(std::string_view name, std::string_view detail) noexcept {
    Quietly([&] {
        if (auto debugger = TraceDebugger()) debugger->EnterProc(name, detail);
    });
}

void DebugLeave(std::string_view name, std::string_view detail) noexcept {
    Quietly([&] {
        if (auto debugger = TraceDebugger()) debugger->LeaveProc(name, detail);
    });
}

void DebugWriteLog(std::string_view text, std::string_view detail, int level) noexcept {
    Quietly([&] {
        if (auto debugger = TraceDebugger()) debugger->WriteLine(text, detail, level);
    });
}

void DebugWriteLogFmt(std::string_view fmt, std::initializer_list<rtl::FormatArg> args, int level,
                      std::string_view detail) noexcept {
    Quietly([&] {
        if (auto debugger = TraceDebugger())
            debugger->WriteLine(rtl::Format(fmt, args), detail, level);
    });
}

void DebugWriteSQL(std::string_view sql, std::string_view detail, int level) noexcept {
    Quietly([&] {
        if (auto debugger = TraceDebugger()) {
            debugger->WriteLine(rtl::Format("SQL:%s", {rtl::ReplaceAll(sql, "\r\n", " ")}),
                                detail, level);
        }
    });
}

void DebugWriteSeparator() noexcept {
    Quietly([&] {
        if (auto debugger = TraceDebugger()) debugger->WriteSeparator();
    });
}

void DebugLogError(std::string_view text, std::string_view detail, int level) noexcept {
    Quietly([&] {
        auto debugger = FactoryDebugger();
        if (!debugger) return;
        if (!text.empty() && text.front() == '[') {
            debugger->WriteException(text, detail, level);
        } else {
            debugger->WriteError(text, detail, level);
        }
    });
}

void DebugLogFailedSQL(std::string_view message, std::string_view sql) noexcept {
    DebugWriteSQL(sql);
    DebugLogError(message);
}

}  // namespace framework
