#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "dbgate/IDBService.h"
#include "framework/BusinessObject.h"
#include "framework/config/f_KjywrInfoIntf.h"
#include "framework/f_VarConstIntf.h"

namespace framework {

// The root of global state. Registered under IGlobalVars' GUID by this unit; the factory makes
// the one instance of the process (GetGlobalVars).
class TGlobalVars : public TBusinessObjectImpl<IGlobalVars> {
public:
    // The connection names the connection file offers, the current one first.
    static constexpr const char* MainConnectionName = "UlvKHDMainCon";
    static constexpr const char* OldMainConnectionName = "ZEDURMainCon";
    // Installation entries of the connection file, the older collection client's as a fallback,
    // and of the database library.
    static constexpr const char* DbcFileEntry = "AppModules/UlvKHD/AppComs/DB/UlvKHDDB.dbc";
    static constexpr const char* OldDbcFileEntry = "AppModules/DOVIV/AppComs/DB/KTCJDDB.dbc";
    static constexpr const char* DBGateEntry = "libdbgate.so";

    TGlobalVars();

    rtl::Ref<IErrorInfo> GetErrorInfo() override { return FErrorInfo; }
    std::string GetStartType() override { return FStartType.empty() ? "0" : FStartType; }
    rtl::Ref<dbgate::IDBMechanism> GetMainDB() override;
    rtl::Ref<dbgate::IDBMechanism> GetDUDIConnection() override;
    rtl::Ref<svclib::IUIService> GetUIService() override;
    rtl::Ref<svclib::IExcelService> GetExcelService() override;
    rtl::Ref<svclib::ITextService> GetTextService() override;
    rtl::Ref<svclib::IBaseFuncs> GetBaseFuncs() override;
    rtl::Ref<IBusinFuncs> GetBusinFuncs() override;
    rtl::Ref<host::IPlatformManager> GetPlatformManager() override;
    rtl::Ref<IKjywrInfo> GetKjywrInfo() override;
    rtl::Ref<ISubAppInfo> GetDUDIAppInfo() override;
    rtl::Ref<ISubAppInfo> GetSubApp14Info() override;
    rtl::Ref<ISubAppInfo> GetSubApp83Info() override;
    rtl::Ref<ISubAppInfo> GetSubApp13Info() override;
    rtl::Ref<ISubAppInfo> GetSubApp95Info() override;
    rtl::Ref<ISubAppInfo> GetSystemAppInfo() override;
    rtl::Ref<ISysConfig> GetSysConfig() override;
    rtl::Ref<IUserConfig> GetUserConfig() override;
    rtl::Ref<INetManager> GetNetManager() override;
    rtl::Ref<INetManager> GetNetManager2() override;
    rtl::Ref<ICAManager> GetCAManager() override;
    rtl::Ref<svclib::IHttpClient> GetHttpClient() override;
    rtl::Ref<ISystemBusinessInfo> GetSystemBusinessInfo() override;
    bool IsInited() override { return FInited; }
    bool IsIniting() override { return FIniting; }
    void SetKjywrInfo(rtl::Ref<IKjywrInfo> value) override { FKjywrInfo = std::move(value); }
    int32_t Init(std::string_view params) override;
    int32_t DoCheckDUDIReged(std::string_view nsrsbh) override;
    void WriteDUDILog() override;
    rtl::Ref<IKjywrInfo> NewKjywrInfo() override;
    std::string GetDBConfigKey() override;
    std::string GetConfigFileKey() override;
    rtl::Ref<ISubAppInfo> GetSubAppB2Info() override;
    std::string GetTicketFlag() override;
    rtl::Ref<svclib::IHttpClient> GetNetHttpClient() override;
    rtl::Ref<INetManager> GetNetManagerJson() override;
    rtl::Ref<IUserDBConfig> GetUserDBConfig() override;
    void OpenDatabase(std::string_view name, std::string_view dbcFile) override;
    uint8_t GetRunState() override { return FRunState; }
    void SetRunState(uint8_t value) override { FRunState = value; }
    std::string GetRunStateText() override { return FRunStateText; }
    void SetRunStateText(std::string_view value) override { FRunStateText = value; }
    rtl::Ref<IKjywrInfos> NewKjywrInfos() override;
    rtl::Ref<svclib::IHttpClient> GetSxfwHttpClient() override;
    rtl::Ref<INetManager> GetNetManagerSxfw() override;
    rtl::Ref<dbgate::IDBQuery> GetMainQuery() override;

    ULV_PROPERTIES(TGlobalVars, TBusinessObject) {}

private:
    // Step 3 of Init: the main connection is opened and closed again. False after logging the
    // failure and storing 2000001.
    bool DoInit();
    // The sub-system lines of the log for the sub-application the host runs.
    void WriteSubSystemLines();
    // The network managers' Init at start-up; false after copying the file-based manager's
    // error. The JSON manager's error is copied too, but does not stop the start-up.
    bool InitNetManagers(std::string_view params);
    // Opens the main connection from the installation's connection file.
    void OpenMainDBFromFile();
    // The database service, loaded from the installation on first use and registered with the
    // factory; empty when the library cannot be loaded.
    void EnsureDBService(const std::filesystem::path& installDir);
    // Decrypts `dbcFile` into a temporary file that is gone when the call returns and loads it
    // into the database service.
    // Throws rtl::Exception with the connection-file texts.
    void LoadConnectionFile(const std::string& dbcFile, std::string_view baseFolderOrName,
                            int32_t flag);
    void SetMainDB(dbgate::IDBMechanism* db);
    // A new descriptor, initialised and filled for the platform code.
    // Throws rtl::Exception(failureText) when it cannot be made.
    rtl::Ref<ISubAppInfo> NewSubAppInfo(std::string_view code, std::string_view shortName,
                                        const std::string& failureText);
    // The kept descriptor of a further sub-application, made on first use.
    rtl::Ref<ISubAppInfo> SubAppInfo(const std::string& code, std::string_view displayName);
    // Logs "[TGlobalVars.<method>]" + message and stores it with code -1.
    void ReportError(std::string_view method, std::string_view message);

    bool FIsCurrentSystem = false;
    bool FInited = false;
    bool FIniting = false;
    std::string FStartType;
    rtl::Ref<IErrorInfo> FErrorInfo;
    rtl::Ref<dbgate::IDBService> FDBService;
    // Held without a counted reference: the database service (or, with start type "0", the
    // host) owns the connection and outlives this cache.
    dbgate::IDBMechanism* FMainDB = nullptr;
    rtl::Ref<dbgate::IDBQuery> FMainQuery;
    rtl::Ref<IKjywrInfo> FKjywrInfo;
    rtl::Ref<ISystemBusinessInfo> FSystemBusinessInfo;
    rtl::Ref<IBusinFuncs> FBusinFuncs;
    rtl::Ref<ICAManager> FCAManager;
    rtl::Ref<INetManager> FNetManager, FNetManager2;
    rtl::Ref<INetManager> FNetManagerJson, FNetManagerSxfw;
    rtl::Ref<svclib::IHttpClient> FNetHttpClient, FSxfwHttpClient;
    rtl::Ref<ISysConfig> FSysConfig;
    rtl::Ref<IUserConfig> FUserConfig;
    rtl::Ref<IUserDBConfig> FUserDBConfig;
    rtl::Ref<ISubAppInfo> FDUDIAppInfo;
    rtl::Ref<ISubAppInfo> FSystemAppInfo;
    // The further sub-applications by platform code.
    std::map<std::string, rtl::Ref<ISubAppInfo>, std::less<>> FSubApps;
    uint8_t FRunState = 0;
    std::string FRunStateText;
};

}  // namespace framework
