#include "winapi/TempDir.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <string>
#include <system_error>

namespace {

// The folder belongs to the process that made it: a forked child neither reuses nor removes its
// parent's folder.
class TProcessTempDir {
public:
    ~TProcessTempDir() {
        std::lock_guard lock(FLock);
        if (!FPath.empty() && FCreator == getpid()) {
            std::error_code ec;
            std::filesystem::remove_all(FPath, ec);
        }
    }

    const char* Get() {
        std::lock_guard lock(FLock);
        if (FPath.empty() || FCreator != getpid()) {
            if (!Create()) return nullptr;
        }
        return FPath.c_str();
    }

private:
    bool Create() {
        std::string pattern = (BaseDir() / "ulv-XXXXXX").string();
        // mkdtemp makes the folder with mode 0700.
        if (mkdtemp(pattern.data()) == nullptr) return false;
        FPath = pattern;
        FCreator = getpid();
        return true;
    }

    static std::filesystem::path BaseDir() {
        const char* env = std::getenv("TMPDIR");
        if (env != nullptr && *env != '\0') {
            std::filesystem::path base(env);
            std::error_code ec;
            if (base.is_absolute() && std::filesystem::is_directory(base, ec)) return base;
        }
        return "/tmp";
    }

    std::mutex FLock;
    std::string FPath;
    pid_t FCreator = 0;
};

}  // namespace

extern "C" const char* WinPrivateTempDir() {
    // Removed at exit by the destructor.
    static TProcessTempDir tempDir;
    return tempDir.Get();
}
