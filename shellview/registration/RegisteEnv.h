#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "admincore/api/f_DKDJCompanyMgrIntf.h"
#include "framework/config/f_KjywrInfoIntf.h"
#include "rtl/Interface.h"

// Everything the registration wizard and its pages ask of the world outside the window: the
// configuration, the host, the company, operator and key managers, the dictionaries and the
// user's dialogs. TRegisteServices binds the real services; tests bind a recording fake.
namespace shellview::registration {

// The values of the tax information page as the dictionaries give them.
struct TTaxInfoValues {
    std::string RegionName;
    std::string AnnualWage;   // "0.00"
    std::string MonthlyWage;  // "0.00"
    std::string FundLimit;    // "0.00"
    std::string ValidFrom;    // as the dictionary gives it ("yyyymmdd" or a date text)
    std::string ValidTo;
};

// The portal's tax clerk of the current company (only the user is read).
struct TPortalClerk {
    std::string User, Name, Mobile, Kind, Extra;
};

struct IRegisteEnv {
    // --- configuration (section "SysConfig")
    virtual bool IsLogInByMorvel() = 0;
    virtual bool IsRegCheckSBMM() = 0;
    virtual bool SFQYZDBF() = 0;
    virtual int32_t ZCMS() = 0;
    virtual bool CheckZFGJJSX() = 0;
    virtual void WriteUserConfig(std::string_view section, std::string_view key,
                                 std::string_view value) = 0;

    // --- host
    virtual std::string RegionCode() = 0;
    virtual std::vector<std::string> HostCodeList() = 0;
    virtual std::string CurrentSystemCode() = 0;
    virtual std::string SubAppName(std::string_view code) = 0;
    virtual void ShowNetConfig() = 0;
    virtual void CloseSplash() = 0;
    // The client's images folder with a trailing "/".
    virtual std::string ImagesPath() = 0;
    virtual void CheckUpgrade() = 0;
    virtual void SetCryptType(std::string_view type) = 0;
    virtual std::string HostVersion() = 0;
    // Hands the automatic backup settings to the host; false when it refused them.
    virtual bool SetAutoDBSaveRestoreEx(std::string& params) = 0;
    // False when the host has no portal (nothing to add or update).
    virtual bool GetBsyUser(TPortalClerk& clerk) = 0;
    virtual int32_t UpdateBsyUser(const std::string& user, const std::string& mobile,
                                  const std::string& name, const std::string& address,
                                  const std::string& params) = 0;
    virtual int32_t AddBsyUser(const std::string& mobile, const std::string& name,
                               const std::string& address, const std::string& kjywrid,
                               std::string& user, const std::string& params) = 0;
    // The installation's backup folder, where the host puts the database's copies.
    virtual std::string BackupFolder() = 0;

    // --- company manager; failures leave their text in CompanyError
    virtual rtl::Ref<admincore::IDKDJRegisteInfo> NewRegisteInfo() = 0;
    virtual rtl::Ref<framework::IKjywrInfo> RegisteCompany(
        admincore::IDKDJRegisteInfo* request) = 0;
    virtual bool Login(framework::IKjywrInfo* company) = 0;
    virtual std::string CompanyError() = 0;
    // The current withholding agent copies `company`.
    virtual void MakeCurrent(framework::IKjywrInfo* company) = 0;
    virtual rtl::Ref<framework::IKjywrInfo> NewKjywrInfo() = 0;
    virtual int32_t CurrentKJYWRID() = 0;
    // The shared parameter list of the service factory.
    virtual bool HasSharedParam(std::string_view name) = 0;
    virtual void SetSharedParam(std::string_view name, std::string_view value) = 0;

    // --- USB key; failures leave their text in KeyError
    virtual int32_t SecurityCheckWhenRegiste(framework::IKjywrInfo* agent,
                                             std::string_view pin) = 0;
    virtual int32_t SaveKeyPassWord() = 0;
    virtual std::string KeyError() = 0;

    // --- operator manager (never empty)
    virtual rtl::Ref<admincore::ICZYManager> Operators() = 0;

    // --- dictionaries and common functions
    virtual TTaxInfoValues TaxInfo() = 0;
    virtual bool IsDigitsAndLetters(std::string_view text) = 0;
    virtual bool CheckMobile(std::string_view text) = 0;

    // --- dialogs
    virtual void ShowMessage(std::string_view text) = 0;
    // True for yes.
    virtual bool Confirm(std::string_view text) = 0;
    // Empty when cancelled.
    virtual std::string SelectFolder(std::string_view caption, std::string_view initial) = 0;
    virtual void ClearClipboard() = 0;
    virtual void Enter(std::string_view name) = 0;
    virtual void Leave(std::string_view name) = 0;
    virtual void LogError(std::string_view text) = 0;

    virtual ~IRegisteEnv() = default;
};

// Enter and leave traces around one operation.
class TEnvTrace {
public:
    TEnvTrace(IRegisteEnv& env, std::string name) : FEnv(env), FName(std::move(name)) {
        FEnv.Enter(FName);
    }
    ~TEnvTrace() { FEnv.Leave(FName); }
    TEnvTrace(const TEnvTrace&) = delete;
    TEnvTrace& operator=(const TEnvTrace&) = delete;

private:
    IRegisteEnv& FEnv;
    std::string FName;
};

}  // namespace shellview::registration
