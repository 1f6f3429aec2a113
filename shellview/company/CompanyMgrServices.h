/*
 * Binds the ICompanyMgrEnv interface to the running host, so that the view and its rules depend on
 * the interface and not on the managers behind it. The class has no fields; its methods fetch the
 * host object they need on each call.
 */
#pragma once

#include "shellview/company/CompanyMgrRules.h"

// The company manager view's world inside the host: the company and operator managers, the
// configuration, the platform manager, hostlib and the add-company dialogs.
namespace shellview::company {

class TCompanyMgrServices : public ICompanyMgrEnv {
public:
    rtl::Ref<framework::IKjywrInfos> ValidCompanies() override;
    rtl::Ref<framework::IKjywrInfos> NewList() override;
    bool UnRegisteCompany(framework::IKjywrInfo* company) override;
    // Gives back the company manager's own result code unchanged.
    int32_t SaveCompany(framework::IKjywrInfo* company, std::string_view values) override;
    void ClearCompanyError() override;
    rtl::Ref<framework::IKjywrInfo> CurrentCompany() override;
    rtl::Ref<admincore::ICZYManager> Operators() override;
    void SetParamValue(std::string& params, std::string_view name, std::string_view value) override;
    bool IsCompanyCountCtrl() override;
    int32_t MaxCompanyCount() override;
    std::string EditionCode() override;
    // Reaches two apps; one that is missing does not keep the other from being told.
    void PostSwitchTaxpayer() override;
    bool AddCompany() override;
    void CloseSplash() override;
    // Does not throw standard exceptions: a failed lookup gives a default state.
    TCompanyDeclareState DeclareState(framework::IKjywrInfo& company) override;
    void ShowMessage(std::string_view text) override;
    bool Confirm(std::string_view text) override;
    void Enter(std::string_view name) override;
    void Leave(std::string_view name) override;
    void Log(std::string_view text) override;
    void LogError(std::string_view text) override;
};

}  // namespace shellview::company
