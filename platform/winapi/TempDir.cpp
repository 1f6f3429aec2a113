#include "winapi/TempDir.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

#include "rtl/Exceptions.h"

namespace winapi {

namespace {

[[noreturn]] void ThrowFileError(const std::string& what, int error) {
    throw rtl::EFileError(what + ": " + std::strerror(error));
}

// Prefix and suffix name a file inside the private folder; they must not lead out of it.
void CheckNamePart(std::string_view part) {
    if (part.find('/') != std::string_view::npos || part.find('\0') != std::string_view::npos) {
        throw rtl::EFileError("invalid temporary file name part \"" + std::string(part) + "\"");
    }
}

std::string Pattern(std::string_view prefix, std::string_view suffix) {
    CheckNamePart(prefix);
    CheckNamePart(suffix);
    std::string pattern = PrivateTempDir().string();
    pattern += '/';
    pattern += prefix;
    pattern += "XXXXXX";
    pattern += suffix;
    return pattern;
}

}  // namespace

std::filesystem::path PrivateTempDir() {
    const char* path = WinPrivateTempDir();
    if (path == nullptr) ThrowFileError("cannot create the private temporary folder", errno);
    return path;
}

std::filesystem::path NewTempFile(std::string_view prefix, std::string_view suffix) {
    std::string pattern = Pattern(prefix, suffix);
    int fd = mkstemps(pattern.data(), static_cast<int>(suffix.size()));
    if (fd < 0) ThrowFileError("cannot create a temporary file in \"" + pattern + "\"", errno);
    close(fd);
    return pattern;
}

std::filesystem::path NewTempFolder(std::string_view prefix) {
    std::string pattern = Pattern(prefix, "");
    if (mkdtemp(pattern.data()) == nullptr) {
        ThrowFileError("cannot create a temporary folder \"" + pattern + "\"", errno);
    }
    return pattern;
}

TRemoveGuard::~TRemoveGuard() {
    if (FPath.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(FPath, ec);
}

}  // namespace winapi
