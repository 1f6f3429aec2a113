#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/BusinessObject.h"
#include "framework/config/f_KjywrInfoIntf.h"
#include "framework/f_CommonIntf.h"
#include "rtl/DateTime.h"
#include "rtl/Interface.h"
#include "svclib/IProgressView.h"

// The company manager as every plug-in sees it: registers, finds, enters and maintains the
// withholding agents (companies). The entry views plug their windows into its view slots; the
// manager decides which is shown when. Other plug-ins call the operations by position, so the
// order is binding. Progress views may be empty: a silent one is used.
namespace admincore {

// The ticket by which the host asks for a switch to another company (a GUID text agreed with
// the host); the switch names the company in "SwitchKjywrbm" or "NSRSBH" of its start text.
inline constexpr const char* CompanySwitchTicket = "{3B1E5C2A-8D47-4F06-9A1B-6C2E0D9F7A53}";

// One request to register or find a company.
struct IDKDJRegisteInfo : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{8234B78E-2DE0-4DC2-8BAA-EFC35426EA10}")
    virtual std::string GetKJYWRBM() = 0;
    virtual std::string GetKJYWRMC() = 0;
    virtual std::string GetPassWord() = 0;
    // 1 network declaration, 0 otherwise.
    virtual uint8_t GetSBMS() = 0;
    // 0 by taxpayer number, 1 by start parameter (portal ticket), 2 by online tax account,
    // 3 by taxpayer number and declaration password.
    virtual uint8_t GetRegisteType() = 0;
    // Kind 1: the ticket; kind 2: the online tax account's user name; kind 0 in the Shanghai
    // registration: the electronic filing account.
    virtual std::string GetLoginParam() = 0;
    virtual void SetKJYWRBM(std::string_view value) = 0;
    virtual void SetKJYWRMC(std::string_view value) = 0;
    virtual void SetPassWord(std::string_view value) = 0;
    virtual void SetSBMS(uint8_t value) = 0;
    virtual void SetRegisteType(uint8_t value) = 0;
    virtual void SetLoginParam(std::string_view value) = 0;
    // Texts empty, SBMS 1, RegisteType 0.
    virtual void Clear() = 0;
    // The rule of the kind; false with the reason in `message`.
    virtual bool Verify(std::string& message) = 0;

protected:
    ~IDKDJRegisteInfo() = default;
};

// The view slots: windows of the entry views. Lists are the manager's; a view only reads them.
struct IDKDJLoginView : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{740EA8B5-7D06-4DD9-A277-9CA12A50E9D8}")
    // True when the user completed the login window; false: the user cancelled.
    virtual bool ShowLongin(std::string& text) = 0;

protected:
    ~IDKDJLoginView() = default;
};

struct IDKDJRegisteView : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{D15BA7AE-F8BC-4171-8B8C-E7D157237229}")
    // 0 when a company was registered and entered, with it in `company`.
    virtual int32_t ShowRegiste(IDKDJRegisteInfo* request,
                                rtl::Ref<framework::IKjywrInfo>& company) = 0;

protected:
    ~IDKDJRegisteView() = default;
};

struct IDKDJMutilSelector : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{337DBC1C-4435-4BD6-8BE4-28BE56F9E420}")
    // The chosen company; empty when the user chose none.
    virtual void Select(framework::IKjywrInfos* companies,
                        rtl::Ref<framework::IKjywrInfo>& company) = 0;

protected:
    ~IDKDJMutilSelector() = default;
};

struct IDKDJCompanyPicker : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{90DE4A44-9B0E-4506-8FE7-4B7BBD7402AC}")
    // One of several companies found for one registration; empty when cancelled.
    virtual void Pick(framework::IKjywrInfos* companies,
                      rtl::Ref<framework::IKjywrInfo>& company) = 0;

protected:
    ~IDKDJCompanyPicker() = default;
};

struct IDKDJBranchSelector : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{962F97C8-0D78-491F-8BA3-0941005D523D}")
    virtual void Select(framework::IKjywrInfos* branches,
                        rtl::Ref<framework::IKjywrInfo>& branch) = 0;

protected:
    ~IDKDJBranchSelector() = default;
};

struct IDKDJWelcomeView : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{D5AA8A9A-8854-4320-B331-D92BC0017E39}")
    virtual void ShowWelcome() = 0;

protected:
    ~IDKDJWelcomeView() = default;
};

// Kept for the entry views; the manager never calls them.
struct IDKDJBranchSetter : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{3CB9CDB9-95FA-4A81-97FB-F9E76D7AAA35}")
    virtual void BranchSet() = 0;

protected:
    ~IDKDJBranchSetter() = default;
};

struct IDKDJOperatorCollector : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{AD8ABB5C-1F0F-42E3-A96E-9A233237FA94}")
    virtual void Collect() = 0;

protected:
    ~IDKDJOperatorCollector() = default;
};

// Called after a successful login with a text the manager empties first; the result is ignored.
using TOnLogined = std::function<int32_t(std::string& text)>;

struct IDKDJCompanyManager : framework::IBusinessObject {
    ULV_INTERFACE(framework::IBusinessObject, "{D68E0B5B-4805-4120-9E24-DFAF1E6903EA}")
    virtual rtl::Ref<framework::IErrorInfo> GetErrorInfo() = 0;
    virtual rtl::Ref<IDKDJMutilSelector> GetMutilSelector() = 0;
    virtual rtl::Ref<IDKDJCompanyPicker> GetCompanyPicker() = 0;
    virtual rtl::Ref<IDKDJBranchSetter> GetBranchSetter() = 0;
    virtual rtl::Ref<IDKDJRegisteView> GetRegisteView() = 0;
    virtual rtl::Ref<IDKDJLoginView> GetLoginView() = 0;
    virtual rtl::Ref<IDKDJBranchSelector> GetBranchSelector() = 0;
    virtual rtl::Ref<IDKDJOperatorCollector> GetOperatorCollector() = 0;
    // The manager's own list of every stored company, valid or not (the same instance on every
    // call; callers must not clear it). Empty on failure.
    virtual rtl::Ref<framework::IKjywrInfos> GetAllCompanies() = 0;
    // A new list of the valid companies (YXBZ), in the order of GetAllCompanies. Empty on failure.
    virtual rtl::Ref<framework::IKjywrInfos> GetValidCompanies() = 0;
    virtual TOnLogined GetOnLogined() = 0;
    virtual void SetMutilSelector(rtl::Ref<IDKDJMutilSelector> view) = 0;
    virtual void SetCompanyPicker(rtl::Ref<IDKDJCompanyPicker> view) = 0;
    virtual void SetBranchSetter(rtl::Ref<IDKDJBranchSetter> view) = 0;
    virtual void SetRegisteView(rtl::Ref<IDKDJRegisteView> view) = 0;
    virtual void SetLoginView(rtl::Ref<IDKDJLoginView> view) = 0;
    virtual void SetBranchSelector(rtl::Ref<IDKDJBranchSelector> view) = 0;
    virtual void SetOperatorCollector(rtl::Ref<IDKDJOperatorCollector> view) = 0;
    virtual void SetOnLogined(TOnLogined callback) = 0;
    // The whole login or registration flow; true when a company is logged in.
    virtual bool SystemLogin(svclib::IProgressView* view) = 0;
    virtual void RegisteCompany(IDKDJRegisteInfo* request, svclib::IProgressView* view,
                                rtl::Ref<framework::IKjywrInfo>& company) = 0;
    // Checks, updates and enters `company`, which must be one of GetValidCompanies.
    virtual bool Login(framework::IKjywrInfo* company, svclib::IProgressView* view) = 0;
    virtual bool UnRegisteCompany(framework::IKjywrInfo* company) = 0;
    virtual int32_t UpdateCompanyInfo(framework::IKjywrInfo* company, std::string_view params,
                                      svclib::IProgressView* view) = 0;
    virtual void RefreshCustomedFrameInfo(framework::IKjywrInfo* company) = 0;
    virtual rtl::Ref<IDKDJRegisteInfo> NewRegisteInfo() = 0;
    // "NAME=value;..." of the fields the settings views edit; 0 or -1.
    virtual int32_t SaveCompany(framework::IKjywrInfo* company, std::string_view values) = 0;
    // Brings the database up to this client's structure; false with the reason in the error info.
    virtual bool ExecuteDBUpgrade() = 0;
    virtual rtl::Ref<IDKDJWelcomeView> GetWelcomeView() = 0;
    virtual void SetWelcomeView(rtl::Ref<IDKDJWelcomeView> view) = 0;
    virtual bool DownLoadCompany(std::string_view nsrsbh,
                                 rtl::Ref<framework::IKjywrInfos>& companies,
                                 svclib::IProgressView* view) = 0;

protected:
    ~IDKDJCompanyManager() = default;
};

// The company download (made by the manager; its requests belong to a later round).
struct IDKDJCompanyDownLoader : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{C6F4889D-6C5F-431B-AA25-002FB373CC2E}")
    virtual rtl::Ref<framework::IErrorInfo> GetErrorInfo() = 0;
    // 0 at least one company in `companies`, 1 none, 2 no reply, -1 failure.
    virtual int32_t DoDownLoad(IDKDJRegisteInfo* request,
                               rtl::Ref<framework::IKjywrInfos>& companies,
                               svclib::IProgressView* view) = 0;
    // The access token of the first ticket download of this process for the company of
    // `kjywrbm`; empty when none was made for it. Kept per company, never replaced.
    virtual std::string GetTicketToken(std::string_view kjywrbm) = 0;

protected:
    ~IDKDJCompanyDownLoader() = default;
};

// The assessed-configuration download (made by the manager; a later round fills it).
struct IDKDJHdxxDownLoader : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{7D6BF342-1429-4E30-B1DC-CE1256629EC0}")
    virtual rtl::Ref<framework::IErrorInfo> GetErrorInfo() = 0;
    virtual int32_t DoDownLoad(framework::IKjywrInfo* company, svclib::IProgressView* view) = 0;
    virtual int32_t DoImportMedia(framework::IKjywrInfo* company, std::string_view fileName,
                                  svclib::IProgressView* view) = 0;

protected:
    ~IDKDJHdxxDownLoader() = default;
};

// What a verification is asked with: a login account and password, or a QR code.
enum class TIdenType : uint8_t { itStatic = 0, itQRCode = 1 };

struct IIdentityParam : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{5C0F6E2A-8D3B-4E71-9A64-2B7E1D09C3F5}")
    // The login account, or the QR code's unique identifier.
    virtual std::string GetLoginID() = 0;
    virtual std::string GetPassword() = 0;
    virtual TIdenType GetIdenType() = 0;
    // The decoded content of the QR code.
    virtual std::string GetQRContent() = 0;
    virtual void SetLoginID(std::string_view value) = 0;
    virtual void SetPassword(std::string_view value) = 0;
    virtual void SetQRContent(std::string_view value) = 0;
    // 0, or -1 with the reason in `reason`.
    virtual int32_t Verify(std::string& reason) = 0;

protected:
    ~IIdentityParam() = default;
};

// The natural person's identity verification against the tax authority: by login account and
// password, or by a QR code scanned with the tax authority's app. The order is binding.
struct IIdentityManager : framework::IBusinessObject {
    ULV_INTERFACE(framework::IBusinessObject, "{130938BC-8308-4043-84CE-E8C94D1CC504}")
    virtual rtl::Ref<framework::IErrorInfo> GetErrorInfo() = 0;
    virtual bool GetVerified() = 0;
    virtual int32_t GetVerifiedValue() = 0;
    // Empty when not verified.
    virtual std::string GetZrrdah() = 0;
    // The registration numbers of the verified person's companies; empty when not verified.
    virtual std::vector<std::string> GetCompanyList() = 0;
    virtual rtl::Ref<IIdentityParam> NewStaticIdentity() = 0;
    virtual rtl::Ref<IIdentityParam> NewQRCodeIdentity() = 0;
    // 0 when the account and password were accepted.
    virtual int32_t StaticIdentify(IIdentityParam* param, svclib::IProgressView* view) = 0;
    // 0 when the verified person may enter `company`.
    virtual int32_t CompanyAuthVerify(framework::IKjywrInfo* company) = 0;
    // A new QR code into `param` (made when empty); false with the reason in the error info.
    virtual bool AcquireQRCode(rtl::Ref<IIdentityParam>& param, svclib::IProgressView* view) = 0;
    // 0 confirmed, 1 waiting for the scan, 2 expired, 3 cancelled, -1 failure.
    virtual int32_t QueryQRCode(IIdentityParam* param, svclib::IProgressView* view) = 0;
    // 0 no rule, 1 QR-code login on, 2 off. Not 0: the login window is shown.
    virtual int32_t GetLoginState() = 0;
    // 0 conventional, 1 by account and password, 2 by QR code.
    virtual uint8_t GetLoginType() = 0;
    virtual void SetLoginType(uint8_t value) = 0;
    virtual std::string GetXM() = 0;
    // Forgets the verified person and the login type (logout, or a switch to another company).
    virtual void ClearIdentity() = 0;
    // The modules of the current QR code, row by row, 1 for dark; `width` modules a side (0 and
    // nothing when there is no code).
    virtual std::vector<uint8_t> GetQRCodeImage(int32_t& width) = 0;

protected:
    ~IIdentityManager() = default;
};

// The operator (tax clerk) of the client: the one row of CZYXXB, its local login password and
// the checks of its data. Operations answering int32_t give 0, or -1 with the reason in
// GetLastError. The order is binding.
struct ICZYManager : framework::IBusinessObject {
    ULV_INTERFACE(framework::IBusinessObject, "{847FD422-DE46-450E-AED2-368BF7E2837E}")
    virtual std::string GetXM() = 0;
    virtual std::string GetSJ() = 0;
    virtual std::string GetGDDH() = 0;
    // The name of the stored post code; empty for an unknown code.
    virtual std::string GetGW() = 0;
    virtual std::string GetLXDZ() = 0;
    // The stored form of the password (a salted hash), never the password.
    virtual std::string GetMM() = 0;
    // The local login password is enabled.
    virtual bool GetSFQY() = 0;
    virtual void SetXM(std::string_view value) = 0;
    virtual void SetSJ(std::string_view value) = 0;
    virtual void SetGDDH(std::string_view value) = 0;
    // Takes a post name and stores its code (empty for an unknown name).
    virtual void SetGW(std::string_view value) = 0;
    virtual void SetLXDZ(std::string_view value) = 0;
    // Switching it on also switches SFJZMM off.
    virtual void SetSFQY(bool value) = 0;
    virtual bool GetSFJZMM() = 0;
    virtual void SetSFJZMM(bool value) = 0;
    virtual int32_t GetGXBZ() = 0;
    virtual rtl::TDateTime GetGXSJ() = 0;
    virtual void SetGXBZ(int32_t value) = 0;
    virtual void SetGXSJ(rtl::TDateTime value) = 0;
    virtual rtl::Ref<framework::IErrorInfo> GetLastError() = 0;
    // The listed post codes and names, one a line, in the same order.
    virtual std::string GetGWCodeList() = 0;
    // Post name to code; empty for an unknown name.
    virtual std::string GetGWCode(std::string_view name) = 0;
    virtual std::string GetGWNameList() = 0;
    virtual int32_t SavePassword(std::string_view password) = 0;
    virtual int32_t CheckPasswordRule(std::string_view password) = 0;
    // Stores every field but the password.
    virtual int32_t SaveUserInfo() = 0;
    // On -1, `field` names the property of the first wrong field.
    virtual int32_t VerifyUserInfo(std::string& field) = 0;
    // -1 with "密码错误！" when the password does not match.
    virtual int32_t CheckPassword(std::string_view password) = 0;
    virtual std::string GetWYSBH() = 0;
    virtual void SetWYSBH(std::string_view value) = 0;
    // The user name; not stored.
    virtual std::string GetYHM() = 0;
    virtual void SetYHM(std::string_view value) = 0;
    // The password kept for "记住密码" (the stored MM is a hash and cannot give it back); empty
    // when none is kept or SFJZMM is off.
    virtual std::string GetRememberedPassword() = 0;
    // Keeps `password` encrypted with the platform's stored-text encoding while SFJZMM is on; an
    // empty text forgets it. SavePassword and a SaveUserInfo with SFJZMM off forget it too.
    virtual void SetRememberedPassword(std::string_view password) = 0;

protected:
    ~ICZYManager() = default;
};

}  // namespace admincore
