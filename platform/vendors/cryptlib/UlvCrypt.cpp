// The certificate vendor's library stand-in (libulvcrypt.so): the file encryption of the host
// and the media entry points of the client's certificate manager, on a software key kept in the
// folder "keys" beside the library. A removable medium is a folder named by ULVCRYPT_MEDIA.
#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "vendors/cryptlib/UlvCryptApi.h"
#include "vendors/cryptlib/VendorCrypto.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* NoMedium = "未检测到存储介质。";
constexpr const char* TextTooLong = "路径过长，无法写入。";
constexpr const char* NoFileOnMedium = "存储介质中没有可选的文件。";
constexpr const char* SystemError = "证书组件异常。";

fs::path KeyFolder() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&KeyFolder), &info) == 0 || !info.dli_fname) return {};
    return fs::path(info.dli_fname).parent_path() / vendors::KeyFolderName;
}

// The longest prefix of `text` that fits `size` bytes with the terminating zero, cut at a
// character boundary of UTF-8.
std::string_view Fitting(std::string_view text, size_t size) {
    if (size == 0) return {};
    size_t n = std::min(text.size(), size - 1);
    if (n < text.size()) {
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    }
    return text.substr(0, n);
}

void CopyOut(std::string_view text, char* buffer, size_t size) {
    if (!buffer || size == 0) return;
    const std::string_view fit = Fitting(text, size);
    std::memcpy(buffer, fit.data(), fit.size());
    buffer[fit.size()] = '\0';
}

// Writes the whole text or refuses it; a refused text leaves the buffer as it was.
bool CopyOutWhole(std::string_view text, char* buffer, size_t size) {
    if (!buffer || text.size() >= size) return false;
    CopyOut(text, buffer, size);
    return true;
}

void SetMessage(char** message, std::string_view text) {
    if (message) CopyOut(text, *message, vendors::MessageBufferSize);
}

std::optional<fs::path> MediumFolder() {
    const char* value = std::getenv(vendors::MediaFolderEnv);
    if (!value || !*value) return std::nullopt;
    const fs::path folder(value);
    std::error_code ec;
    if (!folder.is_absolute() || !fs::is_directory(folder, ec)) return std::nullopt;
    return folder;
}

// The newest archive (".zip", any case) on the medium.
std::optional<fs::path> NewestArchive(const fs::path& medium) {
    std::optional<fs::path> best;
    fs::file_time_type bestTime;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(medium, ec)) {
        std::string ext = entry.path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (ext != ".zip" || !entry.is_regular_file(ec)) continue;
        const auto time = entry.last_write_time(ec);
        if (ec) continue;
        if (!best || time > bestTime || (time == bestTime && entry.path() > *best)) {
            best = entry.path();
            bestTime = time;
        }
    }
    return best;
}

std::vector<std::string> Lines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!line.empty()) lines.emplace_back(line);
        start = end + 1;
    }
    return lines;
}

int32_t CryptFile(const char* source, const char* target, char* message, int32_t messageSize,
                  bool encrypt) {
    try {
        if (!source || !target || !*source || !*target) {
            CopyOut("源文件或目标文件未指定。", message, messageSize > 0 ? messageSize : 0);
            return -1;
        }
        const fs::path keys = KeyFolder();
        std::string error;
        const bool ok =
            encrypt
                ? vendors::SealFile(source, target, keys / vendors::ServerPublicKeyFileName, error)
                : vendors::UnsealFile(source, target, keys / vendors::ClientKeyFileName, error);
        if (ok) return 0;
        CopyOut(error, message, messageSize > 0 ? messageSize : 0);
    } catch (const std::exception&) {
        CopyOut(SystemError, message, messageSize > 0 ? messageSize : 0);
    }
    return -1;
}

}  // namespace

#define ULVCRYPT_EXPORT extern "C" __attribute__((visibility("default")))

ULVCRYPT_EXPORT int32_t EncryptFileForServer(const char* source, const char* target, char* message,
                                             int32_t messageSize) {
    return CryptFile(source, target, message, messageSize, true);
}

ULVCRYPT_EXPORT int32_t DecryptFileFromServer(const char* source, const char* target, char* message,
                                              int32_t messageSize) {
    return CryptFile(source, target, message, messageSize, false);
}

ULVCRYPT_EXPORT bool SelectRevenueFile(char** filePath, char** fileName, char** message) {
    try {
        if (!filePath || !*filePath || !fileName || !*fileName) return false;
        const auto medium = MediumFolder();
        if (!medium) {
            SetMessage(message, NoMedium);
            return false;
        }
        const auto file = NewestArchive(*medium);
        if (!file) {
            SetMessage(message, NoFileOnMedium);
            return false;
        }
        const std::string path = file->string(), name = file->filename().string();
        if (path.size() >= vendors::PathBufferSize || name.size() >= vendors::NameBufferSize) {
            SetMessage(message, TextTooLong);
            return false;
        }
        CopyOutWhole(path, *filePath, vendors::PathBufferSize);
        CopyOutWhole(name, *fileName, vendors::NameBufferSize);
        return true;
    } catch (const std::exception&) {
        SetMessage(message, SystemError);
        return false;
    }
}

ULVCRYPT_EXPORT int32_t SaveSBFileToMedia(char* files, char** message) {
    try {
        if (!files) return -1;
        const auto medium = MediumFolder();
        if (!medium) {
            SetMessage(message, NoMedium);
            return -1;
        }
        const std::string_view list(files, strnlen(files, vendors::FileListBufferSize));
        std::string copied;
        for (const std::string& line : Lines(list)) {
            const fs::path source(line);
            const fs::path name = source.filename();
            std::error_code ec;
            if (name.empty() || name == "." || name == ".." || !fs::is_regular_file(source, ec)) {
                SetMessage(message, "文件不存在[" + line + "]。");
                return -1;
            }
            const fs::path target = *medium / name;
            fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec);
            if (ec) {
                SetMessage(message, "文件写入存储介质失败[" + target.string() + "]。");
                return -1;
            }
            copied += "\r\n" + target.string();
        }
        SetMessage(message, copied);
        return 0;
    } catch (const std::exception&) {
        SetMessage(message, SystemError);
        return -1;
    }
}

ULVCRYPT_EXPORT int32_t GetFKFileFromMedia(char** filePath, char** message) {
    try {
        if (!filePath || !*filePath) return -1;
        const auto medium = MediumFolder();
        if (!medium) {
            SetMessage(message, NoMedium);
            return -1;
        }
        const auto file = NewestArchive(*medium);
        if (!file) {
            SetMessage(message, NoFileOnMedium);
            return -1;
        }
        if (!CopyOutWhole(file->string(), *filePath, vendors::PathBufferSize)) {
            SetMessage(message, TextTooLong);
            return -1;
        }
        return 0;
    } catch (const std::exception&) {
        SetMessage(message, SystemError);
        return -1;
    }
}

#undef ULVCRYPT_EXPORT
