/*
 * Answers from one installation root and one client code, and keeps what calls leave behind:
 * connections, certificate types, the last printed file and the last crypt message. The
 * constructor turns the root and the client folder into text ending with a slash, so that the
 * getters can build paths by joining strings. The getters for the client's name, versions, folders
 * and files go through ForClient, which gives empty text for a foreign code. Encryption,
 * decryption and printing report failure by returning false. Nothing here takes a lock, so use
 * from several threads has to be coordinated by the callers.
 */
#include "host/core/HostPlatformManager.h"

#include "framework/config/f_InstallSettings.h"
#include "framework/f_Debug.h"
#include "host/InstallLayout.h"
#include "host/core/RsaText.h"
#include "reportprint/ReportPrinter.h"
#include "vendors/cryptlib/CryptConfig.h"
#include "rtl/FileSafety.h"
#include "rtl/Text.h"

#include <fstream>
#include <system_error>

namespace host {

namespace {

// The tests compare this text literally, so a change of wording has to be made there as well.
constexpr const char* NoCryptVendorText = "未配置证书厂商，无法加解密文件。";

// The folder as the host hands folders out: absolute text ending with "/".
std::string FolderText(const std::filesystem::path& folder) {
    // Works on the text alone: "/a/../b" becomes "/b" without a look at the disk, and symbolic
    // links are not resolved.
    std::string text = folder.lexically_normal().string();
    // A slash already there is not doubled. Without one, "/opt/ulv/install" + "Print" would run
    // together.
    if (text.empty() || text.back() != '/') text += '/';
    return text;
}

}  // namespace

// Both folders are computed from the argument and not from each other, so the order of the members
// does not matter.
THostPlatformManager::THostPlatformManager(const std::filesystem::path& installRoot,
                                           std::string startParams)
    : FInstallRoot(FolderText(installRoot)),
      FClientPath(FolderText(installRoot / ClientEntry)),
      FStartParams(std::move(startParams)) {}

void THostPlatformManager::SetDBConnection(std::string_view name,
                                           rtl::Ref<dbgate::IDBMechanism> db) {
    if (db) {
        // Replaces a connection already held under the name; a plain insert would keep the old
        // one. An empty reference for an unknown name changes nothing.
        FConnections.insert_or_assign(std::string(name), std::move(db));
    } else if (auto it = FConnections.find(name); it != FConnections.end()) {
        FConnections.erase(it);
    }
}

std::vector<std::string> THostPlatformManager::GetMacAddresses() {
    std::vector<std::string> addresses;
    std::error_code ec;
    // With the error code, a folder that cannot be opened gives an empty list instead of an
    // exception. The order of the entries is whatever the system returns, so callers cannot rely
    // on the first one staying the same.
    for (const auto& entry : std::filesystem::directory_iterator("/sys/class/net", ec)) {
        if (entry.path().filename() == "lo") continue;
        std::ifstream in(entry.path() / "address");
        std::string line;
        if (!std::getline(in, line)) continue;
        line = rtl::Trim(line);
        // An adapter without a hardware address shows an empty line or zeros, which would identify
        // no machine.
        if (line.empty() || line == "00:00:00:00:00:00") continue;
        addresses.push_back(rtl::UpperCase(line));
    }
    return addresses;
}

rtl::Ref<dbgate::IDBMechanism> THostPlatformManager::GetDBConnection(std::string_view name) {
    auto it = FConnections.find(name);
    // An unknown name gives an empty reference, which callers must test before use.
    return it == FConnections.end() ? rtl::Ref<dbgate::IDBMechanism>() : it->second;
}

bool THostPlatformManager::GetHttpServerInfo(std::string&, std::string&, int32_t&, int32_t&,
                                             std::string_view) {
    // The output arguments are left as the caller set them, so they mean nothing after this
    // result.
    return false;
}

namespace {

// Without the configuration no type names a vendor: the host has none to ask.
bool CryptByVendor(const std::string& installRoot, std::string_view configPath,
                   std::string_view typeCode, const std::string& source, const std::string& target,
                   std::string& message, decltype(&vendors::EncryptFileByVendor) crypt) {
    // Shared by both directions: `crypt` is the vendor function to call. Its type is taken from
    // the encrypting function, so the decrypting one must keep the same signature.
    std::error_code ec;
    // The error code makes an unreadable path count as no file instead of throwing. An empty path,
    // a missing file and a folder all end in the same message.
    if (configPath.empty() || !std::filesystem::is_regular_file(configPath, ec)) {
        message = NoCryptVendorText;
        return false;
    }
    return crypt(installRoot, configPath, typeCode, source, target, message);
}

}  // namespace

bool THostPlatformManager::DecryptFileByCryptType(std::string_view configPath,
                                                  std::string_view typeCode,
                                                  const std::string& source,
                                                  const std::string& target) {
    std::string message;
    if (CryptByVendor(FInstallRoot, configPath, typeCode, source, target, message,
                      &vendors::DecryptFileByVendor))
        return true;
    // Stored on failure only. A later success does not clear it, so the text is meaningful just
    // after a call that returned false.
    FLastCryptMessage = message;
    return false;
}

bool THostPlatformManager::EncryptFileByCryptType(std::string_view configPath,
                                                  std::string_view typeCode,
                                                  const std::string& source,
                                                  const std::string& target,
                                                  std::string& message) {
    // Cleared first, so that text from an earlier call does not remain in the caller's variable.
    message.clear();
    if (CryptByVendor(FInstallRoot, configPath, typeCode, source, target, message,
                      &vendors::EncryptFileByVendor))
        return true;
    FLastCryptMessage = message;
    return false;
}

bool THostPlatformManager::RsaEncryptText(std::string_view text, std::string& encrypted) {
    std::string error;
    try {
        const std::string key = framework::ReadInstallKeyFrom(
            FInstallRoot, framework::ConfigFileKeyName,
            framework::DefaultInstallKey(framework::ConfigFileKeyName));
        // The result is collected here and moved out only on success, so a failure leaves the
        // caller's `encrypted` untouched.
        std::string result;
        if (RSAStringEncrypt(FClientPath + RsaKeyFileName, key, text, result, error)) {
            encrypted = std::move(result);
            return true;
        }
        framework::DebugLogError("RSAStringEncrypt 加密失败：" + error + "。");
    } catch (const std::exception& e) {
        // A standard exception from reading the key or from the encryption ends here as a log
        // entry and false, just like an ordinary failure.
        framework::DebugLogError(std::string("RSAStringEncrypt 加密异常：") + e.what());
    }
    return false;
}

bool THostPlatformManager::PrintReport(
    const std::string& templateFile, const std::string& configFile,
    const std::vector<std::string>& /*extraLists*/, std::string& error,
    const std::vector<std::pair<std::string, std::string>>& params, const TReportData& data,
    intptr_t /*window*/, int32_t /*mode*/, int32_t /*copies*/,
    const std::string& /*printerSettings*/) {
    namespace fs = std::filesystem;
    try {
        const fs::path folder = fs::path(FInstallRoot) / "Print";
        // Comes before the search for a name and the writing, since the first print on an
        // installation may find no Print folder.
        rtl::CreatePrivateFolders(folder);
        // The name without folder and extension: "/x/report.xml" gives "report", so configurations
        // of the same name in different folders share one numbering.
        const std::string stem = fs::path(configFile).stem().string();
        fs::path file;
        // Takes the lowest free number: with report_1.pdf and report_3.pdf present, the next file
        // is report_2.pdf. A higher number therefore does not always mean a later print.
        for (int n = 1;; ++n) {
            file = folder / (stem + "_" + std::to_string(n) + ".pdf");
            if (!fs::exists(file)) break;
        }
        if (!reportprint::PrintToPdf({templateFile, configFile, params, data}, file.string(),
                                     error))
            return false;
        // Set only after the file has been written, so a failed print leaves the name of the last
        // successful one.
        FLastPrintedFile = file.string();
        return true;
    } catch (const std::exception& e) {
        // Errors from the file system arrive as exceptions; the caller gets them as text in the
        // same way as the printer's own.
        error = e.what();
        return false;
    }
}

std::string THostPlatformManager::GetStartParam(std::string_view name) {
    for (const std::string& pair : rtl::Split(FStartParams, ";")) {
        const size_t eq = pair.find('=');
        // Only the name is trimmed: " Nsrsbh =91X" matches "nsrsbh" and gives "91X", while blanks
        // after the equals sign would stay in the value. The split is at the first equals sign, so
        // a value may contain more of them, but no semicolon. Pieces without one are skipped, and
        // the first match wins.
        if (eq != std::string::npos && rtl::SameText(rtl::Trim(pair.substr(0, eq)), name))
            return pair.substr(eq + 1);
    }
    return {};
}

std::string THostPlatformManager::ForClient(std::string_view code, std::string text) {
    // An empty result is the only sign of a foreign code, so callers have to check for it before
    // they use the text as a path.
    return IsClient(code) ? text : std::string();
}

std::string THostPlatformManager::GetSubAppName(std::string_view code) {
    return ForClient(code, ClientName);
}

std::string THostPlatformManager::GetSubAppRootPath(std::string_view code) {
    return ForClient(code, FClientPath);
}

std::string THostPlatformManager::GetSubAppUserDataPath(std::string_view code) {
    // Only names the folder; it is neither created nor checked here.
    return ForClient(code, FClientPath + "UserData/");
}

std::string THostPlatformManager::GetSubAppProductCode(std::string_view code) {
    return ForClient(code, ProductCode);
}

std::string THostPlatformManager::GetSubAppVersion(std::string_view code) {
    return ForClient(code, ClientVersion);
}

std::string THostPlatformManager::GetSubAppFrameLowVersion(std::string_view code) {
    return ForClient(code, FrameLowVersion);
}

std::string THostPlatformManager::GetSubAppDbcFile(std::string_view code) {
    // Built on the installation root, unlike the two configuration files below, because this entry
    // already contains the path down from the root.
    return ForClient(code, FInstallRoot + ConnectionFileEntry);
}

std::string THostPlatformManager::GetSubAppSysConfigFile(std::string_view code) {
    return ForClient(code, FClientPath + "SysConfig.ini");
}

std::string THostPlatformManager::GetSubAppUserConfigFile(std::string_view code) {
    return ForClient(code, FClientPath + "UserData/UserConfig.ini");
}

std::string THostPlatformManager::GetSubAppCryptType(std::string_view subAppCode) {
    // Does not go through ForClient: a type can be kept for any code. Empty text is returned both
    // for a code never set and for one set to empty.
    auto it = FCryptTypes.find(subAppCode);
    return it == FCryptTypes.end() ? std::string() : it->second;
}

void THostPlatformManager::SetSubAppCryptType(std::string_view subAppCode,
                                              std::string_view typeCode) {
    // Adds the code or overwrites its earlier type; the code itself is not checked.
    FCryptTypes[std::string(subAppCode)] = std::string(typeCode);
}

void THostPlatformManager::AfterNumberMixUp(std::string_view wysbh) {
    // The log entry is the only effect: the caller gets no result and nothing is corrected here.
    framework::DebugLogError("[AfterNumberMixUp]申报数据串号：" + std::string(wysbh));
}

}  // namespace host
