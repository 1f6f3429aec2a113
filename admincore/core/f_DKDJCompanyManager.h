#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "admincore/api/f_DKDJCompanyMgrIntf.h"
#include "admincore/core/f_DKDJManageHelper.h"
#include "admincore/core/f_DKDJPelmarReact.h"
#include "admincore/core/f_DKDJPreLogin.h"
#include "framework/BusinessObject.h"
#include "framework/config/f_KjywrInfoIntf.h"
#include "framework/f_CommonIntf.h"
#include "rtl/Interface.h"
#include "svclib/IProgressView.h"

// The company manager: one per process, registered under IDKDJCompanyManager by this plug-in.
// Its operations are spread over units: the lists, view slots, registration request and business
// start (f_DKDJCompanyManager.cpp), the login flow (f_DKDJCompanyLogin.cpp), registration, update,
// saving and removal (f_DKDJCompanyRegiste.cpp) and the database upgrade
// (f_DKDJCompanyUpgrade.cpp).
namespace admincore {

// One request to register or find a company.
class TDKDJRegisteInfo : public rtl::TInterfacedObject<IDKDJRegisteInfo> {
public:
    std::string ClassName() const override { return "TDKDJRegisteInfo"; }
    std::string GetKJYWRBM() override { return FKJYWRBM; }
    std::string GetKJYWRMC() override { return FKJYWRMC; }
    std::string GetPassWord() override { return FPassWord; }
    uint8_t GetSBMS() override { return FSBMS; }
    uint8_t GetRegisteType() override { return FRegisteType; }
    std::string GetLoginParam() override { return FLoginParam; }
    void SetKJYWRBM(std::string_view value) override { FKJYWRBM = value; }
    void SetKJYWRMC(std::string_view value) override { FKJYWRMC = value; }
    void SetPassWord(std::string_view value) override { FPassWord = value; }
    void SetSBMS(uint8_t value) override { FSBMS = value; }
    void SetRegisteType(uint8_t value) override { FRegisteType = value; }
    void SetLoginParam(std::string_view value) override { FLoginParam = value; }
    void Clear() override;
    bool Verify(std::string& message) override;

private:
    std::string FKJYWRBM;
    std::string FKJYWRMC;
    std::string FPassWord;
    uint8_t FSBMS = 1;
    uint8_t FRegisteType = 0;
    std::string FLoginParam;
};

class TDKDJCompanyManager : public framework::TBusinessObjectImpl<IDKDJCompanyManager> {
public:
    TDKDJCompanyManager();
    ~TDKDJCompanyManager() override;

    rtl::Ref<framework::IErrorInfo> GetErrorInfo() override { return FErrorInfo; }
    rtl::Ref<IDKDJMutilSelector> GetMutilSelector() override { return FMutilSelector; }
    rtl::Ref<IDKDJCompanyPicker> GetCompanyPicker() override { return FCompanyPicker; }
    rtl::Ref<IDKDJBranchSetter> GetBranchSetter() override { return FBranchSetter; }
    rtl::Ref<IDKDJRegisteView> GetRegisteView() override { return FRegisteView; }
    rtl::Ref<IDKDJLoginView> GetLoginView() override { return FLoginView; }
    rtl::Ref<IDKDJBranchSelector> GetBranchSelector() override { return FBranchSelector; }
    rtl::Ref<IDKDJOperatorCollector> GetOperatorCollector() override { return FOperatorCollector; }
    rtl::Ref<framework::IKjywrInfos> GetAllCompanies() override;
    rtl::Ref<framework::IKjywrInfos> GetValidCompanies() override;
    TOnLogined GetOnLogined() override { return FOnLogined; }
    void SetMutilSelector(rtl::Ref<IDKDJMutilSelector> view) override;
    void SetCompanyPicker(rtl::Ref<IDKDJCompanyPicker> view) override;
    void SetBranchSetter(rtl::Ref<IDKDJBranchSetter> view) override;
    void SetRegisteView(rtl::Ref<IDKDJRegisteView> view) override;
    void SetLoginView(rtl::Ref<IDKDJLoginView> view) override;
    void SetBranchSelector(rtl::Ref<IDKDJBranchSelector> view) override;
    void SetOperatorCollector(rtl::Ref<IDKDJOperatorCollector> view) override;
    void SetOnLogined(TOnLogined callback) override { FOnLogined = std::move(callback); }
    bool SystemLogin(svclib::IProgressView* view) override;
    void RegisteCompany(IDKDJRegisteInfo* request, svclib::IProgressView* view,
                        rtl::Ref<framework::IKjywrInfo>& company) override;
    bool Login(framework::IKjywrInfo* company, svclib::IProgressView* view) override;
    bool UnRegisteCompany(framework::IKjywrInfo* company) override;
    int32_t UpdateCompanyInfo(framework::IKjywrInfo* company, std::string_view params,
                              svclib::IProgressView* view) override;
    void RefreshCustomedFrameInfo(framework::IKjywrInfo* company) override;
    rtl::Ref<IDKDJRegisteInfo> NewRegisteInfo() override;
    int32_t SaveCompany(framework::IKjywrInfo* company, std::string_view values) override;
    bool ExecuteDBUpgrade() override;
    rtl::Ref<IDKDJWelcomeView> GetWelcomeView() override { return FWelcomeView; }
    void SetWelcomeView(rtl::Ref<IDKDJWelcomeView> view) override {
        FWelcomeView = std::move(view);
    }
    bool DownLoadCompany(std::string_view nsrsbh, rtl::Ref<framework::IKjywrInfos>& companies,
                         svclib::IProgressView* view) override;

    ULV_PROPERTIES(TDKDJCompanyManager, framework::TBusinessObjectImpl<IDKDJCompanyManager>) {}

    // --- inside the plug-in
    // The record store, the downloads; tests may put their own in place.
    rtl::Ref<IDKDJManageHelper> ManageHelper() const { return FManageHelper; }
    void SetManageHelper(rtl::Ref<IDKDJManageHelper> helper) { FManageHelper = std::move(helper); }
    rtl::Ref<IDKDJCompanyDownLoader> CompanyDownLoader() const { return FCompanyDownLoader; }
    void SetCompanyDownLoader(rtl::Ref<IDKDJCompanyDownLoader> loader) {
        FCompanyDownLoader = std::move(loader);
    }
    rtl::Ref<IDKDJHdxxDownLoader> HdxxDownLoader() const { return FHdxxDownLoader; }
    void SetHdxxDownLoader(rtl::Ref<IDKDJHdxxDownLoader> loader) {
        FHdxxDownLoader = std::move(loader);
    }
    // The host portal's side of the companies; tests may put their own in place.
    rtl::Ref<IDKDJPelmarReact> PelmarReact() const { return FPelmarReact; }
    void SetPelmarReact(rtl::Ref<IDKDJPelmarReact> portal) { FPelmarReact = std::move(portal); }
    // The company of the last successful Login.
    rtl::Ref<framework::IKjywrInfo> LoginedCompany() const { return FLoginedCompany; }
    // The file shared with sibling programs, naming each logged-in company's registration
    // number per client folder: <installation>/Common/ZEDURCompany.ini.
    std::string CommonCompanyFile();

    // The business start after a login: the person manager, the code dictionaries and the three
    // business modules. False with the reason in the error info.
    bool InitDUDIBusinessInfo(svclib::IProgressView* view);
    // The stored version of this client's database; "0" when it cannot be read.
    std::string GetDUDIVersion();
    // Decrypts the upgrade file, hands it to the upgrade service and records `version`.
    bool DoExecuteDBUpgrade(const std::string& fileName, const std::string& version);

private:
    void InitDUDIBaseInfo(std::string_view params);
    // Sets one view slot and logs it as set or replaced.
    template <class I>
    void SetSlot(rtl::Ref<I>& slot, rtl::Ref<I> view, std::string_view name,
                 std::string_view window);
    // Writes the stored companies to the log once per manager.
    void LogCompanyTable();

    // --- the login flow (f_DKDJCompanyLogin.cpp)
    void InitPreLoginInfo();
    bool DoLogin(framework::IKjywrInfo* company, svclib::IProgressView* view);
    // 0 passed, -1 failed, 1 the key check failed after the identity check passed.
    int32_t SecurityCheck(framework::IKjywrInfo* company, svclib::IProgressView* view);
    // 0 done or not needed, -1 failed.
    int32_t UpdateDJXH(framework::IKjywrInfo* company, svclib::IProgressView* view);
    bool UpdateDXXHBZToDB(int32_t kjywrid, const std::string& djxh);
    bool IsMutilSubAppExist();

    // --- registration, update and removal (f_DKDJCompanyRegiste.cpp)
    bool DoDownloadCompany(IDKDJRegisteInfo* request, rtl::Ref<framework::IKjywrInfos>& list);
    void DoRegisteCompany(IDKDJRegisteInfo* request, framework::IKjywrInfos* downloaded,
                          svclib::IProgressView& view, rtl::Ref<framework::IKjywrInfo>& company);
    int32_t MaxValidKJYWRID();
    bool DeclarePasswordCheck(IDKDJRegisteInfo* request, framework::IKjywrInfo* company,
                              svclib::IProgressView& view);
    int32_t DoUpdateCompanyInfo(framework::IKjywrInfo* company, std::string_view params,
                                svclib::IProgressView& view);
    bool IsCompanyHasHDXX();
    bool WriteQYXXToCommonFile(framework::IKjywrInfo* company);

    rtl::Ref<framework::IErrorInfo> FErrorInfo;
    rtl::Ref<framework::IKjywrInfos> FCompanies;
    rtl::Ref<IDKDJPreLogin> FPreLogin;
    rtl::Ref<IDKDJCompanyDownLoader> FCompanyDownLoader;
    rtl::Ref<IDKDJCompanyPicker> FCompanyPicker;
    rtl::Ref<IDKDJMutilSelector> FMutilSelector;
    rtl::Ref<IDKDJRegisteView> FRegisteView;
    rtl::Ref<IDKDJBranchSetter> FBranchSetter;
    rtl::Ref<IDKDJLoginView> FLoginView;
    rtl::Ref<IDKDJBranchSelector> FBranchSelector;
    rtl::Ref<IDKDJOperatorCollector> FOperatorCollector;
    rtl::Ref<IDKDJManageHelper> FManageHelper;
    rtl::Ref<IDKDJHdxxDownLoader> FHdxxDownLoader;
    bool FCompanyTableLogged = false;
    bool FFirstLoginPending = true;
    TOnLogined FOnLogined;
    rtl::Ref<framework::IKjywrInfo> FLoginedCompany;
    rtl::Ref<IDKDJWelcomeView> FWelcomeView;
    rtl::Ref<IDKDJPelmarReact> FPelmarReact = NewPelmarReact();
};

}  // namespace admincore
