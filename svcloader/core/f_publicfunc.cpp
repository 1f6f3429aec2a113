#include "svcloader/core/f_publicfunc.h"

#include "winapi/Module.h"

namespace svcloader {

std::string GetDllPath() {
    const std::filesystem::path module =
        winapi::ModulePathOf(reinterpret_cast<const void*>(&GetDllPath));
    if (module.empty()) return {};
    std::string folder = module.parent_path().string();
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

std::string StreamToString(std::istream* stream) {
    if (!stream) return {};
    stream->clear();
    if (!stream->seekg(0, std::ios::end)) return {};
    const std::streamoff size = stream->tellg();
    if (size < 0 || !stream->seekg(0, std::ios::beg)) return {};
    std::string text(static_cast<size_t>(size), '\0');
    if (size > 0 && !stream->read(text.data(), size)) return {};
    return text;
}

}  // namespace svcloader
