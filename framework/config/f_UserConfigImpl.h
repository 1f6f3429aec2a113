#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/config/f_UserConfigIntf.h"
#include "framework/f_BaseGlobalVar.h"
#include "rtl/DateTime.h"

namespace framework {

// The user configuration; IGlobalVars makes one per process. Holds nothing itself.
class TUserConfig : public TBaseGlobalVar<IUserConfig> {
public:
    // Traced; answers 0.
    int32_t Init() override;

    std::string GetFirstYM() override;
    bool GetHideNsr() override;
    bool GetUseAuth() override;
    int32_t GetSendMethod() override;
    int32_t GetBackMethod() override;
    bool GetTipShow() override;
    std::string GetImportRule(std::string_view key) override;
    std::string GetImportExcelRule(std::string_view name) override;
    std::string GetExpNsrType() override;
    rtl::TDateTime GetLastSBFKTime() override;
    std::string GetNavBtnPosition() override;
    std::string GetBackupPath() override;
    std::string GetHideMenus() override;
    bool GetMorePanelHide(std::string_view key) override;

    void SetFirstYM(std::string_view value) override;
    void SetHideNsr(bool value) override;
    void SetUseAuth(bool value) override;
    void SetSendMethod(int32_t value) override;
    void SetBackMethod(int32_t value) override;
    void SetTipShow(bool value) override;
    void SetImportRule(std::string_view key, std::string_view value) override;
    void SetImportExcelRule(std::string_view name, std::string_view value) override;
    void SetExpNsrType(std::string_view value) override;
    void SetLastSBFKTime(rtl::TDateTime value) override;
    void SetNavBtnPosition(std::string_view value) override;
    void SetBackupPath(std::string_view value) override;
    void SetHideMenus(std::string_view value) override;
    void SetMorePanelHide(std::string_view key, bool hide) override;

    std::string ReadValue(std::string_view section, std::string_view key,
                          std::string_view def) override;
    void WriteValue(std::string_view section, std::string_view key,
                    std::string_view value) override;
    void EraseSection(std::string_view section) override;
    bool SectionExists(std::string_view section) override;

    rtl::TDateTime GetLastSMZCMXZTime() override;
    void SetLastSMZCMXZTime(rtl::TDateTime value) override;
    bool GetHvk2MRQD() override;
    void SetHvk2MRQD(bool value) override;
    bool GetHvk2ZDNSGL() override;

    ULV_PROPERTIES(TUserConfig, TBaseGlobalVar<IUserConfig>) {
        ULV_PROP_ACC(ExpNsrType, Str, GetExpNsrType, SetExpNsrType);
        ULV_PROP_ACC(FirstYM, Str, GetFirstYM, SetFirstYM);
        ULV_PROP_ACC(HideNsr, Enum, GetHideNsr, SetHideNsr);
        ULV_PROP_ACC(UseAuth, Enum, GetUseAuth, SetUseAuth);
        ULV_PROP_ACC(SendMethod, Int, GetSendMethod, SetSendMethod);
        ULV_PROP_ACC(BackMethod, Int, GetBackMethod, SetBackMethod);
        ULV_PROP_ACC(TipShow, Enum, GetTipShow, SetTipShow);
        ULV_PROP_ACC(LastSBFKTime, DateTime, GetLastSBFKTime, SetLastSBFKTime);
        ULV_PROP_ACC(NavBtnPosition, Str, GetNavBtnPosition, SetNavBtnPosition);
        ULV_PROP_ACC(BackupPath, Str, GetBackupPath, SetBackupPath);
        ULV_PROP_ACC(HideMenus, Str, GetHideMenus, SetHideMenus);
        ULV_PROP_ACC(LastSMZCMXZTime, DateTime, GetLastSMZCMXZTime, SetLastSMZCMXZTime);
        ULV_PROP_ACC(Hvk2MRQD, Enum, GetHvk2MRQD, SetHvk2MRQD);
        ULV_PROP_ACC_RO(Hvk2ZDNSGL, Enum, GetHvk2ZDNSGL);
    }

private:
    // One key of section "SysConfig".
    std::string Text(std::string_view key, std::string_view def);
    void SetText(std::string_view key, std::string_view value);
    rtl::TDateTime DateTime(std::string_view key);
    void SetDateTime(std::string_view key, rtl::TDateTime value);
};

// The per-company settings; IGlobalVars makes one per process. Holds nothing itself: every
// call goes to the main connection, for the current withholding agent of IGlobalVars.
class TUserDBConfig : public TBaseGlobalVar<IUserDBConfig> {
public:
    // Traced; answers 0.
    int32_t Init() override;

    bool GetSFJZSBMM() override;
    void SetSFJZSBMM(bool value) override;
    std::string GetSBMMPWD() override;
    void SetSBMMPWD(std::string_view value) override;
    std::string GetConfigParam(int32_t kjywrid, std::string_view pzmc, std::string_view pzlx,
                               std::string_view def) override;
    void SetConfigParam(int32_t kjywrid, std::string_view pzmc, std::string_view pzms,
                        std::string_view pzlx, std::string_view pzvalue) override;
    bool GetSFSZSBMM() override;
    void SetSFSZSBMM(bool value) override;

    ULV_PROPERTIES(TUserDBConfig, TBaseGlobalVar<IUserDBConfig>) {
        ULV_PROP_ACC(SFJZSBMM, Enum, GetSFJZSBMM, SetSFJZSBMM);
        ULV_PROP_ACC(SBMMPWD, Str, GetSBMMPWD, SetSBMMPWD);
        ULV_PROP_ACC(SFSZSBMM, Enum, GetSFSZSBMM, SetSFSZSBMM);
    }
};

}  // namespace framework
