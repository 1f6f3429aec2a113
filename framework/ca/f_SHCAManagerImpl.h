#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "framework/BusinessObject.h"
#include "framework/ca/f_SHCAManagerIntf.h"
#include "vendors/usbkey/UsbKeyApi.h"
#include "winapi/Module.h"

namespace framework {

// The USB-key certificate manager. Registered under ISHCAManager's GUID; the factory makes the
// one instance on first use.
class TSHCAManager : public TBusinessObjectImpl<ISHCAManager> {
public:
    // The code the manager keeps when no key driver answers: the companion program is missing,
    // or the installation uses no key.
    static constexpr int32_t NoDriverCode = 9999999;
    // The tax authority's encryption certificate, below the client's folder.
    static constexpr const char* RevenueCertEntry = "AppComs/Difference/31/SHPub.cer";
    // The service hotline and the vendor's pages that the messages name.
    static constexpr const char* ServiceHotline = "12366";
    static constexpr const char* AidProgramUrl = "https://usbkey.example.com/aid/download";
    static constexpr const char* DriverPageUrl = "https://usbkey.example.com/drivers";

    TSHCAManager();
    ~TSHCAManager() override;

    int32_t Init(std::string_view enginePath) override;
    int32_t VeryPassWord(std::string_view pin) override;
    int32_t ResetPassWord(std::string_view oldPin, std::string_view newPin) override;
    int32_t SavePassWord() override;
    bool Encrypt(const std::string& source, const std::string& target) override;
    bool CheckSession() override;
    std::string GetRevenueEncCertFile() override;
    std::string GetCANumber() override;
    std::string GetPassWord() override;
    bool IsEngineLoaded() override { return FEngineLoaded; }
    int32_t GetLastCode() override { return FLastCode; }
    rtl::Ref<IErrorInfo> GetErrorInfo() override { return FErrorInfo; }
    bool GetIdentityVerified() override { return FIdentityVerified; }
    bool IsOverDate() override;
    std::string GetOverDate() override;
    bool GetSHCARember() override;
    bool GetDebugModel() override;
    std::string GetVerifiedCANumber() override { return FVerifiedCANumber; }
    void SetPassWord(std::string_view pin) override { FPassWord = pin; }
    void SetIdentityVerified(bool value) override { FIdentityVerified = value; }
    void SetVerifiedCANumber(std::string_view value) override { FVerifiedCANumber = value; }
    int32_t SecurityCheck(IKjywrInfo* agent, svclib::IProgressView* progress) override;
    rtl::Ref<ISHCAPasswordViewer> GetViewer() override { return FViewer; }
    void SetViewer(rtl::Ref<ISHCAPasswordViewer> viewer) override { FViewer = std::move(viewer); }
    int32_t SecurityCheckWhenRegiste(IKjywrInfo* agent, std::string_view pin,
                                     svclib::IProgressView* progress) override;
    bool IdentifyVerify(IKjywrInfo* agent, svclib::IProgressView* progress) override;

    // The text the views show after a failed PIN check, by the key's last code.
    static std::string LastCodeMessage(int32_t lastCode);
    // The certificate as the last session read it (DER).
    const std::string& Certificate() const { return FCertificate; }

    ULV_PROPERTIES(TSHCAManager, TBusinessObject) {}

private:
    // A command of the companion program with the PIN in use in the key material; the output
    // text is left in `output`. On failure the output's message is logged and stored.
    bool RunCommand(int32_t command, std::string_view init, std::string_view input,
                    std::string& output);
    std::string KeyMaterial() const;
    bool StartSession(const std::string& pin);
    bool CAVerify(IKjywrInfo* agent, svclib::IProgressView* progress);
    // Whether the company's rule set carries the tax authority's certificate, or the file is
    // there already.
    bool RuleSetHasCertificate();
    void FailWithLastCodeMessage();
    void StoreError(std::string_view text);
    void UnloadEngine();

    std::string FPassWord;
    std::string FVerifiedCANumber;
    int32_t FLastCode = 0;
    rtl::Ref<IErrorInfo> FErrorInfo;
    bool FEngineLoaded = false;
    bool FUseCA = true;
    bool FIdentityVerified = false;
    std::string FEnginePath;
    winapi::TLibrary FEngine;
    std::string FCertificate;
    vendors::usbkey::TSEH_Unsupported FEnvelope = nullptr;
    vendors::usbkey::TSEH_InitialSession FInitialSession = nullptr;
    vendors::usbkey::TSEH_GetSelfCertificate FGetSelfCertificate = nullptr;
    vendors::usbkey::TSEH_Unsupported FSignData = nullptr;
    vendors::usbkey::TSEH_ClearSession FClearSession = nullptr;
    vendors::usbkey::TSEH_Unsupported FGetCertDetail = nullptr;
    rtl::Ref<ISHCAPasswordViewer> FViewer;
};

}  // namespace framework
