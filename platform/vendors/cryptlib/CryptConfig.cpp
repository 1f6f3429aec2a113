#include "vendors/cryptlib/CryptConfig.h"

#include <pugixml.hpp>

#include <array>
#include <cstring>
#include <exception>
#include <system_error>

#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/Text.h"
#include "vendors/cryptlib/UlvCryptApi.h"
#include "winapi/Module.h"

namespace vendors {

namespace {

namespace fs = std::filesystem;

// Finds, loads and calls the export `exportName` of the type's library.
bool CallVendor(const fs::path& installRoot, const fs::path& configFile, std::string_view typeCode,
                const char* exportName, const std::string& source, const std::string& target,
                std::string& message) {
    try {
        const auto libPath = FindCryptLibPath(configFile, typeCode);
        if (!libPath) {
            message = rtl::Format("设置的证书类型[%s]在证书配置文件中找不到。", {typeCode});
            return false;
        }
        const fs::path library = VendorLibraryPath(installRoot, *libPath);
        std::error_code ec;
        if (!fs::is_regular_file(library, ec)) {
            message = rtl::Format("加密DLL不存在[%s]。", {library.string()});
            return false;
        }
        winapi::TLibrary vendor;
        if (!vendor.Load(library)) {
            message = rtl::Format("加载加密DLL失败[%s]。", {library.string()});
            return false;
        }
        auto proc = vendor.Proc<TCryptFile>(exportName);
        if (!proc) {
            message = rtl::Format("加密DLL[%s]缺少接口%s。", {library.string(), exportName});
            return false;
        }
        std::array<char, MessageBufferSize> buffer{};
        if (proc(source.c_str(), target.c_str(), buffer.data(),
                 static_cast<int32_t>(buffer.size())) == 0)
            return true;
        message.assign(buffer.data(), strnlen(buffer.data(), buffer.size()));
    } catch (const std::exception& e) {
        message = e.what();
    }
    return false;
}

}  // namespace

std::optional<std::string> FindCryptLibPath(const fs::path& configFile, std::string_view typeCode) {
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_file(configFile.c_str());
    if (parsed.status == pugi::status_file_not_found)
        throw rtl::Exception(rtl::Format("证书配置文件[%s]不存在。", {configFile.string()}));
    if (!parsed)
        throw rtl::Exception(
            rtl::Format("证书配置文件[%s]不是合法的XML文件。", {configFile.string()}));
    for (pugi::xml_node crypt : doc.document_element().children()) {
        if (crypt.type() != pugi::node_element || !rtl::SameText(crypt.name(), "CRYPT")) continue;
        if (typeCode == crypt.child("NAME").text().as_string())
            return rtl::Trim(crypt.child("LIBPATH").text().as_string());
    }
    return std::nullopt;
}

fs::path VendorLibraryPath(const fs::path& installRoot, std::string_view libPath) {
    if (!installRoot.is_absolute())
        throw rtl::Exception(rtl::Format("安装目录[%s]不是绝对路径。", {installRoot.string()}));
    if (libPath.empty() || libPath == "." || libPath.find_first_of("/\\") != libPath.npos ||
        libPath.find("..") != libPath.npos || libPath.find('\0') != libPath.npos)
        throw rtl::Exception(rtl::Format(
            "证书配置文件中的加密DLL[%s]不合法，只能是vendors目录中的文件名。", {libPath}));
    return installRoot / VendorFolderName / fs::path(libPath);
}

bool EncryptFileByVendor(const fs::path& installRoot, const fs::path& configFile,
                         std::string_view typeCode, const std::string& source,
                         const std::string& target, std::string& message) {
    return CallVendor(installRoot, configFile, typeCode, EncryptFileExport, source, target,
                      message);
}

bool DecryptFileByVendor(const fs::path& installRoot, const fs::path& configFile,
                         std::string_view typeCode, const std::string& source,
                         const std::string& target, std::string& message) {
    return CallVendor(installRoot, configFile, typeCode, DecryptFileExport, source, target,
                      message);
}

}  // namespace vendors
