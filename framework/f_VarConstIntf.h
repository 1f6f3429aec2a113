#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dbgate/IDBMechanism.h"
#include "dbgate/IDBQuery.h"
#include "framework/f_CommonIntf.h"
#include "rtl/Interface.h"

namespace svclib {
struct IBaseFuncs;
struct IExcelService;
struct IHttpClient;
struct ITextService;
struct IUIService;
}  // namespace svclib
namespace host {
struct IPlatformManager;
}  // namespace host

namespace framework {

struct IKjywrInfo;
struct IKjywrInfos;
struct ISubAppInfo;
struct ISysConfig;
struct IUserConfig;
struct IUserDBConfig;
struct ISystemBusinessInfo;
struct IBusinFuncs;
struct INetManager;
struct ICAManager;

// The root of global state, the first service every plug-in asks for (GetGlobalVars). It creates
// on first use and keeps the database connection, the common services, the current withholding
// agent, the sub-application descriptors, the configurations and the network managers; Init runs
// at start-up.
//
// Getters hand out the kept object (the root keeps its reference). An object whose
// initialisation failed is not kept, so the next call tries again.
// Throws rtl::Exception, with the text the user sees, from a getter that cannot make its object.
struct IGlobalVars : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{5C139B2E-E55D-406F-918F-31B4A9740291}")
    virtual rtl::Ref<IErrorInfo> GetErrorInfo() = 0;
    // "STARTTYPE" of the last Init; "0" (started by the host) when none was given.
    virtual std::string GetStartType() = 0;
    // The main connection. Start type "0": the host's connection "UlvKHDMainCon", asked for on
    // every call (empty when the host has none). Otherwise opened once from the installation's
    // encrypted connection file.
    // Throws rtl::Exception when that fails.
    virtual rtl::Ref<dbgate::IDBMechanism> GetMainDB() = 0;
    // The main connection when the host is running this client, else empty.
    virtual rtl::Ref<dbgate::IDBMechanism> GetDUDIConnection() = 0;
    virtual rtl::Ref<svclib::IUIService> GetUIService() = 0;
    virtual rtl::Ref<svclib::IExcelService> GetExcelService() = 0;
    virtual rtl::Ref<svclib::ITextService> GetTextService() = 0;
    virtual rtl::Ref<svclib::IBaseFuncs> GetBaseFuncs() = 0;
    virtual rtl::Ref<IBusinFuncs> GetBusinFuncs() = 0;
    virtual rtl::Ref<host::IPlatformManager> GetPlatformManager() = 0;
    // The current withholding agent; made empty and initialised ("UnLocalInit") on first use.
    virtual rtl::Ref<IKjywrInfo> GetKjywrInfo() = 0;
    // The descriptor of this client: the first of the platform codes "03", "57", "M9" that the
    // host lists.
    virtual rtl::Ref<ISubAppInfo> GetDUDIAppInfo() = 0;
    virtual rtl::Ref<ISubAppInfo> GetSubApp14Info() = 0;
    virtual rtl::Ref<ISubAppInfo> GetSubApp83Info() = 0;
    virtual rtl::Ref<ISubAppInfo> GetSubApp13Info() = 0;
    virtual rtl::Ref<ISubAppInfo> GetSubApp95Info() = 0;
    // The descriptor of the sub-application the host is running (this client's when it is the
    // one).
    virtual rtl::Ref<ISubAppInfo> GetSystemAppInfo() = 0;
    virtual rtl::Ref<ISysConfig> GetSysConfig() = 0;
    virtual rtl::Ref<IUserConfig> GetUserConfig() = 0;
    // Two separate managers of file-based requests.
    virtual rtl::Ref<INetManager> GetNetManager() = 0;
    virtual rtl::Ref<INetManager> GetNetManager2() = 0;
    virtual rtl::Ref<ICAManager> GetCAManager() = 0;
    // The shared HTTP client.
    virtual rtl::Ref<svclib::IHttpClient> GetHttpClient() = 0;
    virtual rtl::Ref<ISystemBusinessInfo> GetSystemBusinessInfo() = 0;
    virtual bool IsInited() = 0;
    virtual bool IsIniting() = 0;
    // Replaces the current withholding agent.
    virtual void SetKjywrInfo(rtl::Ref<IKjywrInfo> value) = 0;
    // Start-up with a parameter text ("STARTTYPE=1;"): opens the main connection and, when the
    // host runs this edition, the network managers. 0, or -1 with the failure in the error info.
    // May run again.
    virtual int32_t Init(std::string_view params) = 0;
    // Whether the company with this taxpayer number is registered in the client: 0 registered,
    // 3 not registered (error 2000003), -1 the database could not be asked.
    virtual int32_t DoCheckDUDIReged(std::string_view nsrsbh) = 0;
    virtual void WriteDUDILog() = 0;
    // A new empty agent record on every call.
    virtual rtl::Ref<IKjywrInfo> NewKjywrInfo() = 0;
    // The key text of the database connection files.
    virtual std::string GetDBConfigKey() = 0;
    // The key text of the other encrypted files (system configuration, column files, tax
    // formulas) and of request files.
    virtual std::string GetConfigFileKey() = 0;
    virtual rtl::Ref<ISubAppInfo> GetSubAppB2Info() = 0;
    // "1" when the host's start parameters hold "TICKET", else "0".
    virtual std::string GetTicketFlag() = 0;
    // HTTP clients of their own for the network managers and the tax-risk platform.
    virtual rtl::Ref<svclib::IHttpClient> GetNetHttpClient() = 0;
    virtual rtl::Ref<INetManager> GetNetManagerJson() = 0;
    virtual rtl::Ref<IUserDBConfig> GetUserDBConfig() = 0;
    // Makes the connection `name` of the encrypted connection file `dbcFile` the main connection.
    // Throws rtl::Exception when the file is missing, cannot be decrypted or loaded.
    virtual void OpenDatabase(std::string_view name, std::string_view dbcFile) = 0;
    // 0 after construction, 3 after a successful Init; other values are the callers'.
    virtual uint8_t GetRunState() = 0;
    virtual void SetRunState(uint8_t value) = 0;
    virtual std::string GetRunStateText() = 0;
    virtual void SetRunStateText(std::string_view value) = 0;
    // A new empty agent list on every call.
    virtual rtl::Ref<IKjywrInfos> NewKjywrInfos() = 0;
    virtual rtl::Ref<svclib::IHttpClient> GetSxfwHttpClient() = 0;
    virtual rtl::Ref<INetManager> GetNetManagerSxfw() = 0;
    // One query of the main connection, made on first use and shared.
    virtual rtl::Ref<dbgate::IDBQuery> GetMainQuery() = 0;

protected:
    ~IGlobalVars() = default;
};

// The ticket flag of a start: "1" when the host's start parameters hold "TICKET", else "0".
inline std::string TicketFlagOf(std::string_view startParams) {
    return startParams.find("TICKET") != std::string_view::npos ? "1" : "0";
}

}  // namespace framework
