/*
 * Answers questions about region, company, tax server, encryption type and client version by
 * reading files below the installation root and by calling the two functions in TProxyContext.
 * Configuration files come in through one size-limited read and are then parsed as INI text or as
 * XML, the client descriptor being decrypted in between. Exceptions raised while parsing or
 * calling back are caught in the method concerned, which falls back to an empty text, zero or the
 * caller's values. Only the client version is kept between calls; the other file and callback
 * answers are fetched afresh each time.
 */
#include "svcloader/core/f_PlatformProxyImpl.h"

#include <pugixml.hpp>

#include <exception>
#include <fstream>
#include <iterator>
#include <system_error>

#include "framework/config/f_InstallSettings.h"
#include "framework/f_Debug.h"
#include "framework/f_GlobalVarsGetters.h"
#include "rtl/IniFile.h"
#include "rtl/Text.h"
#include "framework/cipher/f_VornDESCryptFile.h"

namespace svcloader {

namespace {

namespace fs = std::filesystem;

constexpr const char* HttpServerTrace = "TPlatformManager.GetHttpServerInfo";

// The whole file when it exists and is no larger than the limit; false otherwise.
bool ReadConfigFile(const fs::path& file, std::string& bytes) {
    // The error_code overloads report a missing or unreadable path as a plain false instead of
    // throwing. The size is checked before any byte is loaded, and a file of exactly the limit is
    // still accepted.
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return false;
    const auto size = fs::file_size(file, ec);
    if (ec || size > TPlatformProxyManager::MaxConfigFileSize) return false;
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// XML read as data only: no document type, no entities beyond the predefined ones.
bool LoadXml(pugi::xml_document& doc, std::string_view bytes) {
    constexpr unsigned Options = pugi::parse_default & ~pugi::parse_doctype;
    // pugixml copies the buffer, so the tree does not depend on the bytes staying alive.
    return doc.load_buffer(bytes.data(), bytes.size(), Options, pugi::encoding_auto);
}

// The number must reach the end of the text: "30" gives 30, while "30s" stops after two of three
// characters and gives def. Empty text and values beyond int make stoi throw, which also ends in
// def.
int32_t IntegerOf(const pugi::xml_node& node, int32_t def) {
    const std::string text = node.text().as_string();
    try {
        size_t used = 0;
        const int value = std::stoi(text, &used);
        return used == text.size() ? value : def;
    } catch (const std::exception&) {
        return def;
    }
}

}  // namespace

// Both functions look up the global variables when called, not when the context is built, so a
// later change of company is seen by an existing manager.
TProxyContext TProxyContext::FromGlobalVars() {
    TProxyContext context;
    context.CurrentAgent = [](std::string& kjywrid, std::string& kjywrbm) {
        const auto agent = framework::GlobalVarsKjywrInfo();
        if (!agent) return false;
        kjywrid = std::to_string(agent->GetKJYWRID());
        kjywrbm = agent->GetKJYWRBM();
        return true;
    };
    context.ReadUserConfig = [](std::string_view section, std::string_view key) {
        return framework::GlobalVarsUserConfig()->ReadValue(section, key, "");
    };
    return context;
}

// The base class is built first because FRoot is taken from its GetInstallRoot, not from the root
// argument directly.
TPlatformProxyManager::TPlatformProxyManager(const fs::path& root, TProxyContext context)
    : THostPlatformManager(root), FRoot(GetInstallRoot()), FContext(std::move(context)) {}

// Zeros are added on the right and longer codes are not cut: "31" becomes "3100", "310115" stays
// as it is. The padding comes after the catch, so a failed read also ends as "0000".
std::string TPlatformProxyManager::GetCurrentXZQHDM() {
    std::string area;
    try {
        std::string bytes;
        if (ReadConfigFile(FRoot / StaticConfigEntry, bytes))
            area = rtl::TIniFile::FromText(bytes).ReadString("StaticInfo", "areaCode", "");
    } catch (const std::exception&) {
        area.clear();
    }
    if (area.size() < 4) area.append(4 - area.size(), '0');
    return area;
}

int32_t TPlatformProxyManager::GetInnerVerType() {
    int32_t type = 0;
    try {
        std::string bytes;
        if (!ReadConfigFile(FRoot / StaticConfigEntry, bytes)) return 0;
        const std::string text =
            rtl::Trim(rtl::TIniFile::FromText(bytes).ReadString("StaticInfo", "InnerVerType", ""));
        // Resetting to 0 keeps whatever a failed conversion may have left in type from being
        // returned.
        if (!rtl::TryStrToInt(text, type)) type = 0;
    } catch (const std::exception&) {
        type = 0;
    }
    return type;
}

std::string TPlatformProxyManager::GetCurrentKJYWRID() {
    std::string id, code;
    try {
        // An unset function, a false result and an exception all lead to the same empty answer
        // below.
        if (FContext.CurrentAgent && FContext.CurrentAgent(id, code)) return id;
    } catch (const std::exception&) {
    }
    return {};
}

std::string TPlatformProxyManager::GetCurrentKJYWRBM() {
    std::string id, code;
    try {
        if (FContext.CurrentAgent && FContext.CurrentAgent(id, code)) return code;
    } catch (const std::exception&) {
    }
    return {};
}

bool TPlatformProxyManager::GetHttpServerInfo(std::string& address, std::string& actionPath,
                                              int32_t& port, int32_t& timeout, std::string_view) {
    framework::TDebugScope trace(HttpServerTrace);
    try {
        std::string bytes;
        // A missing file is no error here: the caller's four values stay untouched and nothing is
        // logged.
        if (!ReadConfigFile(FRoot / CommunicationEntry, bytes)) return true;
        pugi::xml_document doc;
        if (!LoadXml(doc, bytes)) throw std::runtime_error("通讯配置文件不是有效的XML。");
        // pugixml lets child() be called on an empty node, so a missing level in this chain simply
        // gives an empty communication. The name of the document element is not checked.
        const pugi::xml_node communication =
            doc.document_element().child("COMMUNICATIONS").child("COMMUNICATION");
        if (!communication) return true;
        // This runs before SERVERS is looked for, so timeout may already be changed when the
        // missing node below raises the error.
        if (const pugi::xml_node node = communication.child("TIMEOUT"))
            timeout = IntegerOf(node, timeout);
        const pugi::xml_node servers = communication.child("SERVERS");
        if (!servers) throw std::runtime_error("通讯配置中没有SERVERS节点。");
        const pugi::xml_node server = servers.child("SERVER");
        // An absent element keeps the caller's text, but one that is present and empty replaces it
        // with an empty text. PORT and TIMEOUT differ: an empty or malformed number keeps the old
        // value.
        if (const pugi::xml_node node = server.child("SERVERIP")) address = node.text().as_string();
        if (const pugi::xml_node node = server.child("SERVERACTION"))
            actionPath = node.text().as_string();
        if (const pugi::xml_node node = server.child("PORT")) port = IntegerOf(node, port);
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[") + HttpServerTrace + "]" + e.what());
    }
    return true;
}

std::string TPlatformProxyManager::GetCryptType() {
    try {
        if (!FContext.ReadUserConfig) return {};
        std::string type;
        const std::string company = GetCurrentKJYWRBM();
        // Without a company code there is no section to ask, so the lookup goes straight to
        // "Crypt". An empty value in the company's section counts as absent too.
        if (!company.empty()) type = FContext.ReadUserConfig(company, "cryptType");
        if (type.empty()) type = FContext.ReadUserConfig("Crypt", "cryptType");
        return type;
    } catch (const std::exception&) {
        return {};
    }
}

std::string TPlatformProxyManager::GetTrustedCAFile() {
    std::error_code ec;
    const fs::path file = FRoot / TrustedCAEntry;
    return fs::is_regular_file(file, ec) ? file.string() : std::string();
}

std::string TPlatformProxyManager::GetSubAppRootPath(std::string_view code) {
    // Any other code is replaced by ClientCode before the base class is asked.
    return code == RootFolderCode ? GetInstallRoot()
                                  : THostPlatformManager::GetSubAppRootPath(ClientCode);
}

std::string TPlatformProxyManager::GetSubAppVersion(std::string_view) {
    // Once a version has been read, later changes to the descriptor are not seen by this manager.
    if (!FVersion.empty()) return FVersion;
    try {
        std::string bytes;
        if (!ReadConfigFile(FRoot / DescriptorEntry, bytes)) {
            framework::DebugLogError("[TPlatformManager.GetSubAppVersion]子系统描述文件不存在。");
            return {};
        }
        const std::string key = framework::ReadInstallKeyFrom(
            FRoot, framework::DBConfigKeyName,
            framework::DefaultInstallKey(framework::DBConfigKeyName));
        std::string plain;
        // Only prWritten means plain holds usable text; every other result leaves FVersion empty,
        // so the next call tries again.
        if (shellview::DecryptDigestText(bytes, key, plain) != shellview::prWritten) return {};
        pugi::xml_document doc;
        if (!LoadXml(doc, plain)) return {};
        FVersion = doc.child("SUBAPP").child("VERSION").text().as_string();
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[TPlatformManager.GetSubAppVersion]") + e.what());
    }
    return FVersion;
}

}  // namespace svcloader
