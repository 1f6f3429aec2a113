#pragma once

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

#include "rtl/Interface.h"
#include "svclib/IDebugger.h"
#include "winapi/UserFolders.h"

namespace svclib {

// The user data and log folders (winapi/UserFolders.h), where the plug-ins find them too.
using winapi::LogDir;
using winapi::UserDataDir;

// Writes the log of the process to <folder>/svclib-YYYYMMDD.log (a new file each day), one line
// per call: "yyyy-mm-dd hh:nn:ss.zzz [thread] <mark> text | detail". A folder that cannot be
// created or a file that cannot be written loses the file lines silently; logging never throws.
class TDebugger : public rtl::TInterfacedObject<IDebugger> {
public:
    // Writes into LogDir().
    TDebugger();
    explicit TDebugger(std::filesystem::path folder);
    ~TDebugger() override;

    bool GetEnabled() override;
    void SetEnabled(bool enabled) override;
    void WriteSeparator() override;
    void EnterProc(std::string_view name, std::string_view detail) override;
    void LeaveProc(std::string_view name, std::string_view detail) override;
    void WriteLine(std::string_view text, std::string_view detail, int32_t level) override;
    void WriteError(std::string_view text, std::string_view detail, int32_t level) override;
    void WriteException(std::string_view text, std::string_view detail, int32_t level) override;
    std::string ClassName() const override { return "TDebugger"; }

    const std::filesystem::path& Folder() const { return FFolder; }
    // The file that a line written now goes to.
    std::filesystem::path CurrentFile() const;

private:
    enum class Kind { Trace, Error, Exception };
    void Write(Kind kind, std::string_view mark, std::string_view text, std::string_view detail,
               int32_t level);
    std::FILE* FileFor(const std::string& day);

    std::filesystem::path FFolder;
    std::mutex FLock;
    bool FEnabled = true;
    std::FILE* FFile = nullptr;
    std::string FFileDay;
};

// The debugger that this library's factory and default services share, created on first use.
rtl::Ref<IDebugger> ProcessDebugger();

}  // namespace svclib
