#include "host/install/DefaultInstall.h"

#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "dbgate/DBService.h"
#include "framework/config/f_InstallSettings.h"
#include "host/core/HostPlatformManager.h"
#include "host/install/demorules/DemoRules.h"
#include "host/install/EarlierInstall.h"
#include "host/install/HostInstall.h"
#include "host/install/MultiCompanyLauncher.h"
#include "host/install/VendorInstall.h"
#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"
#include "rtl/FileSafety.h"
#include "rtl/IniFile.h"
#include "svclib/Debugger.h"
#include "svclib/InstallDir.h"

namespace host {

namespace fs = std::filesystem;

namespace {

// A fresh database holds no rule sets: they come with each company's download from the tax
// server. A company registered while the server could not be reached downloads none; it then
// reads the newest set of any agent, so the income-item set is laid down as an empty list while
// nothing was downloaded: the income-item dictionary carries its items itself and only needs
// the set to be there, and the tax formulas ask it which items are wages. A company that
// downloads its rule sets gets its own income-item set with them.
void LayDownIncomeItemRules(const fs::path& database) {
    auto service = dbgate::MakeDBService();
    auto db = service->OpenSQLite("DefaultInstall", database.string());
    if (!db) throw rtl::EFileError("Cannot open the database: " + service->GetLastError());
    auto command = db->NewCommand();
    command->SetSQL(
        "INSERT INTO PZB_NEW (KJYWRID, LXID, GZXX, MD5BM, GXSJ) "
        "SELECT 0, :LXID, :GZXX, '', :GXSJ WHERE NOT EXISTS (SELECT 1 FROM PZB_NEW)");
    command->SetParam("LXID", "sdxxGz");
    command->SetParam("GZXX", R"({"sdxxLb":[]})");
    command->SetParam("GXSJ", rtl::FormatDateTime("yyyy-mm-dd hh:nn:ss", rtl::Now()));
    if (!command->Execute())
        throw rtl::Exception("Cannot lay down the income-item rules: " + command->GetLastError());
}

// The installation's company, registered as the registration stores one, while the database
// holds none: it declares without the network (no registration number), so that the client logs
// it in without reaching the tax server. It carries the rule sets a registered demo company gets.
void LayDownDefaultCompany(const fs::path& root, const fs::path& database) {
    auto service = dbgate::MakeDBService();
    auto db = service->OpenSQLite("DefaultInstall", database.string());
    if (!db) throw rtl::EFileError("Cannot open the database: " + service->GetLastError());
    const char* statements[] = {
        "INSERT INTO KJYWRXXB (KJYWRID, KJYWRBM, SWDJZH, KJYWRMC, ZGSWJG, SBMS, YXBZ, "
        "REGISTETIME) SELECT 0, :KJYWRBM, :KJYWRBM, :KJYWRMC, :ZGSWJG, 0, 1, :REGISTETIME "
        "WHERE NOT EXISTS (SELECT 1 FROM KJYWRXXBMFB)",
        "INSERT INTO KJYWRXXBMFB (KJYWRID, KJYWRBM, SBMS, YXBZ) "
        "SELECT 0, :KJYWRBM, 0, 1 WHERE NOT EXISTS (SELECT 1 FROM KJYWRXXBMFB)"};
    const std::string now = rtl::FormatDateTime("yyyy-mm-dd hh:nn:ss", rtl::Now());
    for (const char* sql : statements) {
        auto command = db->NewCommand();
        command->SetSQL(sql);
        command->SetParam("KJYWRBM", DefaultCompanyCode);
        if (std::string_view(sql).find(":KJYWRMC") != std::string_view::npos) {
            command->SetParam("KJYWRMC", DefaultCompanyName);
            command->SetParam("ZGSWJG", DemoTaxOffice);
            command->SetParam("REGISTETIME", now);
        }
        if (!command->Execute())
            throw rtl::Exception("Cannot lay down the default company: " +
                                 command->GetLastError());
    }
    // The rule sets a registered demo company gets (countries and regions among them, without
    // which no person can be added), each while the company has none of that type. Not the
    // system parameters: they offer the online login, and this company logs in without the
    // network.
    nlohmann::json rules = DemoCompanyRules();
    rules.erase("xtcsGz");
    for (const auto& [type, set] : rules.items()) {
        auto command = db->NewCommand();
        command->SetSQL(
            "INSERT INTO PZB_NEW (KJYWRID, LXID, GZXX, MD5BM, GXSJ) "
            "SELECT 0, :LXID, :GZXX, :MD5BM, :GXSJ WHERE NOT EXISTS "
            "(SELECT 1 FROM PZB_NEW WHERE KJYWRID = 0 AND LXID = :LXID) "
            // What a company downloaded is left as it is, without demo sets beside it.
            "AND NOT EXISTS (SELECT 1 FROM PZB_NEW WHERE KJYWRID <> 0)");
        command->SetParam("LXID", type);
        command->SetParam("GZXX", set.dump());
        command->SetParam("MD5BM", set.value("md5", ""));
        command->SetParam("GXSJ", now);
        if (!command->Execute())
            throw rtl::Exception("Cannot lay down the default company's rules: " +
                                 command->GetLastError());
    }
    // It declares with the declaration password: no certificate type to choose at its login.
    const fs::path userConfig = root / ClientEntry / "UserData" / "UserConfig.ini";
    rtl::CreatePrivateFolders(userConfig.parent_path());
    rtl::TIniFile ini(userConfig);
    if (ini.ReadString(DefaultCompanyCode, "cryptType", "").empty()) {
        ini.WriteString(DefaultCompanyCode, "cryptType", "0011");
        ini.UpdateFile();
        fs::permissions(userConfig, fs::perms::owner_read | fs::perms::owner_write);
    }
}

// The shared libraries every folder of libraries holds (TBuiltParts::Rendezvous, HostLib).
std::vector<fs::path> SharedLibraries(const TBuiltParts& parts) {
    std::vector<fs::path> libraries;
    for (const fs::path* part : {&parts.Rendezvous, &parts.HostLib})
        if (!part->empty()) libraries.push_back(*part);
    return libraries;
}

}  // namespace

fs::path DefaultInstallRoot() {
    if (const char* dir = std::getenv(svclib::InstallDirEnv); dir != nullptr && dir[0] != '\0')
        return fs::absolute(dir).lexically_normal();
    return svclib::UserDataDir() / "install";
}

bool LayOutDefaultInstall(const fs::path& root, const TBuiltParts& parts,
                          const TInstallChoice& choice) {
    // The installation keeps keys and the agents' data: private to the user from the start.
    const bool existed = fs::exists(root / ServiceConfigEntry);
    fs::create_directories(root.parent_path());
    if (mkdir(root.c_str(), 0700) != 0) {
        const int failure = errno;
        const int error = failure == EEXIST && !fs::is_directory(root) ? ENOTDIR : failure;
        if (error != EEXIST)
            throw rtl::EFileError("Cannot create the installation folder " + root.string() + ": " +
                                  std::strerror(error));
    }

    // One layout whichever program lays it: the service plug-ins lie in the client's folder. The
    // root's ServiceConfig.app names them from the root (the service library reads it at its
    // start, the gateway loads it); the client's own names the same files from there (the entry
    // plug-in loads it).
    std::vector<std::string> plugins{AddFile(root, parts.GlobalSvc, ClientEntry)};
    for (const fs::path* part :
         {&parts.PayeeCore, &parts.WithholdCore, &parts.AdminCore, &parts.DeductCore})
        if (!part->empty()) plugins.push_back(AddFile(root, *part, ClientEntry));
    // An earlier version laid them beside the service library: such copies would be a second
    // set on disk and, named by an older configuration, a second set in the process.
    for (const std::string& entry : plugins)
        fs::remove(root / CommonEntry / fs::path(entry).filename());
    // The client's own plug-ins, which the host loads by path (not named in ServiceConfig.app).
    for (const fs::path* part : {&parts.ShellView, &parts.WithholdView, &parts.PayeeView,
                                &parts.DeductView})
        if (!part->empty()) AddFile(root, *part, ClientEntry);
    // The import starts the batch reader from the client's folder.
    if (!parts.BatchReader.empty()) AddFile(root, parts.BatchReader, ClientEntry);
    // The gateway of outside programs, and the host, which runs from here on the installation.
    for (const fs::path* part : {&parts.Gateway, &parts.Host})
        if (!part->empty()) AddFile(root, *part, ClientEntry);
    // The multi-company desktop launcher starts the installation's own host on it.
    if (!parts.Host.empty() &&
        !LayMultiCompanyLauncher(root, root / ClientEntry / parts.Host.filename()))
        throw rtl::EFileError("Cannot lay the multi-company launcher into " + root.string());
    AddFile(root, parts.ServiceLibrary);
    // The libraries of each folder find the shared ones they need beside themselves.
    const std::vector<fs::path> neighbours = SharedLibraries(parts);
    for (const char* libraries : {CommonEntry, ClientEntry})
        for (const fs::path& library : neighbours) AddFile(root, library, libraries);
    PlaceFile(parts.DBGate, root / DBGateEntry);
    WriteServiceConfig(root, plugins);
    std::vector<std::string> own;
    for (const std::string& entry : plugins) own.push_back(fs::path(entry).filename().string());
    WriteServiceConfig(root / ClientEntry, own);
    if (!fs::exists(framework::InstallSecurityFile(root))) WriteInstallKeys(root);

    MakeClientFolders(root);
    const fs::path database = root / DatabaseEntry;
    CreateDatabase(database);
    LayDownIncomeItemRules(database);
    if (choice.DefaultCompany) LayDownDefaultCompany(root, database);
    // A file an earlier run wrote with an absolute path becomes relative.
    WriteConnectionFile(root, ConnectionXml(DatabaseName));
    // This client is the new one the earlier layout offers to install: its descriptor says so.
    WriteClientDescriptor(root, THostPlatformManager::ClientVersion);
    LayDownVendor(root, parts.VendorCrypt);
    LayDownEarlierLayout(root, {parts.AdminView, parts.ServiceLibrary, parts.Zedur, parts.Castorel,
                                neighbours});
    CopyShippedFiles(parts.Shipped, root);
    return existed;
}

}  // namespace host
