/*
 * Implements the root object through which the client reaches its database, network managers,
 * configurations and sub-application descriptors, most of them made on first use and then kept.
 * Init is the start-up path: it stores the start type, lets DoInit open and check the main
 * database, notes whether the client is the current sub-application, and starts the network
 * managers when running online. The start type also decides where GetMainDB takes the connection
 * from, so it has to be set before the database is touched. Helpers raise exceptions; Init, DoInit
 * and DoCheckDUDIReged turn them into log lines, an error record and a result code.
 */
#include "framework/f_VarConstImpl.h"

#include <algorithm>
#include <exception>
#include <system_error>

#include "framework/ca/f_CAManagerImpl.h"
#include "framework/config/f_InstallSettings.h"
#include "framework/config/f_KjywrInfoImpl.h"
#include "framework/config/f_SubAppInfoImpl.h"
#include "framework/config/f_SystemBusinessInfoImpl.h"
#include "framework/config/f_SysConfigImpl.h"
#include "framework/config/f_UserConfigImpl.h"
#include "framework/f_Accessors.h"
#include "framework/f_BusinFuncsImpl.h"
#include "framework/f_CommonIntf.h"
#include "framework/f_DBIntf.h"
#include "framework/f_Debug.h"
#include "framework/f_ServiceFramework.h"
#include "framework/net/f_NetManagerImpl.h"
#include "framework/net/f_NetManagerJson.h"
#include "framework/net/f_NetManagerSxfw.h"
#include "excel/IExcelService.h"
#include "excel/ITextService.h"
#include "host/IPlatformManager.h"
#include "host/InstallLayout.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "svclib/IBaseFuncs.h"
#include "svclib/IHttpClient.h"
#include "svclib/IServiceFactory.h"
#include "svclib/IUIService.h"
#include "winapi/TempDir.h"

namespace framework {

namespace {

namespace fs = std::filesystem;

// DoInit reports this code both for a connection that cannot be opened and for a damaged file;
// only the text tells the two apart.
constexpr int32_t ErrorCodeConnect = 2000001;
constexpr int32_t ErrorCodeQueryCompany = 2000002;
constexpr int32_t ErrorCodeNotRegistered = 2000003;
constexpr const char* NotRegisteredText = "代扣代缴尚未注册，请先注册代扣代缴系统。";

// The name of this client in its failure texts, and the platform codes it may run under, the
// preferred one first.
constexpr const char* ClientName = "代扣代缴";
// GetDUDIAppInfo walks this array, not the platform's list, so the order here decides: with "57"
// and "03" both available, "03" is taken.
constexpr const char* ClientCodes[] = {"03", "57", "M9"};

// An HTTP client of its own, made by the factory; raises `failureText` when none can be made.
rtl::Ref<svclib::IHttpClient> NewHttpClient(const char* failureText) {
    auto factory = GetServiceFactory();
    rtl::Ref<rtl::IInterface> created;
    const auto& iid = svclib::IHttpClient::IID;
    rtl::Ref<svclib::IHttpClient> client;
    // The query for the interface runs only after a successful creation; a missing factory, a
    // refused creation and an object of another kind all leave `client` empty and end in the same
    // exception.
    if (factory && factory->CreateService(iid.ToString(), iid, created)) {
        client = rtl::Query<svclib::IHttpClient>(created.Get());
    }
    if (!client) throw rtl::Exception(failureText);
    return client;
}

// Unlike the accessor it wraps, this never returns an empty reference, so callers here can chain
// calls on the result without a check. Code that needs to go on without a platform has to catch
// the exception.
rtl::Ref<host::IPlatformManager> PlatformManager() {
    auto platform = framework::GetPlatformManager();
    if (!platform) throw rtl::Exception("创建门户代理平台组件接口失败！");
    return platform;
}

// The error_code overload keeps the file system from throwing: a path that cannot be examined
// counts as missing, and so does a folder.
bool DbcFileExists(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// What the engine's quick check finds wrong with the open database; empty when it is sound. A
// file that cannot even be checked counts as damaged.
std::string DatabaseDamage(dbgate::IDBMechanism& db) {
    auto query = db.NewQuery();
    if (!query->OpenSQL("PRAGMA quick_check")) return query->GetLastError();
    std::string found;
    // The first findings tell enough; a badly damaged file can list thousands.
    constexpr size_t EnoughText = 400;
    // The limit is tested before a row is added, so the text may run past it by one row: at 390
    // bytes a 200-byte finding is still appended, and the loop stops at over 590.
    for (; !query->Eof() && found.size() < EnoughText; query->Next()) {
        const std::string line = query->GetRecord()->Field(0)->AsString();
        // A sound database answers with the single row "ok"; skipping it leaves the result empty,
        // which DoInit reads as no damage.
        if (line == "ok") continue;
        if (!found.empty()) found += "；";
        found += line;
    }
    query->Close();
    return found;
}

// What the withholding-agent records ask about the process: the root's current agent and the
// host's region code. Either stays empty when it cannot be had.
TAdminInstituteInputs CurrentAdminInstituteInputs() {
    // The two lookups have separate try blocks so that a failure in one is logged and still lets
    // the other fill its field.
    TAdminInstituteInputs inputs;
    try {
        inputs.CurrentAgent = framework::GetGlobalVars()->GetKjywrInfo();
    } catch (const std::exception& e) {
        DebugLogError(std::string("[TGlobalVars.GetKjywrInfo]") + e.what());
    }
    try {
        inputs.RegionCode = PlatformManager()->GetCurrentXZQHDM();
    } catch (const std::exception& e) {
        DebugLogError(std::string("[TGlobalVars.GetPlatformManager]") + e.what());
    }
    return inputs;
}

}  // namespace

// The error record exists from construction on, so the reporting paths use it without checking for
// null.
TGlobalVars::TGlobalVars() : FErrorInfo(CreateErrorInfo()) {}

// Logs and records one failure under the method's name: "Init" with the message "x" gives
// "[TGlobalVars.Init]x", stored with code -1. It overwrites what the record held before.
void TGlobalVars::ReportError(std::string_view method, std::string_view message) {
    const std::string text = "[TGlobalVars." + std::string(method) + "]" + std::string(message);
    DebugLogError(text);
    FErrorInfo->SetError(-1, text);
}

// --- connection

void TGlobalVars::SetMainDB(dbgate::IDBMechanism* db) {
    // The kept query was made by the former connection, so it is dropped when the connection
    // changes. Setting the same connection again, as GetMainDB does on each call under start type
    // "0", leaves it in place.
    if (db != FMainDB) FMainQuery = nullptr;
    FMainDB = db;
}

rtl::Ref<dbgate::IDBMechanism> TGlobalVars::GetMainDB() {
    // Under start type "0" the platform owns the connection and is asked on every call, so a
    // replaced connection is noticed here. Under any other type the connection is opened from the
    // installation's file once and then reused.
    if (GetStartType() == "0") {
        auto db = PlatformManager()->GetDBConnection(MainConnectionName);
        SetMainDB(db.Get());
        return db;
    }
    if (!FMainDB) OpenMainDBFromFile();
    return rtl::Ref<dbgate::IDBMechanism>(FMainDB);
}

rtl::Ref<dbgate::IDBMechanism> TGlobalVars::GetDUDIConnection() {
    // Empty when the client is not the current sub-application, which Init determines; callers
    // have to check the result.
    return FIsCurrentSystem ? GetMainDB() : rtl::Ref<dbgate::IDBMechanism>();
}

rtl::Ref<dbgate::IDBQuery> TGlobalVars::GetMainQuery() {
    // All callers share this one query until SetMainDB sees another connection. Code that needs a
    // result set of its own should make a new query from the connection, as DoCheckDUDIReged does.
    if (!FMainQuery) {
        auto db = GetMainDB();
        if (db) FMainQuery = db->NewQuery();
    }
    return FMainQuery;
}

// Creates the database service at most once. When creation fails FDBService stays empty, the next
// call tries again, and LoadConnectionFile raises the error in the meantime.
void TGlobalVars::EnsureDBService(const fs::path& installDir) {
    if (FDBService) return;
    auto service = CreateDBService((installDir / DBGateEntry).string());
    FDBService = rtl::Query<dbgate::IDBService>(service);
    if (!FDBService) return;
    if (auto factory = GetServiceFactory()) {
        // Published under the profile name so that other users of the factory can find this same
        // service; without a factory it still serves this object.
        factory->RegisterNamedService(dbgate::IDBService::IID, factory->GetProfileName(), service);
    }
}

void TGlobalVars::LoadConnectionFile(const std::string& dbcFile, std::string_view baseFolderOrName,
                                     int32_t flag) {
    // Checked first so that a missing file gets its own message instead of a decryption error.
    if (!DbcFileExists(dbcFile)) {
        throw rtl::Exception(rtl::Format("数据库配置文件[%s]不存在！", {dbcFile}));
    }
    auto funcs = GetBaseFuncs();
    // The decrypted connection file must not outlive this call, also when it fails.
    winapi::TRemoveGuard xmlGuard(funcs->GetTempFileName(".xml"));
    const std::string xmlFile = xmlGuard.Path().string();
    if (funcs->DecryptDBConfig(dbcFile, xmlFile, GetDBConfigKey()) != 0) {
        throw rtl::Exception(rtl::Format("解析数据库配置文件[%s]出错！", {dbcFile}));
    }
    // This also covers a service that could not be created, so callers may use FDBService without
    // a check once this method has returned.
    if (!FDBService || !FDBService->LoadConnectionFile(baseFolderOrName, xmlFile, flag, 0)) {
        throw rtl::Exception(rtl::Format("加载数据库配置文件[%s]出错！", {dbcFile}));
    }
}

void TGlobalVars::OpenMainDBFromFile() {
    const fs::path installDir = GetInstallDir();
    EnsureDBService(installDir);
    std::string dbcFile = (installDir / DbcFileEntry).string();
    // Falls back to the older file name only when the current one is absent. If neither exists,
    // the error from LoadConnectionFile names the older one.
    if (!DbcFileExists(dbcFile)) dbcFile = (installDir / OldDbcFileEntry).string();
    // Fetched before anything is loaded: when none of the client's codes is available this throws
    // and no connection is opened.
    auto client = GetDUDIAppInfo();
    // A relative database lies in the installation's data folder, found from where the service
    // library lies: the installation works wherever it was moved, whatever the caller's folder.
    LoadConnectionFile(dbcFile, (installDir / host::DataFolderEntry).string(), 0);
    auto db = FDBService->GetConnection(MainConnectionName);
    // An older configuration file may still hold the connection under its former name.
    if (!db) db = FDBService->GetConnection(OldMainConnectionName);
    if (!db) throw rtl::Exception(rtl::Format("加载数据库配置文件[%s]出错！", {dbcFile}));
    // The SQLite engine is the one of the client's own folder.
    std::string text = db->GetConnectionString();
    const std::string provider = "Provider=wxsqlite3.dll";
    // Only a provider given without a folder matches. With a module path of "D:/app/" the text
    // "Provider=wxsqlite3.dll" becomes "Provider=D:/app/wxsqlite3.dll", so the path has to end
    // with a separator. A provider that already carries a folder is left as it is.
    if (auto pos = text.find(provider); pos != std::string::npos) {
        text.replace(pos, provider.size(),
                     rtl::Format("Provider=%swxsqlite3.dll", {client->GetBaseModulesPath()}));
        db->SetConnectionString(text);
    }
    SetMainDB(db.Get());
}

// Switches the main connection to the one described by the given file. Here the second argument of
// the load is a name instead of a folder, passed with flag 1; neither the former connection name
// nor the provider folder is considered. The current connection stays in use if any step throws.
void TGlobalVars::OpenDatabase(std::string_view name, std::string_view dbcFile) {
    EnsureDBService(GetInstallDir());
    LoadConnectionFile(std::string(dbcFile), name, 1);
    auto db = FDBService->GetConnection(MainConnectionName);
    if (!db) throw rtl::Exception(rtl::Format("加载数据库配置文件[%s]出错！", {dbcFile}));
    SetMainDB(db.Get());
}

// --- services through their accessors

rtl::Ref<svclib::IUIService> TGlobalVars::GetUIService() { return framework::GetUIService(); }

rtl::Ref<svclib::IExcelService> TGlobalVars::GetExcelService() {
    return framework::GetExcelService();
}

rtl::Ref<svclib::ITextService> TGlobalVars::GetTextService() { return framework::GetTextService(); }

rtl::Ref<svclib::IBaseFuncs> TGlobalVars::GetBaseFuncs() { return framework::GetBaseFuncs(); }

rtl::Ref<host::IPlatformManager> TGlobalVars::GetPlatformManager() {
    return framework::GetPlatformManager();
}

// --- objects of later parts

rtl::Ref<INetManager> TGlobalVars::GetNetManager() {
    if (!FNetManager) FNetManager = rtl::MakeRef<TNetManager>();
    return FNetManager;
}

rtl::Ref<INetManager> TGlobalVars::GetNetManager2() {
    // A second instance of the same class with separate state. InitNetManagers does not initialise
    // it.
    if (!FNetManager2) FNetManager2 = rtl::MakeRef<TNetManager>();
    return FNetManager2;
}

rtl::Ref<INetManager> TGlobalVars::GetNetManagerJson() {
    if (!FNetManagerJson) FNetManagerJson = rtl::MakeRef<TNetManagerJson>();
    return FNetManagerJson;
}
rtl::Ref<INetManager> TGlobalVars::GetNetManagerSxfw() {
    if (!FNetManagerSxfw) FNetManagerSxfw = rtl::MakeRef<TNetManagerSxfw>();
    return FNetManagerSxfw;
}
rtl::Ref<ICAManager> TGlobalVars::GetCAManager() {
    if (!FCAManager) FCAManager = rtl::MakeRef<TCAManager>();
    return FCAManager;
}
rtl::Ref<svclib::IHttpClient> TGlobalVars::GetHttpClient() { return framework::GetHttpClient(); }
rtl::Ref<svclib::IHttpClient> TGlobalVars::GetNetHttpClient() {
    // Kept apart from the client that GetHttpClient hands out, so settings made for one are not
    // shared with the other. A failed creation throws and leaves the field empty for another
    // attempt.
    if (!FNetHttpClient) FNetHttpClient = NewHttpClient("创建网络通信接口失败！");
    return FNetHttpClient;
}
rtl::Ref<svclib::IHttpClient> TGlobalVars::GetSxfwHttpClient() {
    if (!FSxfwHttpClient) FSxfwHttpClient = NewHttpClient("创建税险服务平台网络通信接口失败！");
    return FSxfwHttpClient;
}

// --- tax periods and business functions

rtl::Ref<ISystemBusinessInfo> TGlobalVars::GetSystemBusinessInfo() {
    if (!FSystemBusinessInfo) {
        auto info = rtl::MakeRef<TSystemBusinessInfo>();
        // Thrown before the field is assigned, so a half-initialised object is never handed out
        // and the next call starts afresh.
        if (info->Init() != 0) throw rtl::Exception("初始化系统参数异常！");
        FSystemBusinessInfo = info;
    }
    return FSystemBusinessInfo;
}

rtl::Ref<IBusinFuncs> TGlobalVars::GetBusinFuncs() {
    if (!FBusinFuncs) FBusinFuncs = rtl::MakeRef<TBusinFuncs>();
    return FBusinFuncs;
}

// --- configurations

namespace {

// Makes the object on first use and runs its Init; one whose Init fails is not kept, so the
// next call tries again.
template <class T, class I>
rtl::Ref<I> InitedOnFirstUse(rtl::Ref<I>& cache, const char* failureText) {
    if (!cache) {
        auto object = rtl::MakeRef<T>();
        if (object->Init() != 0) throw rtl::Exception(failureText);
        cache = object;
    }
    return cache;
}

}  // namespace

rtl::Ref<ISysConfig> TGlobalVars::GetSysConfig() {
    return InitedOnFirstUse<TSysConfig>(FSysConfig, "初始化系统配置信息出错！");
}

rtl::Ref<IUserConfig> TGlobalVars::GetUserConfig() {
    return InitedOnFirstUse<TUserConfig>(FUserConfig, "初始化用户配置信息出错！");
}

rtl::Ref<IUserDBConfig> TGlobalVars::GetUserDBConfig() {
    return InitedOnFirstUse<TUserDBConfig>(FUserDBConfig, "初始化用户数据库配置信息出错！");
}

// --- withholding agent

rtl::Ref<IKjywrInfo> TGlobalVars::GetKjywrInfo() {
    // Callers share this one object, so an agent loaded into it later is seen by those who already
    // hold it. NewKjywrInfo is the way to get a separate record.
    if (!FKjywrInfo) {
        auto info = rtl::MakeRef<TKjywrInfo>();
        info->Init();
        // Marks the placeholder until the company services load the real agent.
        info->SetBZ("UnLocalInit");
        FKjywrInfo = info;
    }
    return FKjywrInfo;
}

rtl::Ref<IKjywrInfo> TGlobalVars::NewKjywrInfo() { return rtl::MakeRef<TKjywrInfo>(); }

rtl::Ref<IKjywrInfos> TGlobalVars::NewKjywrInfos() { return rtl::MakeRef<TKjywrInfos>(); }

// --- sub-application descriptors

rtl::Ref<ISubAppInfo> TGlobalVars::NewSubAppInfo(std::string_view code, std::string_view shortName,
                                                 const std::string& failureText) {
    auto info = rtl::MakeRef<TSubAppInfo>();
    // The code is looked up only after Init has returned 0. A failure of either step raises the
    // caller's text, and nothing is cached here.
    if (info->Init() != 0 || info->UpdateByAppCode(code, shortName) != 0) {
        throw rtl::Exception(failureText);
    }
    return info;
}

rtl::Ref<ISubAppInfo> TGlobalVars::GetDUDIAppInfo() {
    if (FDUDIAppInfo) return FDUDIAppInfo;
    const auto codes = PlatformManager()->GetSubAppCodes();
    for (const char* code : ClientCodes) {
        if (std::find(codes.begin(), codes.end(), code) == codes.end()) continue;
        // Kept for the life of this object: a later change in the platform's list of codes does
        // not alter the choice.
        FDUDIAppInfo =
            NewSubAppInfo(code, ClientName, rtl::Format("初始化%s系统信息出错！", {ClientName}));
        return FDUDIAppInfo;
    }
    throw rtl::Exception("当前系统代缴代缴系统(或采集端)不可用。");
}

rtl::Ref<ISubAppInfo> TGlobalVars::GetSystemAppInfo() {
    if (FSystemAppInfo) return FSystemAppInfo;
    auto client = GetDUDIAppInfo();
    const std::string current = PlatformManager()->GetCurrentSubAppCode();
    // When the client itself is the current sub-application both getters return the same object,
    // so its data is read once and changes to it show in both. Otherwise the descriptor is made
    // with an empty short name.
    FSystemAppInfo =
        current == client->GetCode() ? client : NewSubAppInfo(current, "", "初始化系统信息出错！");
    return FSystemAppInfo;
}

rtl::Ref<ISubAppInfo> TGlobalVars::SubAppInfo(const std::string& code,
                                              std::string_view displayName) {
    // One descriptor per code. The display name matters only on the first call for a code; a
    // failed creation throws before the map is touched, so it can be tried again.
    if (auto it = FSubApps.find(code); it != FSubApps.end()) return it->second;
    auto info = NewSubAppInfo(code, displayName, rtl::Format("初始化%s信息出错！", {displayName}));
    FSubApps.emplace(code, info);
    return info;
}

rtl::Ref<ISubAppInfo> TGlobalVars::GetSubApp14Info() { return SubAppInfo("14", "Fenrik"); }
rtl::Ref<ISubAppInfo> TGlobalVars::GetSubApp83Info() { return SubAppInfo("83", "子系统83"); }
rtl::Ref<ISubAppInfo> TGlobalVars::GetSubApp13Info() { return SubAppInfo("13", "Dornix"); }
rtl::Ref<ISubAppInfo> TGlobalVars::GetSubApp95Info() { return SubAppInfo("95", "子系统95"); }
rtl::Ref<ISubAppInfo> TGlobalVars::GetSubAppB2Info() { return SubAppInfo("B2", "子系统B2"); }

// --- keys and flags

std::string TGlobalVars::GetDBConfigKey() { return ReadInstallKey(DBConfigKeyName); }

std::string TGlobalVars::GetConfigFileKey() { return ReadInstallKey(ConfigFileKeyName); }

std::string TGlobalVars::GetTicketFlag() {
    // Read from the start parameters on every call, not cached.
    return TicketFlagOf(PlatformManager()->GetStartParams());
}

// --- start-up

bool TGlobalVars::DoInit() {
    try {
        auto db = GetMainDB();
        if (!db) {
            throw rtl::Exception(rtl::Format("数据库连接[%s]不存在！", {MainConnectionName}));
        }
        auto connector = db->GetDBConnector();
        // The connection has to be open before the check can run its query; a refusal is raised
        // with the connection's own error text and handled by the catch below.
        if (!connector->SetConnected(true)) throw rtl::Exception(db->GetLastError());
        // A damaged file is refused before anything reads from it or writes into it.
        const std::string damage = DatabaseDamage(*db);
        // Disconnected before the outcome is looked at, so neither a sound nor a damaged database
        // stays open after the check.
        connector->SetConnected(false);
        if (!damage.empty()) {
            const std::string text = rtl::Format(
                "代扣代缴数据库文件已损坏，不能使用（%s）。请从备份恢复数据库后再启动。", {damage});
            DebugLogError("[TGlobalVars.DoInit]" + text);
            // Returns with its own text, because the general message at the end of the method
            // would hide the advice to restore a backup.
            FErrorInfo->SetError(ErrorCodeConnect, text);
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        DebugLogError(std::string("[TGlobalVars.DoInit]") + e.what());
    }
    // Reached only through the catch: the detailed cause goes to the log, while the error record
    // gets a general message.
    FErrorInfo->SetError(ErrorCodeConnect, "连接代扣代缴数据库失败！");
    return false;
}

void TGlobalVars::WriteSubSystemLines() {
    // This may throw when the current sub-application cannot be described. Init then catches it
    // and returns -1, since it marks itself finished only after these lines.
    auto app = GetSystemAppInfo();
    DebugWriteSeparator();
    DebugWriteLog("当前子系统信息:");
    DebugWriteLogFmt("子系统简码：%s", {app->GetCode()});
    DebugWriteLogFmt("子系统产品代码：%s", {app->GetProductCode()});
    DebugWriteLogFmt("子系统名称：%s", {app->GetName()});
    DebugWriteLogFmt("子系统简称：%s", {app->GetShortName()});
    DebugWriteLogFmt("子系统版本：%s", {app->GetVersion()});
    DebugWriteLogFmt("子系统路径：%s", {app->GetPath()});
    DebugWriteLogFmt("子系统用户目录：%s", {app->GetUserDataPath()});
    DebugWriteSeparator();
}

bool TGlobalVars::InitNetManagers(std::string_view params) {
    auto net = GetNetManager();
    if (net->Init(params) != 0) {
        // Copied into this object's record, because callers of Init look for the reason here and
        // not in the network manager.
        FErrorInfo->Assign(net->GetErrorInfo().Get());
        return false;
    }
    // Start-up goes on without the JSON requests; the reason stays in the error record.
    auto json = GetNetManagerJson();
    if (json->Init(params) != 0) FErrorInfo->Assign(json->GetErrorInfo().Get());
    return true;
}

int32_t TGlobalVars::Init(std::string_view params) {
    TDebugScope scope("TGlobalVars.Init");
    // Cleared first so that a repeated Init that fails does not leave the object marked as
    // initialised by the earlier run.
    FInited = false;
    FIniting = true;
    int32_t result = -1;
    try {
        const std::string startType = GetBaseFuncs()->GetParamValue(params, "STARTTYPE");
        // A connection kept under the other start type belongs to another owner.
        if (GetStartType() != (startType.empty() ? "0" : startType)) SetMainDB(nullptr);
        // An absent STARTTYPE counts as "0". Stored before DoInit, which opens the database
        // through GetMainDB and so depends on it.
        FStartType = startType.empty() ? "0" : startType;
        if (DoInit()) {
            // Set only after the database was accepted; GetDUDIConnection hands out the main
            // connection on the strength of this flag.
            FIsCurrentSystem =
                GetDUDIAppInfo()->GetCode() == PlatformManager()->GetCurrentSubAppCode();
            const bool online =
                FStartType == "0" || PlatformManager()->GetEditionCode() == "Hvk2";
            // Offline, the network managers are skipped and the start still succeeds. Online, a
            // failure of the main network manager leaves the result at -1.
            if (!online || InitNetManagers(params)) {
                if (online) WriteSubSystemLines();
                FRunState = 3;
                FRunStateText.clear();
                FInited = true;
                result = 0;
            }
        }
    } catch (const std::exception& e) {
        ReportError("Init", e.what());
    }
    // Runs after success, refusal and a caught exception alike, so the object does not stay marked
    // as initialising.
    FIniting = false;
    return result;
}

// Returns 0 when the company is on record, 3 when it is not registered, and -1 when the check
// itself failed. Callers must keep 3 and -1 apart: only 3 means that registration is needed.
int32_t TGlobalVars::DoCheckDUDIReged(std::string_view nsrsbh) {
    TDebugScope scope("TGlobalVars.DoCheckDUDIReged");
    try {
        // With no tax number, or no current agent on the platform, the answer is already 3 and the
        // database is not touched.
        if (nsrsbh.empty() || PlatformManager()->GetCurrentKJYWRID().empty()) {
            FErrorInfo->SetError(ErrorCodeNotRegistered, NotRegisteredText);
            return 3;
        }
        auto db = GetMainDB();
        if (!db) throw rtl::Exception(rtl::Format("数据库连接[%s]不存在！", {MainConnectionName}));
        // A query of its own, so a result set open on the shared main query is not disturbed.
        auto query = db->NewQuery();
        query->SetSQL("SELECT KJYWRID FROM KJYWRXXB WHERE nsrsbh=:NSRSBH");
        // Bound as a parameter, so quotes in the number cannot change the statement.
        query->SetParam("NSRSBH", dbgate::DBParam(nsrsbh));
        if (!query->Open()) {
            DebugLogError(query->GetLastError());
            FErrorInfo->SetError(ErrorCodeQueryCompany,
                                 "查询当前企业信息出错，请检查代扣代缴安装是否正确！");
            return -1;
        }
        // One row is enough; the selected ID is not read.
        if (!query->Eof()) return 0;
        FErrorInfo->SetError(ErrorCodeNotRegistered, NotRegisteredText);
        return 3;
    } catch (const std::exception& e) {
        ReportError("DoCheckDUDIReged", e.what());
    }
    return -1;
}

void TGlobalVars::WriteDUDILog() {
    RunGuarded(nullptr, "TGlobalVars.WriteDUDILog", [] {});
}

// --- registration

namespace {

ULV_SERVICE_CLASS(TGlobalVars);

// Run by ServicesInit, when the class registry can be reached; at load time only the procedure's
// address is noted. The source set here lets the withholding-agent records ask for the current
// agent and region.
void VarConstImplInit() {
    RegisterServiceClass(IGlobalVars::IID, &TGlobalVars_Class);
    SetAdminInstituteSource(&CurrentAdminInstituteInputs);
}

void VarConstImplFinal() {
    // The source is withdrawn along with the class, so no pointer to a function of this module
    // remains there after the final procedures.
    SetAdminInstituteSource({});
    UnRegisterServiceClass(IGlobalVars::IID);
}

// Constructing this object at load time puts both procedures on the framework's lists. Final
// procedures run from last to first, so this unit is shut down before those registered ahead of
// it.
const TUnitRegistration VarConstImplRegistration(VarConstImplInit, VarConstImplFinal);

}  // namespace

}  // namespace framework
