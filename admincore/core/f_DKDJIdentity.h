#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "admincore/api/f_DKDJCompanyMgrIntf.h"
#include "framework/BusinessObject.h"
#include "rtl/DateTime.h"

// The identity manager: verification by login account and password (J069) and the QR-code
// login (J071 fetches a code, J072 asks for its state).
namespace admincore {

class TIdentityParamBase : public rtl::TInterfacedObject<IIdentityParam> {
public:
    ~TIdentityParamBase() override;
    std::string ClassName() const override { return "TIdentityParamBase"; }
    std::string GetLoginID() override { return FLoginID; }
    std::string GetPassword() override { return FPassword; }
    std::string GetQRContent() override { return FQRContent; }
    void SetLoginID(std::string_view value) override { FLoginID = value; }
    void SetPassword(std::string_view value) override;
    void SetQRContent(std::string_view value) override { FQRContent = value; }

private:
    std::string FLoginID;
    std::string FPassword;
    std::string FQRContent;
};

// Login account and password.
class TStaticIdentity : public TIdentityParamBase {
public:
    std::string ClassName() const override { return "TStaticIdentity"; }
    TIdenType GetIdenType() override { return TIdenType::itStatic; }
    int32_t Verify(std::string& reason) override;
};

// A QR code: LoginID is its unique identifier.
class TParamRCode : public TIdentityParamBase {
public:
    std::string ClassName() const override { return "TParamRCode"; }
    TIdenType GetIdenType() override { return TIdenType::itQRCode; }
    int32_t Verify(std::string&) override { return 0; }
};

// One request of the identity manager: builds its body and reads its answer.
struct INetCommunication : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{D24ADE6B-F656-447D-8AA4-95452502998C}")
    virtual std::string GetRequestID() = 0;
    virtual rtl::Ref<framework::IErrorInfo> GetErrorInfo() = 0;
    virtual int32_t Post(std::string_view requestID, IIdentityParam* param,
                         svclib::IProgressView* view) = 0;
    virtual void SetRequestID(std::string_view value) = 0;

protected:
    ~INetCommunication() = default;
};

class TIdentityManager : public framework::TBusinessObjectImpl<IIdentityManager> {
public:
    TIdentityManager();

    rtl::Ref<framework::IErrorInfo> GetErrorInfo() override { return FErrorInfo; }
    bool GetVerified() override { return FVerified; }
    // Nothing gives it another value.
    int32_t GetVerifiedValue() override { return FVerifiedValue; }
    std::string GetZrrdah() override { return FVerified ? FZrrdah : std::string(); }
    std::vector<std::string> GetCompanyList() override;
    rtl::Ref<IIdentityParam> NewStaticIdentity() override;
    rtl::Ref<IIdentityParam> NewQRCodeIdentity() override;
    int32_t StaticIdentify(IIdentityParam* param, svclib::IProgressView* view) override;
    int32_t CompanyAuthVerify(framework::IKjywrInfo* company) override;
    bool AcquireQRCode(rtl::Ref<IIdentityParam>& param, svclib::IProgressView* view) override;
    int32_t QueryQRCode(IIdentityParam* param, svclib::IProgressView* view) override;
    int32_t GetLoginState() override;
    uint8_t GetLoginType() override { return FLoginType; }
    void SetLoginType(uint8_t value) override { FLoginType = value; }
    std::string GetXM() override { return FXM; }
    void ClearIdentity() override;
    std::vector<uint8_t> GetQRCodeImage(int32_t& width) override;

    ULV_PROPERTIES(TIdentityManager, framework::TBusinessObjectImpl<IIdentityManager>) {}

    // What the processors learn from the answers.
    void SetPerson(std::string zrrdah, std::string xm);
    void SetVerified() { FVerified = true; }
    // Adds the entries not yet listed, in order.
    void AddCompanies(const std::vector<std::string>& companies);
    void SetQRCode(std::string wybs, std::string content);

private:
    int32_t DoBusiness(std::string_view requestID, IIdentityParam* param,
                       svclib::IProgressView* view);
    rtl::Ref<INetCommunication> AcquireProcessor(std::string_view requestID);
    void DoInitLoginState();

    rtl::Ref<framework::IErrorInfo> FErrorInfo;
    bool FVerified = false;
    int32_t FVerifiedValue = -1;
    std::string FZrrdah;
    std::string FWYBS;
    std::string FQRContent;
    std::vector<std::string> FCompanyList;
    std::string FXM;
    std::map<std::string, rtl::Ref<INetCommunication>, std::less<>> FProcessors;
    uint8_t FLoginState = 0;
    uint8_t FLoginType = 0;
    bool FLoginStateRead = false;
};

// The QR-code login's polling step with its time limit on an injected clock: the login window's
// polling thread calls Step at its own interval until it answers anything but 1.
class TQRCodeLoginPoll {
public:
    using TClock = std::function<rtl::TDateTime()>;
    static constexpr const char* Expired = "二维码过期。";

    // `code` is the parameter AcquireQRCode filled; the limit starts now.
    TQRCodeLoginPoll(IIdentityManager& manager, rtl::Ref<IIdentityParam> code, TClock now,
                     int32_t limitSeconds);
    // QueryQRCode's answer; 2 without asking once the limit has passed.
    int32_t Step(std::string& message);

private:
    IIdentityManager& FManager;
    rtl::Ref<IIdentityParam> FCode;
    TClock FNow;
    rtl::TDateTime FDeadline;
};

}  // namespace admincore
