#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dbgate/IDBMechanism.h"
#include "dbupgrade/DBUpgrade.h"
#include "outside/zedur/IDKDJManager.h"
#include "outside/zedur/IDudiGlobalVars.h"
#include "outside/zedur/IDudiSystemInfo.h"
#include "outside/zedur/IHealthScanManager.h"
#include "outside/zedur/IRDCJManager.h"
#include "outside/zedur/IZedurMainData.h"
#include "svclib/IServiceFactory.h"

// The stand-in of the earlier layout's business module: the services its start-up calls, over
// a database of its own in the layout's folder (Data/ZEDUR.db, made from the numbered scripts of
// schema/). Everything runs on the user-interface thread.
namespace zedur {

// "YYYYMM" with a month from 01 to 12.
bool IsMonthText(std::string_view text);

// The module's numbered scripts, level 1 first.
std::span<const dbupgrade::TUpgradeScript> ZedurScripts();

inline constexpr const char* DatabaseEntry = "Data/ZEDUR.db";
inline constexpr const char* SysConfigFile = "SysConfig.ini";
inline constexpr const char* UserConfigFile = "UserConfig.ini";
inline constexpr const char* TextNoLogin = "尚未登录企业，请重新登录。";

// The layout's database and the company logged in, shared by the services of one module.
class TZedurStore {
public:
    // `folder`: the layout's folder (absolute).
    explicit TZedurStore(std::filesystem::path folder) : FFolder(std::move(folder)) {}

    const std::filesystem::path& Folder() const { return FFolder; }
    // Opens (creating the file 0600 and its folder 0700) and upgrades; false with `error`.
    bool Upgrade(std::string& error);
    // The company's id, added under `name` when missing; 0 with `error` on failure.
    int64_t EnterCompany(std::string_view taxNumber, std::string_view name, std::string& error);
    int64_t CurrentCompanyId() const { return FCompanyId; }
    std::string CurrentDJZCLX();
    void Close();
    // The open database, null before Upgrade and after Close.
    dbgate::IDBMechanism* DB() const { return FDB.Get(); }

    // The system month "YYYYMM" comes from the clock (the local calendar when none is set).
    void SetClock(std::function<std::string()> clock) { FClock = std::move(clock); }
    std::string SystemMonth() const;
    // The company's current income month (USERPZB "DQSDYF"), by default the month before the
    // system month; storing it needs a logged-in company.
    std::string CurrentSDYF();
    bool SetCurrentSDYF(std::string_view sdyf, std::string& error);

private:
    std::function<std::string()> FClock;
    std::filesystem::path FFolder;
    rtl::Ref<dbgate::IDBMechanism> FDB;
    int64_t FCompanyId = 0;
};

// The agent record the manager hands to its online-account callback.
class TAgentInfo : public rtl::TInterfacedObject<IZedurAgentInfo> {
public:
    TAgentInfo(std::string code, std::string account)
        : FCode(std::move(code)), FAccount(std::move(account)) {}
    std::string ClassName() const override { return "TKjywrInfo"; }
    std::string KJYWRBM() override { return FCode; }
    std::string DZBSZH() override { return FAccount; }
    void SetDZBSZH(std::string_view account) override { FAccount = account; }

private:
    std::string FCode, FAccount;
};

class TDKDJManager : public rtl::TInterfacedObject<IDKDJManager> {
public:
    explicit TDKDJManager(TZedurStore& store) : FStore(store) {}
    std::string ClassName() const override { return "TDKDJManager"; }
    bool ExecuteDBUpgrade() override;
    bool Login(std::string_view taxNumber, std::string_view name) override;
    void SetOnlineAccountCallback(TOnlineAccountCallback callback) override {
        FOnlineAccount = callback;
    }
    // The account must begin with the agent's taxpayer number.
    bool VerifyAgent(IZedurAgentInfo& agent) override;
    bool CheckSDYF(std::string_view sdyf, std::string_view kind) override;
    void Refresh() override {}
    int32_t LoginCheck(svclib::IProgressView* progress) override;
    int64_t CurrentCompanyId() override { return FStore.CurrentCompanyId(); }
    std::string CurrentDJZCLX() override { return FStore.CurrentDJZCLX(); }
    void AfterStart(bool) override {}
    void AfterStartIdle() override {}
    void Unload() override { FStore.Close(); }
    std::string GetErrorMsg() override { return FError; }

private:
    // The company the tax authority gave that new number (USERPZB "XNSRSBH") takes it; its id,
    // else 0.
    int64_t Renumber(const std::string& taxNumber);
    // The callback over the company's stored account; a saved account is stored.
    void AskOnlineAccount(int64_t id);

    TZedurStore& FStore;
    std::string FError;
    TOnlineAccountCallback FOnlineAccount = nullptr;
    // The renumbered company whose online account is still to be asked for.
    int64_t FRenumbered = 0;
};

class TRDCJManager : public rtl::TInterfacedObject<IRDCJManager> {
public:
    std::string ClassName() const override { return "TRDCJManager"; }
    // The stand-in sends nothing: events ("code title") and data are only kept.
    void RecordEvent(std::string_view code, std::string_view title) override {
        FEvents.push_back(std::string(code) + " " + std::string(title));
    }
    void RecordData(std::string_view json) override { FData.emplace_back(json); }
    void RecordTiming(std::string_view name, std::string_view value, int kind) override;
    std::vector<std::string> Timings() override { return FTimings; }
    const std::vector<std::string>& Events() const { return FEvents; }
    const std::vector<std::string>& Data() const { return FData; }

private:
    std::vector<std::string> FTimings, FEvents, FData;
};

class THealthScanManager : public rtl::TInterfacedObject<IHealthScanManager> {
public:
    explicit THealthScanManager(TZedurStore& store) : FStore(store) {}
    std::string ClassName() const override { return "THealthScanManager"; }
    // Finds declarations that were submitted and failed (processing state 2 or 4).
    void Scan(int32_t mode) override;
    int32_t State() override { return FState; }
    // The stand-in has no notice window: it only notes the file it was given.
    void ShowUpgradeNotice(std::string_view file) override { FLastNotice = file; }

private:
    TZedurStore& FStore;
    std::string FLastNotice;
    int32_t FState = 0;
};

class TDudiSystemInfo : public rtl::TInterfacedObject<IDudiSystemInfo> {
public:
    explicit TDudiSystemInfo(TZedurStore& store) : FStore(store) {}
    std::string ClassName() const override { return "TDudiSystemInfo"; }
    bool IsLogInByMorvel() override { return Flag("IsLogInByMorvel"); }
    bool SFNSGLRJ() override { return Flag("SFNSGLRJ"); }
    bool SelfInitFunc() override { return Flag("SelfInitFunc"); }
    std::string DUDIPath() override;
    std::string HelpPath() override;
    std::string ReadUserConfig(std::string_view section, std::string_view key,
                               std::string_view defaultValue) override;
    void ResetMainDatabase(std::string_view value) override;

private:
    // [SysConfig] <key> of the layout's SysConfig.ini is "1".
    bool Flag(std::string_view key);

    TZedurStore& FStore;
};

// The layout's global state over the store: the user configuration is the layout's
// "UserConfig.ini" (kept 0600: earlier versions held passwords in it).
class TDudiGlobalVars : public rtl::TInterfacedObject<IDudiGlobalVars> {
public:
    explicit TDudiGlobalVars(TZedurStore& store) : FStore(store) {}
    std::string ClassName() const override { return "TDudiGlobalVars"; }
    rtl::Ref<dbgate::IDBMechanism> MainDB() override {
        return rtl::Ref<dbgate::IDBMechanism>(FStore.DB());
    }
    std::string Path() override { return FStore.Folder().string() + "/"; }
    std::string DUDIPath() override;
    std::string UserDataPath() override { return Path(); }
    std::string ReadUserConfigValue(std::string_view section, std::string_view key,
                                    std::string_view defaultValue) override;
    bool WriteUserConfigValue(std::string_view section, std::string_view key,
                              std::string_view value) override;
    bool DeleteUserConfigValue(std::string_view section, std::string_view key) override;
    bool SaveSBMM() override;
    bool SetConfigParam(int64_t kjywrid, std::string_view name, std::string_view value) override;
    std::string LastError() override { return FError; }
    int64_t MainViewHandle() override { return FMainViewHandle; }
    void SetMainViewHandle(int64_t handle) override { FMainViewHandle = handle; }

private:
    template <class F>
    bool ChangeUserConfig(F&& change);

    TZedurStore& FStore;
    std::string FError;
    int64_t FMainViewHandle = 0;
};

// Registers one instance of each service with `factory`; the store must outlive them.
void RegisterServices(svclib::IServiceFactory& factory, TZedurStore& store);

}  // namespace zedur
