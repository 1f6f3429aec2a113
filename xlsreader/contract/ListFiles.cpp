/*
 * Reads and writes the line-based list and failed-list files and supplies the file helpers beneath
 * them. Reading goes from ReadBoundedFile to a parser that walks the text with EachLine and
 * empties its result at the first bad line. Writing builds the whole text in memory before
 * WritePrivateFile touches the disk. Failed lists, like batch files, are written under a working
 * name and then renamed by PublishNoReplace. ListablePath is the one rule for paths, applied in
 * both directions.
 */
#include "xlsreader/contract/ListFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "xlsreader/contract/ReaderContract.h"

namespace xlsreader {

namespace fs = std::filesystem;

namespace detail {

// The checks use fstat on the open descriptor, so they hold for the very file that is read, even
// if the name is given to another file meanwhile.
bool ReadBoundedFile(const fs::path& file, size_t maxBytes, std::string& text,
                     std::string& error) {
    // Never blocks on a FIFO nor follows a link planted in place of the file.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        error = "无法打开文件" + file.string() + "：" + std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error = "不是普通文件：" + file.string();
        return false;
    }
    if (uint64_t(st.st_size) > maxBytes) {
        ::close(fd);
        error = "文件过大：" + file.string();
        return false;
    }
    // The size seen by fstat fixes the buffer, so bytes appended later are not read and the bound
    // holds.
    text.assign(size_t(st.st_size), '\0');
    size_t got = 0;
    while (got < text.size()) {
        const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += size_t(n);
    }
    ::close(fd);
    // A file that became shorter after fstat gives fewer bytes; the unused zero bytes are cut off.
    text.resize(got);
    return true;
}

// The old name is removed and O_EXCL demands a new file, so the mode is 0600 whatever an earlier
// file had, and a link at that name is replaced, not followed. Empty bytes make an empty file,
// which is how WriteBatchFile uses it.
bool WritePrivateFile(const fs::path& file, std::string_view bytes, std::string& error) {
    ::unlink(file.c_str());
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    bool ok = fd >= 0;
    size_t put = 0;
    // One write may take only part of the bytes, so put marks where the next one goes on; a call
    // interrupted by a signal is repeated.
    while (ok && put < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + put, bytes.size() - put);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ok = false;
        else put += size_t(n);
    }
    // A write error can show up only at close, so a failed close also counts as a failure and the
    // file is removed.
    if (fd >= 0 && ::close(fd) != 0) ok = false;
    if (!ok) {
        error = "无法写入文件" + file.string() + "：" + std::strerror(errno);
        ::unlink(file.c_str());
    }
    return ok;
}

// RENAME_NOREPLACE tests for the target and renames in one step, so two processes publishing the
// same name cannot overwrite each other. If "a_3.dat" is taken, "a_3-2.dat" is tried next, up to
// "a_3-1000.dat".
fs::path PublishNoReplace(const fs::path& work, const fs::path& folder, const std::string& name) {
    const fs::path wanted(name);
    const std::string stem = wanted.stem().string(), ext = wanted.extension().string();
    for (int i = 1; i <= 1000; ++i) {
        const fs::path target = folder / (i == 1 ? name : stem + "-" + std::to_string(i) + ext);
        if (::renameat2(AT_FDCWD, work.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
            return target;
        // Only a taken name is worth another try; any other error ends the search with an empty
        // path, and the work file stays for the caller to delete.
        if (errno != EEXIST) break;
    }
    return {};
}

}  // namespace detail

namespace {

// Passes each non-empty line to onLine and stops with false as soon as onLine answers false. A
// last line without LF counts too. Lines are views into text, so a callback must copy what it
// keeps. One CR is dropped: "a" followed by two CRs keeps one of them and then fails as a path.
template <class OnLine>
bool EachLine(std::string_view text, OnLine onLine) {
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;
        if (!onLine(line)) return false;
    }
    return true;
}

// A tab inside the reason would move the last tab, where ParseFailListText splits the line. Each
// byte is replaced by one blank, so the length stays within MaxReasonBytes.
std::string CleanReason(std::string_view reason) {
    std::string out(reason.substr(0, MaxReasonBytes));
    for (char& c : out)
        if (c == '\t' || c == '\n' || c == '\r' || c == '\0') c = ' ';
    return out;
}

}  // namespace

// The first rule broken gives the reason, so a path both too long and holding a NUL is reported as
// too long. Tabs are allowed.
const char* UnlistableReason(std::string_view path) {
    if (path.empty()) return ReasonEmptyPath;
    if (path.size() > MaxPathBytes) return ReasonLongPath;
    if (path.find('\0') != std::string_view::npos) return ReasonNulPath;
    if (path.find_first_of("\r\n") != std::string_view::npos) return ReasonBadPath;
    return nullptr;
}

bool ListablePath(std::string_view path) { return UnlistableReason(path) == nullptr; }

bool ParseListText(std::string_view text, std::vector<std::string>& paths, std::string& error) {
    paths.clear();
    if (text.size() > MaxListBytes) {
        error = "列表文件过大";
        return false;
    }
    const bool ok = EachLine(text, [&](std::string_view line) {
        if (!ListablePath(line)) {
            error = "列表文件中有无法识别的路径";
            return false;
        }
        // Tested before the line is added, so exactly MaxListLines paths pass and the next one
        // refuses the list.
        if (paths.size() >= size_t(MaxListLines)) {
            error = "列表文件超过" + std::to_string(MaxListLines) + "行";
            return false;
        }
        paths.emplace_back(line);
        return true;
    });
    if (!ok) paths.clear();
    return ok;
}

std::vector<std::string> ListableLines(std::string_view text) {
    std::vector<std::string> paths;
    // The callback always answers true, so a bad line is passed over and the walk goes on to the
    // end.
    EachLine(text, [&](std::string_view line) {
        if (ListablePath(line)) paths.emplace_back(line);
        return true;
    });
    return paths;
}

bool ReadListFile(const fs::path& file, std::vector<std::string>& paths, std::string& error) {
    std::string text;
    if (!detail::ReadBoundedFile(file, MaxListBytes, text, error)) return false;
    return ParseListText(text, paths, error);
}

bool WriteListFile(const fs::path& file, const std::vector<std::string>& paths,
                   std::string& error) {
    if (paths.size() > size_t(MaxListLines)) {
        error = "列表超过" + std::to_string(MaxListLines) + "个文件";
        return false;
    }
    std::string text;
    // Every path is checked before the file is opened, so a refused list leaves an older file as
    // it was.
    for (const auto& p : paths) {
        if (!ListablePath(p)) {
            error = "路径无法写入列表：" + p;
            return false;
        }
        text += p;
        text += '\n';
    }
    return detail::WritePrivateFile(file, text, error);
}

bool ParseFailListText(std::string_view text, std::vector<TFailedPath>& failed,
                       std::string& error) {
    failed.clear();
    if (text.size() > MaxFailListBytes) {
        error = "失败列表文件过大";
        return false;
    }
    const bool ok = EachLine(text, [&](std::string_view line) {
        // A path may itself hold tabs, so the last one separates: "/a", tab, "b.xls", tab, "bad"
        // gives a path with one tab and the reason "bad".
        const size_t tab = line.rfind('\t');
        const std::string_view path = line.substr(0, tab);
        // The missing tab must be tested first, as the length below relies on tab: a 10-byte line
        // with its tab at 6 has a 3-byte reason. An empty reason is accepted.
        if (tab == std::string_view::npos || !ListablePath(path) ||
            line.size() - tab - 1 > MaxReasonBytes || failed.size() >= size_t(MaxListLines)) {
            error = "失败列表文件格式错误";
            return false;
        }
        failed.push_back({std::string(path), std::string(line.substr(tab + 1))});
        return true;
    });
    if (!ok) failed.clear();
    return ok;
}

bool ReadFailList(const fs::path& file, std::vector<TFailedPath>& failed, std::string& error) {
    std::string text;
    if (!detail::ReadBoundedFile(file, MaxFailListBytes, text, error)) return false;
    return ParseFailListText(text, failed, error);
}

fs::path WriteFailList(const fs::path& folder, const std::string& name,
                       const std::vector<TFailedPath>& failed, std::string& error) {
    std::string text;
    for (const auto& f : failed) {
        // A line break in a path would split its entry and make the whole list unreadable, so that
        // path is left out and the others are still written.
        if (!ListablePath(f.Path)) continue;  // such a path is never listed
        text += f.Path;
        text += '\t';
        text += CleanReason(f.Reason);
        text += '\n';
    }
    const fs::path work = folder / (name + BatchWorkExtension);
    if (!detail::WritePrivateFile(work, text, error)) return {};
    fs::path published = detail::PublishNoReplace(work, folder, name);
    if (published.empty()) {
        error = "无法发布失败列表" + (folder / name).string();
        ::unlink(work.c_str());
    }
    return published;
}

}  // namespace xlsreader
