#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "host/IPlatformPortal.h"

// The host's portal: its menus are the frame's navigation, its companies and tax clerk are kept
// for the run, its caption is the frame's. The company plug-in synchronises registrations with it.
namespace host {

// What the portal changes in the frame.
struct TPortalFrame {
    std::function<std::vector<std::string>()> MenuCodes;
    std::function<void(const std::string& code, bool visible)> SetMenuVisible;
    std::function<void(const std::string& caption)> SetCaption;
    std::function<void(const std::string& text)> Message;
    // Whether the installation runs in multi-company mode; none: single-company.
    std::function<bool()> MultiCompanyMode;
};

class THostPortal : public rtl::TInterfacedObject<IPlatformPortal> {
public:
    explicit THostPortal(TPortalFrame frame) : FFrame(std::move(frame)) {}

    std::vector<std::string> GetMenuFuncCodes() override;
    void SetMenusVisible(std::string_view commaCodes, bool visible) override;
    // No online assistant: the address is shown.
    bool ShowOnlineHelps(std::string_view address, std::string& reference) override;
    void AddParamValue(std::string& params, std::string_view name,
                       std::string_view value) override;

    std::string GetCurrentCompanyKey() override;
    std::string GetCurrentCompanyName() override;
    std::string GetCurrentCompanyId() override { return FCurrent; }
    void SelectCompany(int32_t id, int32_t flag) override;
    bool GetMultiCompanyMode() override {
        return FFrame.MultiCompanyMode && FFrame.MultiCompanyMode();
    }
    bool GetCompanyList(std::vector<std::string>& companies) override;
    // "QYDJXH": the current company's id; other names are unknown (false).
    bool GetCurrentVOParam(std::string_view name, std::string& value) override;
    std::string GetCompanyId(std::string_view taxNumber) override;
    int32_t GetBsyUser(TBsyUser& user) override;
    int32_t AddBsy(std::string_view mobile, int32_t flag, std::string& params, std::string& user,
                   std::string& message, int32_t flag2, std::string_view loginName,
                   std::string_view displayName) override;
    int32_t AddCompany(int32_t flag, std::string_view user, std::string_view taxNumber,
                       std::string_view name, std::string_view shortKey, std::string& message,
                       std::string& params) override;
    int32_t DeleteCompany(std::string_view companyId, int32_t flag, std::string_view user,
                          std::string& message) override;
    int32_t SwitchCompanyContext(std::string_view taxNumber) override;
    bool WriteCompanyData(std::string_view companyId, int32_t kind, std::string& text) override;
    int32_t SetNetDeclareAccount(std::string_view account, std::string_view taxNumber,
                                 std::string_view password, std::string& params,
                                 int32_t flag) override;
    void SetFrameCaption(std::string_view caption, int32_t flag) override;
    // No tax-number change tool: the answer says so.
    void ChangeTaxNumber(std::string_view oldTaxNumber, std::string_view newTaxNumber,
                         std::string& buffer) override;

    std::string ClassName() const override { return "THostPortal"; }

private:
    struct TCompany {
        std::string TaxNumber;
        std::string Name;
    };
    TPortalFrame FFrame;
    std::map<std::string, TCompany> FCompanies;  // by id
    std::map<std::string, std::map<int32_t, std::string>> FCompanyData;
    std::string FCurrent;
    int FNextId = 1;
    TBsyUser FBsy;
};

}  // namespace host
