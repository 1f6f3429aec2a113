#include "rtl/FileSafety.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "rtl/Exceptions.h"

namespace rtl {

namespace {

[[noreturn]] void RaiseErrno(const std::string& what, const std::filesystem::path& path) {
    throw EFileError(what + " '" + path.string() + "': " + std::strerror(errno));
}

std::filesystem::path FolderOf(const std::filesystem::path& file) {
    const std::filesystem::path folder = file.parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

}  // namespace

void CreatePrivateFolders(const std::filesystem::path& folder) {
    // Outermost missing folder first; a folder that appears meanwhile counts as existing.
    std::vector<std::filesystem::path> missing;
    struct stat st {};
    for (std::filesystem::path p = folder; !p.empty(); p = p.parent_path()) {
        if (::stat(p.c_str(), &st) == 0) break;
        missing.push_back(p);
        if (p == p.parent_path()) break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST)
            RaiseErrno("cannot create folder", *it);
    }
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        errno = ENOTDIR;
        RaiseErrno("cannot create folder", folder);
    }
}

void MakeFilePrivate(const std::filesystem::path& file) {
    if (::chmod(file.c_str(), S_IRUSR | S_IWUSR) != 0) RaiseErrno("cannot restrict", file);
}

void SyncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) RaiseErrno("cannot open folder", folder);
    const bool synced = ::fsync(fd) == 0;
    const int saved = errno;
    ::close(fd);
    errno = saved;
    if (!synced) RaiseErrno("cannot flush folder", folder);
}

namespace {

// The temporaries of `file`: "." + its name + "." + six characters of mkstemp.
constexpr const char* TemporarySuffix = ".XXXXXX";
std::string TemporaryPrefix(const std::filesystem::path& file) {
    return "." + file.filename().string() + ".";
}

}  // namespace

void ReplaceFileAtomically(const std::filesystem::path& file, std::string_view bytes) {
    const std::filesystem::path folder = FolderOf(file);
    // Beside the target, so that the rename stays on one file system; mkstemp makes it 0600.
    std::string temp = (folder / ("." + file.filename().string() + TemporarySuffix)).string();
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) RaiseErrno("cannot create temporary file in", folder);

    std::string error;
    const auto fail = [&](const char* what, const std::filesystem::path& path) {
        if (error.empty())
            error = std::string(what) + " '" + path.string() + "': " + std::strerror(errno);
    };
    struct stat old {};
    if (::stat(file.c_str(), &old) == 0 && ::fchmod(fd, old.st_mode & 07777) != 0)
        fail("cannot set permissions of", temp);
    if (error.empty() && !(WriteAll(fd, bytes) && ::fsync(fd) == 0)) fail("cannot write", temp);
    if (::close(fd) != 0) fail("cannot write", temp);
    if (error.empty() && ::rename(temp.c_str(), file.c_str()) != 0) fail("cannot replace", file);
    if (!error.empty()) {
        ::unlink(temp.c_str());
        throw EFileError(error);
    }
    SyncFolder(folder);
}

bool FileHolds(const std::filesystem::path& file, std::string_view bytes) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    struct stat st {};
    bool same = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                static_cast<size_t>(st.st_size) == bytes.size();
    char buffer[8192];
    while (same && !bytes.empty()) {
        const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, bytes.size()));
        if (n < 0 && errno == EINTR) continue;
        same = n > 0 && bytes.substr(0, static_cast<size_t>(n)) ==
                            std::string_view(buffer, static_cast<size_t>(n));
        if (same) bytes.remove_prefix(static_cast<size_t>(n));
    }
    ::close(fd);
    return same;
}

bool ReplaceFileIfChanged(const std::filesystem::path& file, std::string_view bytes) {
    if (FileHolds(file, bytes)) return false;
    ReplaceFileAtomically(file, bytes);
    return true;
}

int RemoveLeftTemporaries(const std::filesystem::path& file) {
    const std::string prefix = TemporaryPrefix(file);
    const size_t length = prefix.size() + std::string_view(TemporarySuffix).size() - 1;
    int removed = 0;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(FolderOf(file), ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code typeError;
        if (name.size() == length && name.compare(0, prefix.size(), prefix) == 0 &&
            it->is_regular_file(typeError) && !it->is_symlink(typeError) &&
            ::unlink(it->path().c_str()) == 0)
            ++removed;
    }
    return removed;
}

}  // namespace rtl
