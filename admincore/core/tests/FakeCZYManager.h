/*
 * Gives login tests an ICZYManager whose answers are fixed, apart from one flag. SetSFQY stores
 * the flag and GetSFQY reads it back, which is how a test picks the branch the login takes; the
 * other setters drop their argument. The save and check calls return 0 whatever they are given, so
 * the handling of any other result cannot be reached through this class.
 */
#pragma once

#include <string>
#include <string_view>

#include "admincore/api/f_DKDJCompanyMgrIntf.h"

// The operator, as far as the login asks: whether the local login password is on. Everything
// else answers empty or 0.
namespace admincore::testenv {

class TFakeCZYManager : public framework::TBusinessObjectImpl<admincore::ICZYManager> {
public:
    std::string GetXM() override { return {}; }
    std::string GetSJ() override { return {}; }
    std::string GetGDDH() override { return {}; }
    std::string GetGW() override { return {}; }
    std::string GetLXDZ() override { return {}; }
    std::string GetMM() override { return {}; }
    bool GetSFQY() override { return SFQY; }
    void SetXM(std::string_view) override {}
    void SetSJ(std::string_view) override {}
    void SetGDDH(std::string_view) override {}
    void SetGW(std::string_view) override {}
    void SetLXDZ(std::string_view) override {}
    void SetSFQY(bool value) override { SFQY = value; }
    bool GetSFJZMM() override { return false; }
    void SetSFJZMM(bool) override {}
    int32_t GetGXBZ() override { return 0; }
    rtl::TDateTime GetGXSJ() override { return 0; }
    void SetGXBZ(int32_t) override {}
    void SetGXSJ(rtl::TDateTime) override {}
    rtl::Ref<framework::IErrorInfo> GetLastError() override { return FErrorInfo; }
    std::string GetGWCodeList() override { return {}; }
    std::string GetGWCode(std::string_view) override { return {}; }
    std::string GetGWNameList() override { return {}; }
    int32_t SavePassword(std::string_view) override { return 0; }
    int32_t CheckPasswordRule(std::string_view) override { return 0; }
    int32_t SaveUserInfo() override { return 0; }
    // Leaves the string reference untouched, so the caller reads back whatever it had put there,
    // next to a result of 0.
    int32_t VerifyUserInfo(std::string&) override { return 0; }
    int32_t CheckPassword(std::string_view) override { return 0; }
    std::string GetWYSBH() override { return {}; }
    void SetWYSBH(std::string_view) override {}
    std::string GetYHM() override { return {}; }
    void SetYHM(std::string_view) override {}
    std::string GetRememberedPassword() override { return {}; }
    void SetRememberedPassword(std::string_view) override {}
    ULV_PROPERTIES(TFakeCZYManager, framework::TBusinessObjectImpl<admincore::ICZYManager>) {}

    // Starts as off. It is public, so a test may set it directly on the concrete object instead of
    // through SetSFQY.
    bool SFQY = false;

private:
    // Created once with the object, so repeated GetLastError calls share one error object.
    rtl::Ref<framework::IErrorInfo> FErrorInfo = framework::CreateErrorInfo();
};

}  // namespace admincore::testenv
