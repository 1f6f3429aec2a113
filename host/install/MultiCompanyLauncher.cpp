#include "host/install/MultiCompanyLauncher.h"

#include <sys/stat.h>

#include <fstream>
#include <string>
#include <system_error>

#include "host/InstallLayout.h"
#include "rtl/FileSafety.h"
#include "svclib/InstallDir.h"

namespace host {

namespace fs = std::filesystem;

namespace {

// `text` as one word of the shell, taken literally: in single quotes, a quote as '\''.
std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

bool HasControl(const std::string& text) {
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7f) return true;
    return false;
}

}  // namespace

bool LayMultiCompanyLauncher(const fs::path& root, const fs::path& program) {
    const std::string rootText = fs::absolute(root).lexically_normal().string();
    const std::string programText = fs::absolute(program).lexically_normal().string();
    if (HasControl(rootText) || HasControl(programText)) return false;
    const std::string script = "#!/bin/sh\n" + std::string(svclib::InstallDirEnv) + "=" +
                               Quoted(rootText) + "\nexport " + svclib::InstallDirEnv +
                               "\nexec " + Quoted(programText) + " \"$@\"\n";
    // Written beside and renamed over: a launcher is never seen half written.
    const fs::path target = root / MultiCompanyLauncherEntry;
    // A start lays it again: the launcher laid before stays the file it was.
    struct stat placed {};
    if (rtl::FileHolds(target, script) && ::stat(target.c_str(), &placed) == 0 &&
        (placed.st_mode & 07777) == S_IRWXU)
        return true;
    const fs::path part = target.string() + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out << script;
        if (!out.flush()) return false;
    }
    std::error_code ec;
    if (::chmod(part.c_str(), S_IRWXU) != 0) {
        fs::remove(part, ec);
        return false;
    }
    fs::rename(part, target, ec);
    if (!ec) return true;
    fs::remove(part, ec);
    return false;
}

}  // namespace host
