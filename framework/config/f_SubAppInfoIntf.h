#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/f_BaseGlobalVar.h"
#include "rtl/Interface.h"

// The descriptor of one sub-application of the host: codes, names, version, folders and
// configuration files, as the host's platform manager gives them.
namespace framework {

// Folders end with "/" and are computed from Path (UserDataPath for DataPath, DUDIPath, the
// withholding client's folder, for the business folders) on every call.
//
// The descriptor is the only reader and writer of the encrypted "SysConfig.dat" in Path; its
// decrypted content is kept in memory (never on disk) from the first read on, so a change made
// to the file by someone else afterwards is not seen. The plain "SysConfig.ini" and
// "UserConfig.ini" are read and written on every call.
//
// The setters (SetSFVossik excepted) announce the change to the handlers registered with
// AddNotify before the value is stored.
struct ISubAppInfo : IBaseGlobalVar {
    ULV_INTERFACE(IBaseGlobalVar, "{21C86ECB-0028-4448-884C-4F7321805A39}")
    // The window id of the sub-application's main view; 0 when none is shown.
    virtual uint32_t GetMainViewHandle() = 0;
    // The platform code ("03", "57", ...).
    virtual std::string GetCode() = 0;
    virtual std::string GetTempPath() = 0;
    // The withholding client's folder, whatever sub-application this describes.
    virtual std::string GetDUDIPath() = 0;
    // The sub-application's own folder.
    virtual std::string GetPath() = 0;
    virtual std::string GetProductCode() = 0;
    virtual std::string GetName() = 0;
    virtual std::string GetShortName() = 0;
    virtual std::string GetVersion() = 0;
    virtual std::string GetFrameLowVersion() = 0;
    virtual std::string GetUserDataPath() = 0;
    virtual int32_t GetSJLY() = 0;
    virtual bool GetEnable() = 0;
    virtual std::string GetModulesPath() = 0;
    virtual std::string GetReportsPath() = 0;
    virtual std::string GetTemplatesPath() = 0;
    virtual std::string GetDataPath() = 0;
    virtual std::string GetHelpPath() = 0;
    virtual std::string GetConfigsPath() = 0;
    virtual std::string GetMiscPath() = 0;
    virtual std::string GetBusinModulesPath() = 0;
    virtual std::string GetBusinConfigPath() = 0;
    virtual std::string GetBaseModulesPath() = 0;
    virtual std::string GetImagesPath() = 0;
    virtual std::string GetRulesPath() = 0;
    virtual std::string GetColumnInfoPath() = 0;
    virtual std::string GetDUDIUpgradePath() = 0;

    virtual void SetMainViewHandle(uint32_t value) = 0;
    virtual void SetCode(std::string_view value) = 0;
    virtual void SetTempPath(std::string_view value) = 0;
    virtual void SetDUDIPath(std::string_view value) = 0;
    virtual void SetPath(std::string_view value) = 0;
    virtual void SetProductCode(std::string_view value) = 0;
    virtual void SetName(std::string_view value) = 0;
    virtual void SetShortName(std::string_view value) = 0;
    virtual void SetVersion(std::string_view value) = 0;
    virtual void SetFrameLowVersion(std::string_view value) = 0;
    virtual void SetUserDataPath(std::string_view value) = 0;
    virtual void SetSJLY(int32_t value) = 0;
    virtual void SetEnable(bool value) = 0;

    // TempPath + subFolder (created with its parents when missing) + "/" + a new braced GUID +
    // ext. The file is not created.
    // Throws rtl::Exception for a sub-folder that is absolute or holds "..", or an extension
    // holding "/".
    virtual std::string NewTempFileName(std::string_view ext, std::string_view subFolder) = 0;
    // Values of the plain files; `def` when the file, the section or the key is missing.
    virtual std::string ReadSysConfigIni(std::string_view section, std::string_view key,
                                         std::string_view def) = 0;
    // A value of "SysConfig.dat"; the first access of a descriptor creates the file (encrypted,
    // empty) when it is missing. `def` when the key is absent or the file cannot be decrypted.
    virtual std::string ReadSysConfigDat(std::string_view section, std::string_view key,
                                         std::string_view def) = 0;
    virtual std::string ReadUserConfig(std::string_view section, std::string_view key,
                                       std::string_view def) = 0;
    // False (the failure logged) when the file cannot be written or the name cannot be stored.
    virtual bool WriteSysConfigIni(std::string_view section, std::string_view key,
                                   std::string_view value) = 0;
    // Stores the value in memory at once and writes "SysConfig.dat" again, encrypted (creating
    // it when missing). False, with the failure logged, when the file cannot be decrypted or
    // written.
    virtual bool WriteSysConfigDat(std::string_view section, std::string_view key,
                                   std::string_view value) = 0;
    virtual bool WriteUserConfig(std::string_view section, std::string_view key,
                                 std::string_view value) = 0;
    virtual bool UserConfigSectionExists(std::string_view section) = 0;
    virtual void EraseUserConfigSection(std::string_view section) = 0;
    // Fills the descriptor from the host for the platform code; an empty short name takes the
    // host's name. Creates TempPath (Path + "temp/"). 0, or -1 with the failure (code 1000001)
    // in the error info; fields set before the failure keep their values.
    virtual int32_t UpdateByAppCode(std::string_view code, std::string_view shortName) = 0;
    virtual bool GetSFVossik() = 0;
    // Stores at once, without announcing the change.
    virtual void SetSFVossik(bool value) = 0;
    virtual std::string GetBplPath() = 0;
    virtual std::string GetQueryDataPath() = 0;

protected:
    ~ISubAppInfo() = default;
};

}  // namespace framework
