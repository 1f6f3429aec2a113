#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "host/core/HostPlatformManager.h"

// The platform manager the gateway registers when no host runs. It answers as the host's own
// windowless manager does (folders, connection, configuration files, certificate-type
// encryption, reports as PDF, RSA texts), except for what the gateway's callers expect of it:
// the "Hvk2" edition, its product's name, code and version, the region, the current company
// (from the global variables), the tax server of "MainCommunication.ncc", the installation root
// as the folder of "57", the certificate type from the user configuration, and the client's
// version from its descriptor. Nothing throws out of it: without a current company the
// company's answers are empty.
namespace svcloader {

// What the manager reads of the running client; the gateway's default asks the global
// variables, tests give their own.
struct TProxyContext {
    // The current withholding agent's KJYWRID (decimal text) and KJYWRBM; false when none.
    std::function<bool(std::string& kjywrid, std::string& kjywrbm)> CurrentAgent;
    // A value of the user configuration; empty when absent.
    std::function<std::string(std::string_view section, std::string_view key)> ReadUserConfig;

    static TProxyContext FromGlobalVars();
};

class TPlatformProxyManager : public host::THostPlatformManager {
public:
    static constexpr const char* EditionCodeValue = "Hvk2";
    static constexpr const char* ProductName = "Quellan";
    static constexpr const char* ProductCode = "03210100020000";
    static constexpr const char* ProductVersion = "V3.0.000";
    // The code whose folder is the installation root.
    static constexpr const char* RootFolderCode = "57";
    // Files below the root.
    static constexpr const char* StaticConfigEntry = "AppComs/Main/ZrStatic.cfg";
    static constexpr const char* CommunicationEntry =
        "AppModules/UlvKHD/AppComs/Net/MainCommunication.ncc";
    static constexpr const char* DescriptorEntry = "AppComs/Main/UlvKHDAppComs.app";
    static constexpr const char* TrustedCAEntry = "Common/TrustedCA.pem";
    // Configuration files larger than this are not read.
    static constexpr uintmax_t MaxConfigFileSize = 1024 * 1024;

    explicit TPlatformProxyManager(const std::filesystem::path& root,
                                   TProxyContext context = TProxyContext::FromGlobalVars());

    std::string GetEditionCode() override { return EditionCodeValue; }
    // "areaCode" of [StaticInfo] in ZrStatic.cfg filled up with "0" to four characters; "0000"
    // without the file or the key.
    std::string GetCurrentXZQHDM() override;
    std::string GetCurrentKJYWRID() override;
    std::string GetCurrentKJYWRBM() override;
    // The first COMMUNICATION's TIMEOUT and its first SERVER's SERVERIP, SERVERACTION and PORT;
    // what is missing keeps the caller's value. Always true; the code is not used.
    bool GetHttpServerInfo(std::string& address, std::string& actionPath, int32_t& port,
                           int32_t& timeout, std::string_view subAppCode) override;
    // "cryptType" of the current company's section of the user configuration, else of "Crypt".
    std::string GetCryptType() override;
    // TrustedCAEntry below the root when that file exists (an installation that talks to a
    // server signed by its own authority), else empty: the system's certificates.
    std::string GetTrustedCAFile() override;

    // "InnerVerType" of [StaticInfo] in ZrStatic.cfg as a whole number; 0 without the file or
    // the key, or for a value that is no whole number.
    int32_t GetInnerVerType() override;

    // The product's name, code and version, whatever the code.
    std::string GetSubAppName(std::string_view) override { return ProductName; }
    std::string GetSubAppProductCode(std::string_view) override { return ProductCode; }
    std::string GetHostVersion() override { return ProductVersion; }
    // The root for "57", the client's folder for any other code.
    std::string GetSubAppRootPath(std::string_view code) override;
    // VERSION of SUBAPP in the client's descriptor, read once; empty (and read again next time)
    // when the descriptor is missing, its digest differs or it does not decrypt.
    std::string GetSubAppVersion(std::string_view code) override;

    std::string ClassName() const override { return "TPlatformProxyManager"; }

private:
    std::filesystem::path FRoot;
    TProxyContext FContext;
    std::string FVersion;
};

}  // namespace svcloader
