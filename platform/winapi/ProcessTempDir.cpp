#include "winapi/TempDir.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cxxabi.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <string>
#include <system_error>

#include "rtl/NoDestructor.h"

// This library's handle in the C++ runtime's registration of exit handlers.
extern "C" void* __dso_handle __attribute__((visibility("hidden")));

namespace {

namespace fs = std::filesystem;

// The lock file of a folder: its process holds a lock on it as long as it lives, so the folder of
// a killed process is known by a lock that can be taken.
constexpr const char* LockName = ".owner";
constexpr const char* FolderPrefix = "ulv-";

// Removes the folders under `base` that a dead process of this user left: those whose lock file
// can be locked. A folder without one (being made, or made by an earlier version) stays.
void RemoveDeadFolders(const fs::path& base) {
    std::error_code ec;
    for (fs::directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path folder = it->path();
        if (folder.filename().string().rfind(FolderPrefix, 0) != 0) continue;
        struct stat st {};
        if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid())
            continue;
        const int fd = ::open((folder / LockName).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            std::error_code removeError;
            fs::remove_all(folder, removeError);
        }
        ::close(fd);
    }
}

// The folder belongs to the process that made it: a forked child neither reuses nor removes its
// parent's folder.
class TProcessTempDir {
public:
    // At the program's end (or this library's unload) the folder goes; the object stays for the
    // threads still asking for the path.
    void Remove() {
        std::lock_guard lock(FLock);
        if (!FPath.empty() && FCreator == getpid()) {
            std::error_code ec;
            std::filesystem::remove_all(FPath, ec);
        }
        if (FLockFd >= 0) ::close(FLockFd);
        FLockFd = -1;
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
        const fs::path base = BaseDir();
        RemoveDeadFolders(base);
        std::string pattern = (base / (std::string(FolderPrefix) + "XXXXXX")).string();
        // mkdtemp makes the folder with mode 0700.
        if (mkdtemp(pattern.data()) == nullptr) return false;
        // Locked under another name first, so that no sweeper finds the lock file free.
        const fs::path fresh = fs::path(pattern) / ".owner-new";
        const int fd = ::open(fresh.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::rename(fresh.c_str(), (fs::path(pattern) / LockName).c_str()) == 0) {
            // A forked child's folder replaces the parent's; closing the inherited copy leaves
            // the parent's lock held by the parent.
            if (FLockFd >= 0) ::close(FLockFd);
            FLockFd = fd;
        } else if (fd >= 0) {
            ::close(fd);
        }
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
    int FLockFd = -1;
};

TProcessTempDir& TempDir() {
    static rtl::NoDestructor<TProcessTempDir> tempDir;
    return *tempDir;
}

void RemoveTempDir(void*) { TempDir().Remove(); }

// The folder goes by an exit handler of this library (or at its unload), registered as the
// library loads, before any module that links it: exit handlers run newest first, so this one
// runs after every handler of the modules above it, the gateway's end among them, which waits
// for (or cuts off) the requests still using the folder. Registered at the folder's first use,
// inside a request, it ran before the end's handler: it removed the folder under the request,
// and on a thread whose signal handler called exit inside the request it waited for the lock or
// the allocator that the interrupted call held.
[[gnu::constructor]] void RemoveTempDirAtEnd() {
    abi::__cxa_atexit(&RemoveTempDir, nullptr, &__dso_handle);
}

}  // namespace

extern "C" const char* WinPrivateTempDir() { return TempDir().Get(); }
