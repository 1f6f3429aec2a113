#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/f_BaseGlobalVar.h"
#include "rtl/DateTime.h"
#include "rtl/Interface.h"

// The settings of the person working at this installation ("UserConfig.ini") and the settings
// kept per company in the database (table USERPZB).
namespace framework {

// Reads and writes "UserConfig.ini" of the withholding client through its descriptor on every
// call: nothing is cached, so a change made elsewhere is seen by the next read. Switches are
// stored as "1"/"0" and read true exactly for "1"; dates as "yyyy-mm-dd hh:nn:ss". Setters do
// not announce their change to the handlers of IBaseGlobalVar.
struct IUserConfig : IBaseGlobalVar {
    ULV_INTERFACE(IBaseGlobalVar, "{23113344-C073-4A21-9D07-844181EB6B13}")
    virtual std::string GetFirstYM() = 0;
    virtual bool GetHideNsr() = 0;
    virtual bool GetUseAuth() = 0;
    // Throws rtl::EConvertError when the stored text is no integer.
    virtual int32_t GetSendMethod() = 0;
    // Throws rtl::EConvertError when the stored text is no integer.
    virtual int32_t GetBackMethod() = 0;
    virtual bool GetTipShow() = 0;
    // Section "DRXXGZ": the import rule stored under `key`, and the Excel import rule of `name`
    // (stored under name + "EXCEL").
    virtual std::string GetImportRule(std::string_view key) = 0;
    virtual std::string GetImportExcelRule(std::string_view name) = 0;
    // "1" when not set.
    virtual std::string GetExpNsrType() = 0;
    // The latest representable date and time when not set.
    virtual rtl::TDateTime GetLastSBFKTime() = 0;
    // Kept in the plain "SysConfig.ini" of the client, not in "UserConfig.ini".
    virtual std::string GetNavBtnPosition() = 0;
    virtual std::string GetBackupPath() = 0;
    virtual std::string GetHideMenus() = 0;
    // Section "MorePanelHide": whether the panel `key` is hidden.
    virtual bool GetMorePanelHide(std::string_view key) = 0;

    virtual void SetFirstYM(std::string_view value) = 0;
    virtual void SetHideNsr(bool value) = 0;
    virtual void SetUseAuth(bool value) = 0;
    virtual void SetSendMethod(int32_t value) = 0;
    virtual void SetBackMethod(int32_t value) = 0;
    virtual void SetTipShow(bool value) = 0;
    virtual void SetImportRule(std::string_view key, std::string_view value) = 0;
    virtual void SetImportExcelRule(std::string_view name, std::string_view value) = 0;
    virtual void SetExpNsrType(std::string_view value) = 0;
    virtual void SetLastSBFKTime(rtl::TDateTime value) = 0;
    virtual void SetNavBtnPosition(std::string_view value) = 0;
    virtual void SetBackupPath(std::string_view value) = 0;
    virtual void SetHideMenus(std::string_view value) = 0;
    virtual void SetMorePanelHide(std::string_view key, bool hide) = 0;

    // Generic access to "UserConfig.ini".
    virtual std::string ReadValue(std::string_view section, std::string_view key,
                                  std::string_view def) = 0;
    virtual void WriteValue(std::string_view section, std::string_view key,
                            std::string_view value) = 0;
    virtual void EraseSection(std::string_view section) = 0;
    virtual bool SectionExists(std::string_view section) = 0;

    virtual rtl::TDateTime GetLastSMZCMXZTime() = 0;
    virtual void SetLastSMZCMXZTime(rtl::TDateTime value) = 0;
    virtual bool GetHvk2MRQD() = 0;
    virtual void SetHvk2MRQD(bool value) = 0;
    // True when not set; there is no setter.
    virtual bool GetHvk2ZDNSGL() = 0;

protected:
    ~IUserConfig() = default;
};

// Settings of the current withholding agent kept in the table USERPZB, one valid row per
// company, name and type. Failures are logged and never raised: a read answers its default, a
// write leaves the table as it was (error 2000024 in the error info).
struct IUserDBConfig : IBaseGlobalVar {
    ULV_INTERFACE(IBaseGlobalVar, "{E4A78C55-BDB1-48E7-83F4-F8D368480F61}")
    // Whether the declaration password is remembered.
    virtual bool GetSFJZSBMM() = 0;
    virtual void SetSFJZSBMM(bool value) = 0;
    // The remembered declaration password.
    virtual std::string GetSBMMPWD() = 0;
    virtual void SetSBMMPWD(std::string_view value) = 0;
    // The value of the valid row of (kjywrid, pzmc, pzlx); `def` when there is none.
    virtual std::string GetConfigParam(int32_t kjywrid, std::string_view pzmc,
                                       std::string_view pzlx, std::string_view def) = 0;
    // Replaces every row of (kjywrid, pzmc, pzlx), valid or not, by one valid row, in one
    // transaction. Values are stored exactly as given.
    virtual void SetConfigParam(int32_t kjywrid, std::string_view pzmc, std::string_view pzms,
                                std::string_view pzlx, std::string_view pzvalue) = 0;
    // Whether a declaration password has been set.
    virtual bool GetSFSZSBMM() = 0;
    virtual void SetSFSZSBMM(bool value) = 0;

protected:
    ~IUserDBConfig() = default;
};

}  // namespace framework
