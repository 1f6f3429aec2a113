#include "svclib/BaseFuncs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "rtl/Text.h"

// Zip archives of request and answer files (libzip). Unpacking trusts nothing in the archive:
// every name is checked before the first byte is written, and the bytes are counted as they are
// read, whatever sizes the entries claim. Nor does it trust the destination: a link found there
// is never followed, and a failed unpacking leaves the folder as it was.
namespace svclib {

namespace {

namespace fs = std::filesystem;

constexpr zip_int64_t MaxUnpackEntries = 10000;
// All entries of one archive together.
constexpr uint64_t MaxUnpackBytes = uint64_t{1} << 30;

struct TZipDiscard {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using TZipArchive = std::unique_ptr<zip_t, TZipDiscard>;

struct TZipFileClose {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using TZipFile = std::unique_ptr<zip_file_t, TZipFileClose>;

// The non-blank lines of a list, without their CR.
std::vector<std::string> ListLines(std::string_view text) {
    std::vector<std::string> lines;
    for (std::string& line : rtl::Split(text, "\n")) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!rtl::Trim(line).empty()) lines.push_back(std::move(line));
    }
    return lines;
}

// The entry's name as UTF-8: a name that is not UTF-8 was written in a Windows peer's code page.
// Empty when it cannot be read.
std::string EntryName(zip_t* archive, zip_uint64_t index) {
    const char* raw = zip_get_name(archive, index, ZIP_FL_ENC_RAW);
    if (raw == nullptr) return {};
    std::string name(raw);
    if (rtl::IsValidUtf8(name)) return name;
    try {
        return rtl::FromGbk(name);
    } catch (const std::exception&) {
        return {};
    }
}

// A name that stays below the folder it is unpacked into.
bool IsSafeEntryName(std::string_view name) {
    if (name.empty() || name.find("..") != std::string_view::npos) return false;
    if (name.front() == '/' || name.front() == '\\') return false;
    // "C:..." names a drive on the peer's side.
    return !(name.size() >= 2 && name[1] == ':');
}

struct TEntry {
    zip_uint64_t Index;
    fs::path Relative;
    bool Folder;
};

// The entries in archive order, or false when one of them may not be unpacked.
bool CheckEntries(zip_t* archive, std::vector<TEntry>& entries) {
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    if (count < 0 || count > MaxUnpackEntries) return false;
    std::set<std::string> seen;
    uint64_t claimed = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        std::string name = EntryName(archive, index);
        if (!IsSafeEntryName(name)) return false;
        name = rtl::ReplaceAll(name, "\\", "/");
        const bool folder = name.back() == '/';
        while (!name.empty() && name.back() == '/') name.pop_back();
        if (name.empty() || !seen.insert(name).second) return false;
        zip_stat_t stat;
        if (zip_stat_index(archive, index, 0, &stat) != 0) return false;
        if ((stat.valid & ZIP_STAT_SIZE) != 0) claimed += stat.size;
        if (claimed > MaxUnpackBytes) return false;
        entries.push_back({index, fs::path(name), folder});
    }
    return true;
}

// A descriptor closed when it goes out of scope.
class TFd {
public:
    explicit TFd(int fd = -1) : FFd(fd) {}
    ~TFd() {
        if (FFd >= 0) ::close(FFd);
    }
    TFd(TFd&& other) noexcept : FFd(std::exchange(other.FFd, -1)) {}
    TFd& operator=(TFd&& other) noexcept {
        std::swap(FFd, other.FFd);
        return *this;
    }
    int Get() const { return FFd; }
    bool Ok() const { return FFd >= 0; }

private:
    int FFd;
};

// The folder `relative` below the open folder `root`, every step opened without following a
// link. Missing folders are made (0700) when `created` is given and noted there.
TFd OpenFolder(int root, const fs::path& relative, std::vector<fs::path>* created) {
    TFd current(::dup(root));
    fs::path walked;
    for (const fs::path& part : relative) {
        walked /= part;
        const int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
        int next = ::openat(current.Get(), part.c_str(), flags);
        if (next < 0 && errno == ENOENT && created != nullptr) {
            if (::mkdirat(current.Get(), part.c_str(), 0700) != 0) return TFd();
            created->push_back(walked);
            next = ::openat(current.Get(), part.c_str(), flags);
        }
        if (next < 0) return TFd();
        current = TFd(next);
    }
    return current;
}

// Whether a file may be placed at `relative`: its folders are real folders or missing, and
// the place is free or holds a plain file (never a link, which would be followed by readers).
bool PlaceIsFree(int root, const fs::path& relative) {
    TFd folder(::dup(root));
    for (const fs::path& part : relative.parent_path()) {
        struct stat st;
        if (::fstatat(folder.Get(), part.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return errno == ENOENT;
        if (!S_ISDIR(st.st_mode)) return false;
        folder = TFd(::openat(folder.Get(), part.c_str(),
                              O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!folder.Ok()) return false;
    }
    struct stat st;
    if (::fstatat(folder.Get(), relative.filename().c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    return S_ISREG(st.st_mode);
}

// An unpacking in two steps. The entries are first written to a private folder inside the
// destination (one file system, so moving in is a rename); only when every entry has been read
// whole are they moved to their places. A file they replace is moved aside first, and put back
// when a later move fails: a failed unpacking leaves the destination as it was.
class TStagedUnpack {
public:
    explicit TStagedUnpack(const fs::path& root) : FRoot(root) {
        FRootFd = TFd(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!FRootFd.Ok()) return;
        std::string name = ".unpack-XXXXXX";
        std::string path = (root / name).string();
        if (::mkdtemp(path.data()) == nullptr) return;
        FStageName = fs::path(path).filename().string();
        FStageFd = TFd(::openat(FRootFd.Get(), FStageName.c_str(),
                                O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    }
    ~TStagedUnpack() {
        if (!FDone) RollBack();
        if (!FStageName.empty()) {
            std::error_code ec;
            fs::remove_all(FRoot / FStageName, ec);
        }
    }
    TStagedUnpack(const TStagedUnpack&) = delete;
    TStagedUnpack& operator=(const TStagedUnpack&) = delete;

    bool Ok() const { return FStageFd.Ok(); }
    // An entry's first name must not be the stage's own.
    bool Clashes(const fs::path& relative) const {
        return !relative.empty() && *relative.begin() == FStageName;
    }

    // Writes entry `index` of the archive to the stage, adding its bytes to `total`.
    bool Stage(zip_t* archive, const TEntry& entry, uint64_t& total) {
        if (entry.Folder) {
            FItems.push_back({entry.Relative, true});
            return true;
        }
        TZipFile file(zip_fopen_index(archive, entry.Index, 0));
        if (!file) return false;
        const std::string name = std::to_string(FItems.size());
        TFd out(::openat(FStageFd.Get(), name.c_str(),
                         O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!out.Ok()) return false;
        std::vector<char> buffer(64 * 1024);
        zip_int64_t n;
        while ((n = zip_fread(file.get(), buffer.data(), buffer.size())) > 0) {
            total += static_cast<uint64_t>(n);
            if (total > MaxUnpackBytes) return false;
            if (!WriteAll(out.Get(), buffer.data(), static_cast<size_t>(n))) return false;
        }
        // A negative count also reports a damaged entry (CRC) at its end.
        if (n != 0) return false;
        FItems.push_back({entry.Relative, false});
        return true;
    }

    // Moves the staged entries to their places; false (with everything put back) when one
    // place is taken by anything but a plain file or reached through a link.
    bool MoveIn() {
        for (const TItem& item : FItems)
            if (!item.Folder && !PlaceIsFree(FRootFd.Get(), item.Relative)) return false;
        for (size_t i = 0; i < FItems.size(); ++i) {
            const TItem& item = FItems[i];
            if (item.Folder) {
                if (!OpenFolder(FRootFd.Get(), item.Relative, &FCreated).Ok()) return false;
                continue;
            }
            TFd folder = OpenFolder(FRootFd.Get(), item.Relative.parent_path(), &FCreated);
            if (!folder.Ok()) return false;
            const std::string name = item.Relative.filename().string();
            const std::string staged = std::to_string(i);
            const std::string aside = "old-" + staged;
            struct stat st;
            TMoved moved{item.Relative, {}};
            if (::fstatat(folder.Get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
                if (!S_ISREG(st.st_mode)) return false;
                if (::renameat(folder.Get(), name.c_str(), FStageFd.Get(), aside.c_str()) != 0)
                    return false;
                moved.Aside = aside;
            }
            if (::renameat(FStageFd.Get(), staged.c_str(), folder.Get(), name.c_str()) != 0) {
                if (!moved.Aside.empty())
                    ::renameat(FStageFd.Get(), aside.c_str(), folder.Get(), name.c_str());
                return false;
            }
            FMoved.push_back(std::move(moved));
        }
        FDone = true;
        return true;
    }

private:
    struct TItem {
        fs::path Relative;
        bool Folder;
    };
    struct TMoved {
        fs::path Relative;
        std::string Aside;  // the replaced file's name in the stage, if any
    };

    static bool WriteAll(int fd, const char* data, size_t size) {
        while (size > 0) {
            const ssize_t n = ::write(fd, data, size);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            data += n;
            size -= static_cast<size_t>(n);
        }
        return true;
    }

    // Last moved first: each file goes out, what it replaced comes back; then the folders made.
    void RollBack() {
        if (!FRootFd.Ok()) return;
        for (auto it = FMoved.rbegin(); it != FMoved.rend(); ++it) {
            TFd folder = OpenFolder(FRootFd.Get(), it->Relative.parent_path(), nullptr);
            if (!folder.Ok()) continue;
            const std::string name = it->Relative.filename().string();
            ::unlinkat(folder.Get(), name.c_str(), 0);
            if (!it->Aside.empty())
                ::renameat(FStageFd.Get(), it->Aside.c_str(), folder.Get(), name.c_str());
        }
        for (auto it = FCreated.rbegin(); it != FCreated.rend(); ++it)
            ::unlinkat(FRootFd.Get(), it->c_str(), AT_REMOVEDIR);
    }

    fs::path FRoot;
    TFd FRootFd, FStageFd;
    std::string FStageName;
    std::vector<TItem> FItems;
    std::vector<TMoved> FMoved;
    std::vector<fs::path> FCreated;
    bool FDone = false;
};

}  // namespace

bool TBaseFuncs::CompressFiles(std::string_view fileList, const std::string& zipFile) {
    const std::vector<std::string> files = ListLines(fileList);
    if (files.empty()) return false;
    std::set<std::string> names;
    for (const std::string& file : files) {
        std::error_code ec;
        if (!fs::is_regular_file(file, ec)) return false;
        if (!names.insert(fs::path(file).filename().string()).second) return false;
    }
    int error = 0;
    TZipArchive archive(zip_open(zipFile.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error));
    if (!archive) return false;
    for (const std::string& file : files) {
        zip_source_t* source = zip_source_file(archive.get(), file.c_str(), 0, -1);
        if (source == nullptr) return false;
        const std::string name = fs::path(file).filename().string();
        if (zip_file_add(archive.get(), name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(source);
            return false;
        }
    }
    // libzip writes a temporary file beside the archive and renames it when all went well.
    if (zip_close(archive.get()) != 0) {
        std::error_code ec;
        fs::remove(zipFile, ec);
        return false;
    }
    archive.release();
    return true;
}

bool TBaseFuncs::UnpackFile(const std::string& zipFile, const std::string& destFolder,
                            std::string& fileList) {
    fileList.clear();
    std::error_code ec;
    if (!fs::is_directory(destFolder, ec)) return false;
    int error = 0;
    TZipArchive archive(zip_open(zipFile.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error));
    if (!archive) return false;
    std::vector<TEntry> entries;
    if (!CheckEntries(archive.get(), entries)) return false;

    const fs::path root(destFolder);
    TStagedUnpack staged(root);
    if (!staged.Ok()) return false;
    uint64_t total = 0;
    for (const TEntry& entry : entries) {
        if (staged.Clashes(entry.Relative) || !staged.Stage(archive.get(), entry, total))
            return false;
    }
    if (!staged.MoveIn()) return false;
    std::string list;
    for (const TEntry& entry : entries)
        if (!entry.Folder) list += (root / entry.Relative).string() + "\n";
    fileList = std::move(list);
    return true;
}

}  // namespace svclib
