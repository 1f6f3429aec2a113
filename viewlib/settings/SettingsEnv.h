#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "framework/config/f_KjywrInfoIntf.h"
#include "rtl/DateTime.h"
#include "rtl/Interface.h"
#include "svclib/IBaseFuncs.h"
#include "svclib/IProgressView.h"
#include "svclib/IServiceFactory.h"
#include "svclib/IUIService.h"

namespace framework {
struct IErrorInfo;
struct IGlobalVars;
}  // namespace framework
namespace host {
struct IPlatformManager;
}
namespace admincore {
struct ICZYManager;
}
namespace dbgate {
struct IDBMechanism;
}

namespace shellview::settings {

// The service world the environment's services come from: the plug-in's own, or the host's for
// a plug-in that runs a world of its own beside it (its own world holds none of the framework's
// services). Services are looked up on each use and kept by the world, never by this object.
class TServiceWorld {
public:
    using TFactory = std::function<rtl::Ref<svclib::IServiceFactory>()>;
    explicit TServiceWorld(TFactory factory) : FFactory(std::move(factory)) {}
    // This plug-in's own world.
    static TServiceWorld Own();

    // The service held under the default name (`named`) or plainly, else created and registered
    // in the world. Throws rtl::Exception(failureText) when the world cannot give it.
    template <class I>
    rtl::Ref<I> Get(bool named, const char* failureText) const {
        return rtl::Query<I>(Acquire(I::IID, named, failureText).Get());
    }
    // As Get, but logs `logTag` with the failure and answers empty.
    template <class I>
    rtl::Ref<I> Guarded(const char* failureText, const char* logTag) const {
        return rtl::Query<I>(AcquireGuarded(I::IID, failureText, logTag).Get());
    }

    // The root of global state; throws rtl::Exception when the world has none.
    rtl::Ref<framework::IGlobalVars> Vars() const;
    rtl::Ref<svclib::IUIService> UI() const;
    rtl::Ref<host::IPlatformManager> Platform() const;
    // Empty (logged) when the world has no agent.
    rtl::Ref<framework::IKjywrInfo> Agent() const;

private:
    rtl::Ref<rtl::IInterface> Acquire(const rtl::Guid& iid, bool named,
                                      const char* failureText) const;
    rtl::Ref<rtl::IInterface> AcquireGuarded(const rtl::Guid& iid, const char* failureText,
                                             const char* logTag) const;
    TFactory FFactory;
};

}  // namespace shellview::settings

// What the settings pages reach outside themselves: the UI service, the host, the configuration,
// the certificate and company managers and the clock. CommonSettingsEnv wires a service
// world's services; tests install their own with SetSettingsEnv.
namespace shellview::settings {

struct TSettingsEnv {
    // --- the UI service
    std::function<void(const std::string& text)> Message;
    // The input box: false when cancelled; `text` holds the answer.
    std::function<bool(const std::string& caption, std::string& text)> AskText;
    // The shared progress view: shown with a text and a title, hidden; the view itself for the
    // managers that report into it (may be null).
    std::function<void(const std::string& text, const std::string& title)> ShowProgress;
    std::function<void()> HideProgress;
    std::function<rtl::Ref<svclib::IProgressView>()> Progress;
    // The host's splash texts.
    std::function<void(const std::string& text)> Splash;
    std::function<void()> CloseSplash;

    // --- the host's platform manager
    std::function<std::string()> RegionCode;
    // The sub-application's own code and folder (ISubAppInfo).
    std::function<std::string()> SubAppCode;
    std::function<std::string()> ClientPath;
    // The platform manager's current sub-application code.
    std::function<std::string()> CurrentSubApp;
    std::function<std::string(const std::string& subApp)> GetCryptType;
    std::function<void(const std::string& subApp, const std::string& type)> SetCryptType;
    // Stored-text encoding under the installation's secret.
    std::function<bool(std::string_view text, std::string& stored)> Encode;
    std::function<bool(std::string_view stored, std::string& text)> Decode;
    // OpenFunction(0, code, params).
    std::function<bool(const std::string& code, std::string& params)> OpenFunction;
    // Copy-data 1316 with an empty text to the host frame.
    std::function<void()> AnnounceSettings;
    // The host process was started with a "Token=" first parameter.
    std::function<bool()> HasTokenStart;

    // --- configuration
    std::function<bool()> CheckSBMM;
    std::function<bool()> NeedDZBSZH;
    std::function<bool()> IsShowYHDDYSZ;
    std::function<int32_t()> PayType;
    // "UserConfig.ini".
    std::function<std::string(const std::string& section, const std::string& key,
                              const std::string& def)>
        ReadUser;
    std::function<void(const std::string& section, const std::string& key,
                       const std::string& value)>
        WriteUser;
    // The per-company settings (IUserDBConfig); the password is encrypted by the setting itself.
    std::function<bool()> GetSFSZSBMM;
    std::function<void(bool)> SetSFSZSBMM;
    std::function<void(const std::string& password)> SetSBMMPWD;

    // --- the certificate manager
    std::function<int32_t(const std::string& password, std::string& message)> CheckSBMMRule;
    std::function<int32_t(bool& isSet, std::string& message)> CheckSFSZSBMM;
    std::function<int32_t(const std::string& oldPassword, const std::string& newPassword,
                          std::string& message)>
        ChangeSBMM;
    std::function<std::string()> CurrentCryptType;
    // "J118": the password's token, held by the certificate manager on success (0).
    std::function<int32_t(const std::string& password, std::string& message)> VerifySbmm;
    // Whether the certificate manager holds a token.
    std::function<bool()> HasSbmmToken;
    // A declaration password as requests carry it (the common functions' digest).
    std::function<std::string(const std::string& password)> SbmmDigest;
    // The password change "6029" with the two digests: the server's result code and its text.
    std::function<int32_t(const std::string& oldDigest, const std::string& newDigest,
                          std::string& message)>
        PostSbmmChange;
    // The USB-key check of the agent: -1 with the reason.
    std::function<int32_t(framework::IKjywrInfo* agent, std::string& error)> SecurityCheck;
    // The certificate check before a download; false when refused (it said why).
    std::function<bool()> CaVerify;

    // --- the agent and the company managers
    std::function<rtl::Ref<framework::IKjywrInfo>()> Agent;
    std::function<rtl::Ref<framework::IKjywrInfo>()> NewAgent;
    // UpdateCompanyInfo(agent, 0, progress): -1 with the reason.
    std::function<int32_t(framework::IKjywrInfo* agent, std::string& error)> UpdateCompanyInfo;
    // The local login password is switched on.
    std::function<bool()> LoginPasswordOn;
    // The menu manager's full codes and its show and hide.
    std::function<std::string(const std::string& groups)> MenuCode;
    std::function<void(const std::string& code)> ShowMenu;
    std::function<void(const std::string& code)> HideMenu;
    // The operation log.
    std::function<void(const std::string& text)> OperationLog;

    // --- the special-deduction download: the category manager's run with the parameter text,
    // and the outcome shown as a result ("下载结果", "关闭").
    std::function<void(const std::string& params)> DownloadDeductions;

    // --- the company's own data: tax-office information, clerk, login password, company
    // The question box: true on yes.
    std::function<bool(const std::string& text)> Confirm;
    // The framework's error log (never given a secret).
    std::function<void(const std::string& text)> ErrorLog;
    // UpdateCompanyInfo(agent, params, shared progress): -1 with the reason.
    std::function<int32_t(framework::IKjywrInfo* agent, const std::string& params,
                          std::string& error)>
        RefreshCompany;
    // SaveCompany(agent, values): non-zero with the reason.
    std::function<int32_t(framework::IKjywrInfo* agent, const std::string& values,
                          std::string& error)>
        SaveCompany;
    // The certificate manager's choice of a medium file: full path, display name, message.
    std::function<bool(std::string& path, std::string& name, std::string& message)>
        SelectRevenueFile;
    // Whether the menu function (full code) is in use for the agent.
    std::function<bool(const std::string& code)> IsMenuUse;
    // Whether the agent has reduction items, so the reduction schedule applies.
    std::function<bool()> ReductionItemsApply;
    // The lapsed department-filing notice, modal.
    std::function<void()> ShowLapsedNotice;
    // The operator (tax clerk) record and the connection its saves write through.
    std::function<rtl::Ref<admincore::ICZYManager>()> Operators;
    std::function<rtl::Ref<dbgate::IDBMechanism>()> MainDB;
    // The host portal's tax clerk, updated with the saved name, mobile and address.
    std::function<void(const std::string& name, const std::string& mobile,
                       const std::string& address)>
        SendClerk;

    // The common functions (parameter texts, number checks, amounts).
    std::function<rtl::Ref<svclib::IBaseFuncs>()> BaseFuncs;

    std::function<rtl::TDateTime()> Now;
};

// The services of `world` wired in, but for what each plug-in supplies of its own (the host's
// settings announcement, the lapsed-filing notice and the deduction download).
TSettingsEnv CommonSettingsEnv(const TServiceWorld& world = TServiceWorld::Own());

// The agent's tax number, the section of its per-agent user-configuration values; empty
// without an agent.
std::string AgentTaxNumber(const TSettingsEnv& env);
// The part of an online tax-filing account before its first "-", or the whole text.
std::string AccountPrefix(const std::string& account);
// Whether the region's code is "31" or "3100" (the certificate regions).
bool IsCertRegion(const std::string& region);

}  // namespace shellview::settings
