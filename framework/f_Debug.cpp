#include "framework/f_Debug.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "framework/f_ServiceFramework.h"
#include "rtl/Exceptions.h"
#include "rtl/Text.h"

namespace framework {

namespace {

// The debugger when trace lines are wanted: a factory is reachable and the debugger is on.
rtl::Ref<svclib::IDebugger> TraceDebugger() {
    if (!ServiceFactoryExists()) return {};
    auto debugger = GetDebugger();
    if (!debugger || !debugger->GetEnabled()) return {};
    return debugger;
}

// Date settings. The program is locale-free, so the process's own settings and the fixed ones
// are the same ("-" between the parts, "yyyy-mm-dd" / "yyyy-m-d", time "hh:nn:ss"). The user's
// locale step is represented by the same patterns with "/" as the date separator.
constexpr char FixedDateSeparator = '-';
constexpr char LocaleDateSeparator = '/';
constexpr const char* LocaleShortDateFormat = "yyyy/m/d";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Keeps digits, blanks, ":" and the first two "-"; drops everything else.
std::string KeepDateCharacters(std::string_view s) {
    std::string out;
    int dashes = 0;
    for (char c : s) {
        if (c == '-') {
            if (++dashes <= 2) out += c;
        } else if (IsDigit(c) || c == ' ' || c == ':') {
            out += c;
        }
    }
    return out;
}

[[noreturn]] void RaiseFileError(const char* what, const std::string& fileName) {
    throw rtl::EFileError(std::string(what) + " \"" + fileName + "\". " + std::strerror(errno));
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

void DebugEnter(std::string_view name, std::string_view detail) {
    if (auto debugger = TraceDebugger()) debugger->EnterProc(name, detail);
}

void DebugLeave(std::string_view name, std::string_view detail) {
    if (auto debugger = TraceDebugger()) debugger->LeaveProc(name, detail);
}

void DebugWriteLog(std::string_view text, std::string_view detail, int level) {
    if (auto debugger = TraceDebugger()) debugger->WriteLine(text, detail, level);
}

void DebugWriteLogFmt(std::string_view fmt, std::initializer_list<rtl::FormatArg> args, int level,
                      std::string_view detail) {
    if (auto debugger = TraceDebugger()) debugger->WriteLine(rtl::Format(fmt, args), detail, level);
}

void DebugWriteSQL(std::string_view sql, std::string_view detail, int level) {
    if (auto debugger = TraceDebugger()) {
        debugger->WriteLine(rtl::Format("SQL:%s", {rtl::ReplaceAll(sql, "\r\n", " ")}), detail,
                            level);
    }
}

void DebugWriteSeparator() {
    if (auto debugger = TraceDebugger()) debugger->WriteSeparator();
}

void DebugLogError(std::string_view text, std::string_view detail, int level) {
    if (!ServiceFactoryExists()) return;
    auto debugger = GetDebugger();
    if (!debugger) return;
    if (!text.empty() && text.front() == '[') {
        debugger->WriteException(text, detail, level);
    } else {
        debugger->WriteError(text, detail, level);
    }
}

std::string FormatSQL(std::string_view fmt, std::initializer_list<rtl::FormatArg> args,
                      std::string_view flag) {
    if (flag.empty()) return rtl::Format(fmt, args);
    return rtl::Format(rtl::ReplaceAllText(fmt, flag, "%q"), args);
}

std::string NormaliseDateText(std::string_view s) {
    if (s.size() == 8 && s.find_first_of("-/.") == std::string_view::npos) {
        // "20190105" -> "2019-01-05"
        std::string text(s.substr(0, 4));
        text.append("-").append(s.substr(4, 2)).append("-").append(s.substr(6, 2));
        return KeepDateCharacters(text);
    }
    std::string text = rtl::Trim(s);
    text = rtl::ReplaceAll(text, ".", "-");
    text = rtl::ReplaceAll(text, "/", "-");
    text = rtl::ReplaceAll(text, "年", "-");
    text = rtl::ReplaceAll(text, "月", "-");
    text = rtl::ReplaceAll(text, "日", "");
    return KeepDateCharacters(text);
}

rtl::TDateTime StrToDateTimeEx(std::string_view s) {
    if (auto dt = rtl::TryParseDateTime(s, FixedDateSeparator)) return *dt;
    const std::string text = NormaliseDateText(s);
    if (auto dt = rtl::TryParseDateTime(text, FixedDateSeparator)) return *dt;
    try {
        return rtl::ParseDateTime(text, LocaleDateSeparator);
    } catch (const rtl::EConvertError&) {
        DebugLogError(
            rtl::Format("%s转为日期失败，当前日期格式：%s", {text, LocaleShortDateFormat}));
        throw;
    }
}

rtl::TDateTime StrToDateTimeOf(std::string_view s) { return StrToDateTimeEx(s); }

rtl::TDateTime StrToTimeOf(std::string_view s) { return StrToDateTimeEx(s); }

void SaveStringToFile(std::string_view text, const std::string& fileName) {
    FileHandle file(std::fopen(fileName.c_str(), "wb"));
    if (!file) RaiseFileError("Cannot create file", fileName);
    if (!text.empty() && std::fwrite(text.data(), 1, text.size(), file.get()) != text.size()) {
        RaiseFileError("Cannot write file", fileName);
    }
    if (std::fclose(file.release()) != 0) RaiseFileError("Cannot write file", fileName);
}

std::string LoadStringFromFile(const std::string& fileName) {
    FileHandle file(std::fopen(fileName.c_str(), "rb"));
    if (!file) RaiseFileError("Cannot open file", fileName);
    std::string text;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) text.append(buffer, n);
    if (std::ferror(file.get())) RaiseFileError("Cannot read file", fileName);
    return text;
}

}  // namespace framework
