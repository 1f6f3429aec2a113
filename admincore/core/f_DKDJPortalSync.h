#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "admincore/api/f_DKDJPelmarReactIntf.h"
#include "framework/f_CommonIntf.h"
#include "host/IPlatformPortal.h"

// Keeps the host portal in step with the company manager: the portal's own company records, its
// tax officer, the company data it shows and the frame caption.
namespace admincore {

// What the synchronisation reads besides the portal; the defaults are the platform manager, the
// global variables and the common functions.
struct TPortalSyncEnv {
    std::function<std::string()> RegionCode;
    std::function<std::string()> EditionCode;
    // The client runs as the tax-management software, or logs in through the portal's login.
    std::function<bool()> TaxManagementSoftware;
    std::function<bool()> LogInByMorvel;
    // The current withholding agent's SFSS and the current withholding month (KJYF).
    std::function<bool()> AgentSFSS;
    std::function<std::string()> WithholdingMonth;
    // Parameter strings "NAME=value;" as the common functions keep them.
    std::function<std::string(std::string_view params, std::string_view name)> ParamValue;
    std::function<void(std::string& params, std::string_view name, std::string_view value)>
        SetParam;
    std::function<void(std::string_view text)> ShowMessage;
};

// The host's change tool could not change the taxpayer number (old, new, old number).
inline constexpr const char* TaxNumberChangeRefusedText =
    "尊敬的纳税人：\r\n        系统检测到您的纳税人识别号由%s变更为%s，本软件不能在此更换纳税人"
    "识别号：企业信息和业务数据仍保存在原纳税人识别号%s下，软件不会关闭。\r\n"
    "请联系软件服务商办理纳税人识别号的更换；更换完成前，请勿以新纳税人识别号重新登记本企业。";

// Portal status of a company: the list could not be read, not listed, listed with the same tax
// number, listed with a tax number that differs.
enum TPortalStatus : int32_t { psUnknown = -1, psAbsent = 0, psSame = 1, psDiffers = 2 };

class TPelmarReact : public rtl::TInterfacedObject<IDKDJPelmarReact> {
public:
    TPelmarReact(rtl::Ref<host::IPlatformPortal> portal, TPortalSyncEnv env);
    std::string ClassName() const override { return "TPelmarReact"; }

    rtl::Ref<framework::IErrorInfo> GetErrorInfo() override { return FErrorInfo; }
    bool BaseInfoPerfection(framework::IKjywrInfo* company) override;
    bool UpdateCompanyInfo(framework::IKjywrInfo* company) override;
    void ChangeKJYWRBM(framework::IKjywrInfo* company, framework::IKjywrInfo* changed) override;
    bool DeletePelmarCompany(framework::IKjywrInfo* company) override;
    void RefreshFrameCompanyInfo(framework::IKjywrInfo* company) override;
    std::string GetCurrentCompanyName() override { return FPortal->GetCurrentCompanyName(); }
    bool GetMultiCompanyMode() override { return FPortal->GetMultiCompanyMode(); }
    int32_t SwitchCompanyContext(std::string_view kjywrbm) override {
        return FPortal->SwitchCompanyContext(kjywrbm);
    }
    std::string GetPortalCompanyId(std::string_view kjywrbm) override {
        return FPortal->GetCompanyId(kjywrbm);
    }
    void SelectPortalCompany(int32_t id, int32_t flag) override {
        FPortal->SelectCompany(id, flag);
    }

    // The company's status in the portal and the portal's tax number of it.
    TPortalStatus CompanyExistStatusInPelmar(framework::IKjywrInfo* company,
                                             std::string& portalTaxNumber);
    // The two records written into the portal after an update, as JSON text.
    std::string RecordJCXX(framework::IKjywrInfo* company);
    std::string RecordDSXX(framework::IKjywrInfo* company);

private:
    bool ProcessCaseSensitive(framework::IKjywrInfo* company, const std::string& portalTaxNumber);
    bool RegistePelmar(framework::IKjywrInfo* company);
    bool DoRegisteMutilVersion(framework::IKjywrInfo* company, std::string& params);
    bool DoRegisteSingleVersion(framework::IKjywrInfo* company, std::string& params);
    bool CheckBSYExist(std::string& user, std::string& message);
    bool DoRegistePelmar(framework::IKjywrInfo* company, const std::string& user,
                         std::string& params, std::string& message);
    bool RewritetoPelmar(framework::IKjywrInfo* company);
    bool RewriteJCXX(framework::IKjywrInfo* company);
    bool RewriteDSXX(framework::IKjywrInfo* company);
    // Writes the record of `kind` for the portal's current company.
    bool Rewrite(int32_t kind, const std::function<std::string()>& record,
                 std::string_view operation);
    // Code 1 with the text.
    void Fail(std::string_view text);

    rtl::Ref<host::IPlatformPortal> FPortal;
    TPortalSyncEnv FEnv;
    rtl::Ref<framework::IErrorInfo> FErrorInfo;
};

// The synchronisation over `portal`; empty without one.
rtl::Ref<IDKDJPelmarReact> NewPortalSync(rtl::Ref<host::IPlatformPortal> portal,
                                         TPortalSyncEnv env);
// The synchronisation over the portal of the host's platform manager; empty when the host has
// no portal.
rtl::Ref<IDKDJPelmarReact> NewHostPortalSync();

}  // namespace admincore
