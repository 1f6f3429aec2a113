#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// The two plain-text files of the contract: list files (the import's paths for one reader) and
// failed lists (the paths a reader could not read, each with its reason). UTF-8, one entry a line
// ended by LF (a CR before it is dropped). Both readers bound the file and every line before they
// keep anything, and never throw.
namespace xlsreader {

// A path is at most this long (the system's own limit).
inline constexpr size_t MaxPathBytes = 4096;
inline constexpr size_t MaxReasonBytes = 1024;
inline constexpr size_t MaxListBytes = 1000 * (MaxPathBytes + 2);
inline constexpr size_t MaxFailListBytes = 1000 * (MaxPathBytes + MaxReasonBytes + 3);

struct TFailedPath {
    std::string Path;
    std::string Reason;
    friend bool operator==(const TFailedPath&, const TFailedPath&) = default;
};

// Whether `path` can travel in a list or failed list: not empty, no line break, no NUL, at most
// MaxPathBytes.
bool ListablePath(std::string_view path);
// Why `path` cannot travel so; nullptr when it can.
const char* UnlistableReason(std::string_view path);

// Parses a list file's text: empty lines are skipped. False with the reason in `error` when a
// line is not a listable path or there are more than MaxListLines lines.
bool ParseListText(std::string_view text, std::vector<std::string>& paths, std::string& error);
// The lines of a list file's text that are listable paths, in order, whatever else it holds: the
// paths a refused list still names.
std::vector<std::string> ListableLines(std::string_view text);
// Reads a list file; a missing file is an error too.
bool ReadListFile(const std::filesystem::path& file, std::vector<std::string>& paths,
                  std::string& error);
// Writes a list file (mode 0600), replacing an older one. False with the reason in `error`
// when a path is not listable, there are too many or the file cannot be written.
bool WriteListFile(const std::filesystem::path& file, const std::vector<std::string>& paths,
                   std::string& error);

// A failed list line is the path, a tab and the reason; the reason is the text after the last
// tab (a reason never holds a tab or a line break: they become blanks).
bool ParseFailListText(std::string_view text, std::vector<TFailedPath>& failed,
                       std::string& error);
bool ReadFailList(const std::filesystem::path& file, std::vector<TFailedPath>& failed,
                  std::string& error);
// Writes the failed list `name` into `folder` (mode 0600) under a working name and publishes it
// without replacing a file already there (another name is taken then); answers the published
// path, empty with the reason in `error` on failure.
std::filesystem::path WriteFailList(const std::filesystem::path& folder, const std::string& name,
                                    const std::vector<TFailedPath>& failed, std::string& error);

namespace detail {
// Reads a whole regular file of at most `maxBytes` bytes; false with the reason otherwise.
bool ReadBoundedFile(const std::filesystem::path& file, size_t maxBytes, std::string& text,
                     std::string& error);
// Creates `file` anew (mode 0600) with `bytes`; false with the reason.
bool WritePrivateFile(const std::filesystem::path& file, std::string_view bytes,
                      std::string& error);
// Renames `work` into `folder` as `name`, or as name-2, name-3, ... before the extension when a
// file of that name is there already; answers the published path, empty when it cannot.
std::filesystem::path PublishNoReplace(const std::filesystem::path& work,
                                       const std::filesystem::path& folder,
                                       const std::string& name);
}  // namespace detail

}  // namespace xlsreader
