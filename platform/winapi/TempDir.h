#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// The one private temporary folder of the process. It sits in the rendezvous library because a
// plug-in's own copy of this code would otherwise make a folder per plug-in. Returns its absolute
// path, valid for the life of the process, or nullptr (errno set) when it cannot be created.
extern "C" __attribute__((visibility("default"))) const char* WinPrivateTempDir();

namespace winapi {

// The process's private temporary folder (mode 0700), created on first use under $TMPDIR (or
// /tmp), removed with its content at process exit. The same for every module of the process; a
// forked child gets a folder of its own.
// Throws rtl::EFileError when it cannot be created.
std::filesystem::path PrivateTempDir();

// Creates a new empty file (mode 0600) in the private folder with mkstemps; `suffix` such as
// ".xml". The prefix and suffix must not contain '/'.
// Throws rtl::EFileError when it cannot.
std::filesystem::path NewTempFile(std::string_view prefix = "ulv", std::string_view suffix = "");
// Creates a new empty folder (mode 0700) in the private folder.
// Throws rtl::EFileError when it cannot.
std::filesystem::path NewTempFolder(std::string_view prefix = "ulv");

// Removes a file or folder (with its content) when the guard goes, also on failure paths.
class TRemoveGuard {
public:
    explicit TRemoveGuard(std::filesystem::path p) : FPath(std::move(p)) {}
    ~TRemoveGuard();
    TRemoveGuard(const TRemoveGuard&) = delete;
    TRemoveGuard& operator=(const TRemoveGuard&) = delete;
    // Keeps the file: the guard no longer removes it.
    void Release() { FPath.clear(); }
    const std::filesystem::path& Path() const { return FPath; }

private:
    std::filesystem::path FPath;
};

}  // namespace winapi
