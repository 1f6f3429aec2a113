#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "framework/BusinessObject.h"
#include "framework/ca/f_CAManagerIntf.h"
#include "vendors/cryptlib/UlvCryptApi.h"
#include "winapi/Module.h"

namespace framework {

// The certificate manager. Created by the global-variables root on first use; reads the chosen
// certificate type from the host and, whenever it changes, binds the vendor library that the
// client's "cryptConfig.xml" names for it (from the installation's vendor folder only). The
// encryption itself is the host's: this class chooses, passes and reports.
class TCAManager : public TBusinessObjectImpl<ICAManager> {
public:
    // The vendor configuration below the client's folder.
    static constexpr const char* ConfigEntry = "AppComs/crypt/cryptConfig.xml";

    TCAManager();
    ~TCAManager() override;

    std::string GetCryptType() override;
    std::string GetSJJMFS() override;
    bool Encrypt(const std::string& source, const std::string& target,
                 std::string& message) override;
    bool Dncrypt(std::string_view typeCode, const std::string& source, const std::string& target,
                 std::string& message) override;
    bool SelectRevenueFile(std::string& filePath, std::string& fileName,
                           std::string& message) override;
    int32_t SaveSBFileToMedia(svclib::IStringList* files, std::string& message) override;
    int32_t GetFKFileFromMedia(std::string& filePath, std::string& message) override;
    int32_t GetAuxValue1() override { return FAuxValue1; }
    void SetAuxValue1(int32_t value) override { FAuxValue1 = value; }
    int32_t GetAuxValue2() override { return FAuxValue2; }
    void SetAuxValue2(int32_t value) override { FAuxValue2 = value; }
    bool GetNeedVerify() override { return FNeedVerify; }
    void SetNeedVerify(bool value) override { FNeedVerify = value; }
    int32_t VerifySbmm(std::string_view password, std::string& message) override;
    int32_t Verify_JSWT(std::string_view password, std::string& message) override;
    int32_t Verify_ZJWSYH(std::string_view userName, std::string_view password,
                          std::string& message) override;
    TCANotifyEvent GetOnAfterEncrypt() override { return FOnAfterEncrypt; }
    void SetOnAfterEncrypt(TCANotifyEvent handler) override {
        FOnAfterEncrypt = std::move(handler);
    }
    TCANotifyEvent GetOnBeforeEncrypt() override { return FOnBeforeEncrypt; }
    void SetOnBeforeEncrypt(TCANotifyEvent handler) override {
        FOnBeforeEncrypt = std::move(handler);
    }
    int32_t CheckSBMMRule(std::string_view password, std::string& message) override;
    int32_t CheckSFSZSBMM(bool& isSet, std::string& message, rtl::IInterface* unused) override;
    int32_t ChangeSBMM(std::string_view oldPassword, std::string_view newPassword,
                       std::string& message, rtl::IInterface* unused) override;
    int32_t BuildSFPZRequest(std::string_view params, std::string_view data,
                             std::string& json) override;
    void ClearAuxTexts() override { FAuxTexts = {}; }
    std::string GetAuxText1() override { return FAuxTexts[0]; }
    void SetAuxText1(std::string_view value) override { FAuxTexts[0] = value; }
    std::string GetAuxText2() override { return FAuxTexts[1]; }
    void SetAuxText2(std::string_view value) override { FAuxTexts[1] = value; }
    std::string GetAuxText3() override { return FAuxTexts[2]; }
    void SetAuxText3(std::string_view value) override { FAuxTexts[2] = value; }
    std::string GetAuxText4() override { return FAuxTexts[3]; }
    void SetAuxText4(std::string_view value) override { FAuxTexts[3] = value; }
    std::string GetToken() override { return FToken; }
    bool GetJsonMode() override { return FJsonMode; }
    void SetToken(std::string_view value) override { FToken = value; }
    void SetJsonMode(bool value) override { FJsonMode = value; }
    bool CheckToken(svclib::IProgressView* progress, std::string& message) override;

    // The vendor configuration's full path, and whether a vendor library is bound now.
    const std::string& ConfigPath() const { return FConfigPath; }
    bool LibraryLoaded() const { return FLibraryLoaded; }

    ULV_PROPERTIES(TCAManager, TBusinessObject) {}

private:
    // Binds the vendor library of the kept type; every failure only leaves it unbound.
    void InitCADLL();
    bool LoadVendorLibrary();
    void FreeCADLL();
    // The steps of the checks (f_CAManagerChecks.cpp).
    int32_t VerifySbmmByFile(std::string_view password, std::string& message);
    int32_t SendZjwsyhRequest(const std::string& requestFile, std::string& message);
    bool RequestToken(svclib::IProgressView& progress, std::string& message);

    bool FNeedVerify = true;
    winapi::TLibrary FLibrary;
    std::string FConfigPath;
    std::string FCryptType;
    int32_t FAuxValue1 = 0;
    bool FLibraryLoaded = false;
    TCANotifyEvent FOnAfterEncrypt;
    TCANotifyEvent FOnBeforeEncrypt;
    vendors::TSelectRevenueFile FSelectRevenueFile = nullptr;
    vendors::TSaveSBFileToMedia FSaveSBFileToMedia = nullptr;
    vendors::TGetFKFileFromMedia FGetFKFileFromMedia = nullptr;
    int32_t FAuxValue2 = 0;
    std::array<std::string, 4> FAuxTexts;
    std::string FToken;
    bool FJsonMode = true;
};

}  // namespace framework
