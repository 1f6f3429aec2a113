#include "svclib/BaseFuncs.h"

#include <zip.h>

#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "rtl/Text.h"

// Zip archives of request and answer files (libzip). Unpacking trusts nothing in the archive:
// every name is checked before the first byte is written, and the bytes are counted as they are
// read, whatever sizes the entries claim.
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

// What one unpacking created, removed again when it fails.
class TUnpacked {
public:
    ~TUnpacked() {
        if (FKeep) return;
        std::error_code ec;
        for (auto it = FFiles.rbegin(); it != FFiles.rend(); ++it) fs::remove(*it, ec);
        // Deepest first; a folder that still holds something stays.
        for (auto it = FFolders.rbegin(); it != FFolders.rend(); ++it) fs::remove(*it, ec);
    }

    // Creates the missing folders from `root` down to `folder`.
    bool MakeFolders(const fs::path& root, const fs::path& relative) {
        fs::path current = root;
        for (const fs::path& part : relative) {
            current /= part;
            std::error_code ec;
            if (fs::is_directory(current, ec)) continue;
            if (!fs::create_directory(current, ec)) return false;
            FFolders.push_back(current);
        }
        return true;
    }
    void AddFile(const fs::path& file) { FFiles.push_back(file); }
    void Keep() { FKeep = true; }

private:
    std::vector<fs::path> FFiles, FFolders;
    bool FKeep = false;
};

// Copies one entry into `target`, adding its bytes to `total`.
bool UnpackEntry(zip_t* archive, zip_uint64_t index, const fs::path& target, uint64_t& total) {
    TZipFile file(zip_fopen_index(archive, index, 0));
    if (!file) return false;
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    std::vector<char> buffer(64 * 1024);
    zip_int64_t n;
    while ((n = zip_fread(file.get(), buffer.data(), buffer.size())) > 0) {
        total += static_cast<uint64_t>(n);
        if (total > MaxUnpackBytes) return false;
        out.write(buffer.data(), n);
    }
    out.close();
    // A negative count also reports a damaged entry (CRC) at its end.
    return n == 0 && static_cast<bool>(out);
}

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
    TUnpacked unpacked;
    std::string list;
    uint64_t total = 0;
    for (const TEntry& entry : entries) {
        if (entry.Folder) {
            if (!unpacked.MakeFolders(root, entry.Relative)) return false;
            continue;
        }
        if (!unpacked.MakeFolders(root, entry.Relative.parent_path())) return false;
        const fs::path target = root / entry.Relative;
        unpacked.AddFile(target);
        if (!UnpackEntry(archive.get(), entry.Index, target, total)) return false;
        list += target.string() + "\n";
    }
    unpacked.Keep();
    fileList = std::move(list);
    return true;
}

}  // namespace svclib
