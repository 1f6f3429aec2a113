/*
 * Declares the implementation of IRegisteEnv that runs on the live host. Routes and dialogs take
 * the interface by reference and never name this class, so their rules can also run on another
 * implementation. CompanyManager is declared apart from the class for code that needs the manager
 * itself.
 */
#pragma once

#include "shellview/registration/RegisteEnv.h"

// The registration wizard's world inside the host: the global services, the company, operator
// and key managers, the dictionaries, the platform manager and hostlib.
namespace shellview::registration {

// The company manager service; raises when it cannot be had.
rtl::Ref<admincore::IDKDJCompanyManager> CompanyManager();

// Has no fields, so one object can serve several routes and dialogs. They keep only a reference to
// it, so it must outlive them.
class TRegisteServices : public IRegisteEnv {
public:
    bool IsLogInByMorvel() override;
    bool IsRegCheckSBMM() override;
    bool SFQYZDBF() override;
    int32_t ZCMS() override;
    bool CheckZFGJJSX() override;
    void WriteUserConfig(std::string_view section, std::string_view key,
                         std::string_view value) override;
    std::string RegionCode() override;
    std::vector<std::string> HostCodeList() override;
    std::string CurrentSystemCode() override;
    std::string SubAppName(std::string_view code) override;
    void ShowNetConfig() override;
    void CloseSplash() override;
    std::string ImagesPath() override;
    void CheckUpgrade() override;
    void SetCryptType(std::string_view type) override;
    std::string HostVersion() override;
    bool SetAutoDBSaveRestoreEx(std::string& params) override;
    // False without a portal. True doesn't promise a clerk: on an error of the portal the argument
    // is left unchanged.
    bool GetBsyUser(TPortalClerk& clerk) override;
    int32_t UpdateBsyUser(const std::string& user, const std::string& mobile,
                          const std::string& name, const std::string& address,
                          const std::string& params) override;
    // The user string is handed on to the portal; address and kjywrid are not used.
    int32_t AddBsyUser(const std::string& mobile, const std::string& name,
                       const std::string& address, const std::string& kjywrid, std::string& user,
                       const std::string& params) override;
    std::string BackupFolder() override;
    rtl::Ref<admincore::IDKDJRegisteInfo> NewRegisteInfo() override;
    rtl::Ref<framework::IKjywrInfo> RegisteCompany(admincore::IDKDJRegisteInfo* request) override;
    bool Login(framework::IKjywrInfo* company) override;
    // The manager's last error text, meant to be read right after RegisteCompany or Login has
    // failed.
    std::string CompanyError() override;
    void MakeCurrent(framework::IKjywrInfo* company) override;
    rtl::Ref<framework::IKjywrInfo> NewKjywrInfo() override;
    int32_t CurrentKJYWRID() override;
    bool HasSharedParam(std::string_view name) override;
    void SetSharedParam(std::string_view name, std::string_view value) override;
    // 0 means passed; for any other value KeyError has the text. Raises without a key manager.
    int32_t SecurityCheckWhenRegiste(framework::IKjywrInfo* agent, std::string_view pin) override;
    int32_t SaveKeyPassWord() override;
    std::string KeyError() override;
    rtl::Ref<admincore::ICZYManager> Operators() override;
    TTaxInfoValues TaxInfo() override;
    bool IsDigitsAndLetters(std::string_view text) override;
    bool CheckMobile(std::string_view text) override;
    void ShowMessage(std::string_view text) override;
    bool Confirm(std::string_view text) override;
    std::string SelectFolder(std::string_view caption, std::string_view initial) override;
    void ClearClipboard() override;
    void Enter(std::string_view name) override;
    void Leave(std::string_view name) override;
    void LogError(std::string_view text) override;
};

}  // namespace shellview::registration
