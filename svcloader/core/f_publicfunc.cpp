/*
 * Finds where the gateway is installed and reads streams whole; failure shows as an empty result,
 * not as an error.
 */
#include "svcloader/core/f_publicfunc.h"

#include "host/InstallLayout.h"
#include "winapi/Module.h"

namespace svcloader {

std::string GetDllPath() {
    // The function's own address picks the module that contains this code, which for a library is
    // not the running program.
    const std::filesystem::path module =
        winapi::ModulePathOf(reinterpret_cast<const void*>(&GetDllPath));
    if (module.empty()) return {};
    std::string folder = module.parent_path().string();
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

std::filesystem::path InstallRootOf(const std::filesystem::path& gatewayFolder) {
    const std::string folder = gatewayFolder.string();
    // The first match counts, and what precedes it is kept with its slash. The added "/" needs a
    // `gatewayFolder` ending in one, as GetDllPath gives.
    const size_t at = folder.find(std::string(host::ClientEntry) + "/");
    return at == std::string::npos ? std::filesystem::path()
                                   : std::filesystem::path(folder.substr(0, at));
}

std::string StreamToString(std::istream* stream) {
    if (!stream) return {};
    // A stream read to its end before may still carry failbit, with which seekg would fail.
    stream->clear();
    if (!stream->seekg(0, std::ios::end)) return {};
    const std::streamoff size = stream->tellg();
    if (size < 0 || !stream->seekg(0, std::ios::beg)) return {};
    std::string text(static_cast<size_t>(size), '\0');
    if (size > 0 && !stream->read(text.data(), size)) return {};
    return text;
}

}  // namespace svcloader
