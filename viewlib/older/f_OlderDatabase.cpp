/*
 * Finds an older SQLite database and makes its tables readable beside those of the target
 * connection. Find asks the platform for the connection first, then a database service, and only
 * then decrypts a connection file and loads it; the Data Source of the first connection that is
 * not the target becomes the file. Attach turns that path into a read-only URI and attaches it
 * under the fixed Schema name, so Find has to succeed first. Detach, which the destructor also
 * runs, acts only after a successful Attach.
 */
#include "viewlib/older/f_OlderDatabase.h"

#include <cctype>
#include <filesystem>

#include "dbgate/IDBService.h"
#include "framework/config/f_SubAppInfoIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_DBIntf.h"
#include "framework/f_GlobalVarsGetters.h"
#include "framework/f_ServiceFramework.h"
#include "framework/f_VarConstIntf.h"
#include "rtl/Format.h"
#include "rtl/Text.h"
#include "winapi/TempDir.h"

namespace viewlib {

namespace fs = std::filesystem;

namespace {

constexpr const char* DBGateEntry = "libdbgate.so";

// The shared database service: by the factory's default name, else its profile name.
rtl::Ref<dbgate::IDBService> SharedDBService() {
    auto factory = framework::GetServiceFactory();
    if (!factory) return {};
    auto service = rtl::Query<dbgate::IDBService>(
        factory->GetNamedService(dbgate::IDBService::IID, framework::DefaultServiceName));
    if (!service)
        service = rtl::Query<dbgate::IDBService>(
            factory->GetNamedService(dbgate::IDBService::IID, factory->GetProfileName()));
    return service;
}

// Loads the service from the library under the install root. The two strings are joined as they
// are, so the root has to end with a separator.
rtl::Ref<dbgate::IDBService> LoadedDBService() {
    auto platform = framework::GlobalVarsPlatformManager();
    if (!platform) return {};
    return rtl::Query<dbgate::IDBService>(
        framework::CreateDBService(platform->GetInstallRoot() + DBGateEntry));
}

}  // namespace

TOlderDatabase::TOlderDatabase(rtl::Ref<dbgate::IDBMechanism> target)
    : FTarget(std::move(target)) {}

TOlderDatabase::~TOlderDatabase() { Detach(); }

std::string TOlderDatabase::Table(std::string_view table) {
    return std::string(Schema) + "." + std::string(table);
}

std::string TOlderDatabase::ReadOnlyUri(const std::string& path) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    // Bytes are taken unsigned, as std::isalnum requires and so that c >> 4 stays inside Hex above
    // 127. A question mark, 0x3F, becomes %3F and so cannot start the URI's query ahead of
    // ?mode=ro.
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '.' || c == '_' || c == '-' || c == '~') {
            uri += char(c);
        } else {
            uri += '%';
            uri += Hex[c >> 4];
            uri += Hex[c & 15];
        }
    }
    return uri + "?mode=ro";
}

// Walks the key=value pairs and returns the first Data Source, or an empty string. In
// Provider=x;Data Source="a;b""c" the first pair ends at offset 10, the scan resumes at 11, and
// the quoted value comes out as a;b"c.
std::string TOlderDatabase::DataSourceOf(std::string_view text) {
    for (size_t at = 0; at < text.size();) {
        const size_t eq = text.find('=', at);
        if (eq == std::string_view::npos) break;
        const bool wanted = rtl::SameText(rtl::Trim(text.substr(at, eq - at)), "Data Source");
        std::string_view value = text.substr(eq + 1);
        while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
        std::string out;
        size_t next;
        if (!value.empty() && value.front() == '"') {
            size_t i = 1;
            for (; i < value.size(); ++i) {
                if (value[i] != '"') {
                    out += value[i];
                } else if (i + 1 < value.size() && value[i + 1] == '"') {
                    out += '"';
                    ++i;
                } else {
                    break;
                }
            }
            // The search for the separator starts at the closing quote, so semicolons inside the
            // quotes do not end the pair.
            next = value.find(';', i);
        } else {
            next = value.find(';');
            out = rtl::Trim(value.substr(0, next));
        }
        if (wanted) return out;
        if (next == std::string_view::npos) break;
        // Leading spaces may have been cut from value, so its offset in text is taken from the
        // pointers and not from eq.
        at = size_t(value.data() - text.data()) + next + 1;
    }
    return {};
}

TOlderDatabase::TFailure TOlderDatabase::Find(const std::string& dbcFile,
                                              const std::string& baseFolder) {
    // Cleared first, so that a failed search does not leave the file of an earlier one behind.
    FFile.clear();
    // The current database is never the source, whatever name it goes by.
    auto usable = [this](const rtl::Ref<dbgate::IDBMechanism>& db) {
        return db && db.Get() != FTarget.Get();
    };
    auto found = [this]() {
        FFile = DataSourceOf(FSource->GetConnectionString());
        return FFile.empty() ? TFailure::NoDataSource : TFailure::None;
    };
    auto platform = framework::GlobalVarsPlatformManager();
    FSource =
        platform ? platform->GetDBConnection(ConnectionName) : rtl::Ref<dbgate::IDBMechanism>();
    if (usable(FSource)) return found();
    rtl::Ref<dbgate::IDBService> service = SharedDBService();
    if (!service) service = LoadedDBService();
    if (!service) return TFailure::NoService;
    FSource = service->GetConnection(ConnectionName);
    if (usable(FSource)) return found();
    // Loading would replace the current connection held under the older name: a service of
    // its own then.
    if (FSource) service = LoadedDBService();
    std::error_code ec;
    if (!fs::is_regular_file(dbcFile, ec)) return TFailure::NoConnectionFile;
    auto funcs = framework::GlobalVarsBaseFuncs();
    // The decrypted connection file lives in the private temporary folder until it is loaded.
    winapi::TRemoveGuard xmlGuard(funcs->GetTempFileName(".xml"));
    const std::string xmlFile = xmlGuard.Path().string();
    if (funcs->DecryptDBConfig(dbcFile, xmlFile, framework::GetGlobalVars()->GetDBConfigKey()) != 0)
        return TFailure::Decrypt;
    FSource = nullptr;
    // The service can be empty here when a fresh one was wanted but could not be loaded; FSource
    // then stays null and the result is Load.
    if (service && service->LoadConnectionFile(baseFolder, xmlFile, 0, 0))
        FSource = service->GetConnection(ConnectionName);
    if (!usable(FSource)) return TFailure::Load;
    // The older database opens with the current client's SQLite engine.
    std::string text = FSource->GetConnectionString();
    const std::string provider = "Provider=wxsqlite3.dll";
    // Only this exact spelling is replaced, and the rest of the string stays. The path is put
    // directly before the file name: /opt/m/ gives Provider=/opt/m/wxsqlite3.dll.
    if (auto pos = text.find(provider); pos != std::string::npos) {
        text.replace(
            pos, provider.size(),
            rtl::Format("Provider=%swxsqlite3.dll",
                        {framework::GetGlobalVars()->GetDUDIAppInfo()->GetBaseModulesPath()}));
        FSource->SetConnectionString(text);
    }
    return found();
}

bool TOlderDatabase::Attach(const std::string& file) {
    FError.clear();
    auto cmd = FTarget->NewCommand();
    // A run that could not detach left the name taken.
    auto attached = FTarget->NewQuery();
    attached->SetParam(0, Schema);
    // The result of this DETACH is not checked: if the name stays taken, the ATTACH below fails
    // and its error is reported.
    if (attached->OpenSQL("SELECT 1 FROM pragma_database_list WHERE name = ?") && !attached->Eof())
        cmd->ExecuteSQL(rtl::Format("DETACH DATABASE %s", {Schema}));
    // Read-only: the older file is outside input and stays as it is.
    const std::string attach = rtl::Format("ATTACH DATABASE ? AS %s", {Schema});
    // Binding the path spares quoting it in the SQL. SQLite reads the file: form and mode=ro only
    // where URI file names are enabled.
    cmd->SetParam(0, ReadOnlyUri(file));
    if (!cmd->ExecuteSQL(attach)) {
        FError = cmd->GetLastError();
        return false;
    }
    FAttached = true;
    return true;
}

void TOlderDatabase::Detach() {
    if (!FAttached) return;
    // Cleared before the statement runs, so a failed detach is not repeated; the next Attach deals
    // with a name left over.
    FAttached = false;
    FTarget->NewCommand()->ExecuteSQL(rtl::Format("DETACH DATABASE %s", {Schema}));
}

}  // namespace viewlib
