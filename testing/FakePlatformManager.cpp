/*
 * Plays the host's platform manager from fields the test fills, and keeps a record of requests for
 * the test to check. Lookups by name or code answer an empty value when nothing matches, and the
 * sub-application getters share one search over SubApps. AddSubApp fills that list with paths
 * derived from one folder, and RegisterWith makes the object available through the service
 * factory.
 */
#include "testing/FakePlatformManager.h"

#include <algorithm>
#include <system_error>

#include "framework/f_Accessors.h"

namespace testsupport {

rtl::Ref<dbgate::IDBMechanism> TFakePlatformManager::GetDBConnection(std::string_view name) {
    // Counts each request, also those for a name that has no connection.
    ++GetDBConnectionCalls;
    // The map's std::less<> lets it search by string_view without building a string.
    auto it = Connections.find(name);
    return it == Connections.end() ? rtl::Ref<dbgate::IDBMechanism>() : it->second;
}

bool TFakePlatformManager::GetHttpServerInfo(std::string& address, std::string& actionPath,
                                             int32_t& port, int32_t& timeout,
                                             std::string_view subAppCode) {
    // Noted before the check, so refused requests are in the record too; on a refusal the four
    // outputs stay untouched.
    HttpServerCodes.emplace_back(subAppCode);
    if (!HasHttpServer) return false;
    address = HttpServer.Address;
    actionPath = HttpServer.ActionPath;
    port = HttpServer.Port;
    timeout = HttpServer.Timeout;
    return true;
}

bool TFakePlatformManager::GetCommServerInfo(std::string_view name, std::string_view subAppCode,
                                             std::string& address, int32_t& port) {
    CommServerNames.push_back(std::string(name) + "|" + std::string(subAppCode));
    // The same switch as for the HTTP server: one flag turns both answers on or off.
    if (!HasHttpServer) return false;
    address = HttpServer.Address;
    port = HttpServer.Port;
    return true;
}

bool TFakePlatformManager::ShowWebPage(intptr_t panel, std::string_view url) {
    WebPages.push_back(std::to_string(panel) + "|" + std::string(url));
    return WebPageResult;
}

bool TFakePlatformManager::DecryptFileByCryptType(std::string_view, std::string_view,
                                                  const std::string& source,
                                                  const std::string& target) {
    // A refusal comes before the file system is touched, so an existing target keeps its content.
    if (!CryptResult) return false;
    std::error_code ec;
    // Without overwrite_existing a target left from an earlier run would make the copy fail.
    // Through ec a missing source gives false and not an exception.
    std::filesystem::copy_file(source, target, std::filesystem::copy_options::overwrite_existing,
                               ec);
    return !ec;
}

bool TFakePlatformManager::EncryptFileByCryptType(std::string_view configPath,
                                                  std::string_view typeCode,
                                                  const std::string& source,
                                                  const std::string& target, std::string& message) {
    if (!CryptResult) {
        message = CryptMessage;
        return false;
    }
    // The fake's encryption is the same plain copy. If that copy fails, the answer is false and
    // message keeps the caller's text.
    return DecryptFileByCryptType(configPath, typeCode, source, target);
}

std::string TFakePlatformManager::GetStartParam(std::string_view name) {
    auto it = StartParamValues.find(name);
    return it == StartParamValues.end() ? std::string() : it->second;
}

void TFakePlatformManager::NotifyDataChanged(std::string_view table, std::string_view djxh,
                                             int32_t flag, std::string_view kind,
                                             std::string_view swdjzh, std::string_view kjywrid) {
    // Copies the texts, since the views need not outlive the call.
    DataChanges.push_back({std::string(table), std::string(djxh), flag, std::string(kind),
                           std::string(swdjzh), std::string(kjywrid)});
}

bool TFakePlatformManager::PrintReport(
    const std::string& templateFile, const std::string& configFile,
    const std::vector<std::string>& /*extraLists*/, std::string& error,
    const std::vector<std::pair<std::string, std::string>>& params, const host::TReportData& data,
    intptr_t /*window*/, int32_t /*mode*/, int32_t /*copies*/, const std::string& printerSettings) {
    // Recorded first, so the print is kept whatever the answer, and Printer can be given the
    // stored record. That reference holds only until another print is added.
    Prints.push_back({templateFile, configFile, printerSettings, params, data});
    // A set Printer decides alone; PrintResult and PrintError are then not used.
    if (Printer) return Printer(Prints.back(), error);
    if (!PrintResult) error = PrintError;
    return PrintResult;
}

std::vector<std::string> TFakePlatformManager::GetSubAppCodes() {
    std::vector<std::string> codes;
    // Disabled sub-applications are listed too; IsSubAppEnabled tells them apart.
    for (const auto& app : SubApps) codes.push_back(app.Code);
    return codes;
}

const TFakeSubApp* TFakePlatformManager::Find(std::string_view code) const {
    auto it = std::find_if(SubApps.begin(), SubApps.end(),
                           [&](const TFakeSubApp& app) { return app.Code == code; });
    // Points into SubApps, so it must not be kept across a change of that list.
    return it == SubApps.end() ? nullptr : &*it;
}

bool TFakePlatformManager::IsSubAppEnabled(std::string_view code) {
    const TFakeSubApp* app = Find(code);
    return app && app->Enabled;
}

std::string TFakePlatformManager::Field(std::string_view code,
                                        std::string TFakeSubApp::*field) const {
    const TFakeSubApp* app = Find(code);
    // The member pointer picks the field, which lets one function serve all the text getters.
    return app ? app->*field : std::string();
}

// Builds the entry from its code and folder. Code "A1" in "/tmp/x" gives the root "/tmp/x/", the
// user data folder "/tmp/x/UserData/", the product code "PA1" and the version "V1.0.A1". The
// returned reference lets the test adjust the fields.
TFakeSubApp& TFakePlatformManager::AddSubApp(std::string_view code, std::string_view name,
                                             const std::filesystem::path& folder) {
    TFakeSubApp app;
    app.Code = code;
    app.Name = name;
    app.RootPath = folder.string();
    // The paths below are made by plain joining and need the slash; an empty folder becomes "/".
    if (app.RootPath.empty() || app.RootPath.back() != '/') app.RootPath += '/';
    app.UserDataPath = app.RootPath + "UserData/";
    app.ProductCode = "P" + app.Code;
    app.Version = "V1.0." + app.Code;
    app.FrameLowVersion = "V1.0";
    app.DbcFile = app.RootPath + "AppComs/DB/Data.dbc";
    app.SysConfigFile = app.RootPath + "SysConfig.ini";
    app.UserConfigFile = app.RootPath + "UserConfig.ini";
    auto it = std::find_if(SubApps.begin(), SubApps.end(),
                           [&](const TFakeSubApp& a) { return a.Code == code; });
    // Replaces the entry where it stands, so its place in the order is kept, but changes made to
    // the old one, such as Enabled set to false, are lost.
    if (it != SubApps.end()) return *it = app;
    // Growing the list can move its entries, so references from earlier AddSubApp calls must not
    // be used after this.
    return SubApps.emplace_back(app);
}

void TFakePlatformManager::RegisterWith(svclib::IServiceFactory& factory) {
    // Registers this very object, so answers the test changes later still take effect.
    factory.RegisterNamedService(host::IPlatformManager::IID, framework::DefaultServiceName,
                                 rtl::Query<rtl::IInterface>(this));
}

}  // namespace testsupport
