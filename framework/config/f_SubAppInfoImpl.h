/*
 * Holds the identity, folders and configuration file names of one sub-application and publishes
 * them as named properties. A few folders are stored; the others are built from FPath,
 * FUserDataPath or FDUDIPath at each call, so they follow a change of their root. Most setters
 * pass through ChangeProperty under the published name, while the file names without a setter are
 * filled by UpdateByAppCode. Those names and the derived paths are read-only to generic code.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "framework/config/f_SubAppInfoIntf.h"
#include "framework/f_BaseGlobalVar.h"
#include "rtl/IniFile.h"

namespace framework {

// The sub-application descriptor. The root of global state (IGlobalVars) makes one per
// sub-application it serves: Init, then UpdateByAppCode. The platform manager and the key of
// "SysConfig.dat" come from the root.
class TSubAppInfo : public TBaseGlobalVar<ISubAppInfo> {
public:
    // Traced; touches nothing and answers 0.
    int32_t Init() override;

    uint32_t GetMainViewHandle() override { return FMainViewHandle; }
    std::string GetCode() override { return FCode; }
    std::string GetTempPath() override { return FTempPath; }
    std::string GetDUDIPath() override { return FDUDIPath; }
    std::string GetPath() override { return FPath; }
    std::string GetProductCode() override { return FProductCode; }
    std::string GetName() override { return FName; }
    std::string GetShortName() override { return FShortName; }
    std::string GetVersion() override { return FVersion; }
    std::string GetFrameLowVersion() override { return FFrameLowVersion; }
    std::string GetUserDataPath() override { return FUserDataPath; }
    int32_t GetSJLY() override { return FSJLY; }
    bool GetEnable() override { return FEnable; }
    // The derived paths are plain concatenation, so the root has to end in '/': "/opt/app/" gives
    // "/opt/app/Modules/", but "/opt/app" would give "/opt/appModules/". An empty FPath leaves the
    // relative "Modules/", which depends on where the process runs.
    std::string GetModulesPath() override { return FPath + "Modules/"; }
    std::string GetReportsPath() override { return FPath + "Report/"; }
    std::string GetTemplatesPath() override { return FPath + "Misc/Template/"; }
    // Built on the user data folder and not on FPath, so it changes with SetUserDataPath.
    std::string GetDataPath() override { return FUserDataPath + "Data/"; }
    std::string GetHelpPath() override { return FPath + "Help/"; }
    std::string GetConfigsPath() override { return FPath + "Configs/"; }
    std::string GetMiscPath() override { return FPath + "Misc/"; }
    // The KTCORE folders depend on FDUDIPath alone; a change of Path does not move them.
    std::string GetBusinModulesPath() override { return FDUDIPath + "KTCORE/"; }
    std::string GetBusinConfigPath() override { return FDUDIPath + "KTCORE/Configs/"; }
    std::string GetBaseModulesPath() override { return FDUDIPath + "KTCORE/Base/"; }
    std::string GetImagesPath() override { return FPath + "Image/"; }
    std::string GetRulesPath() override { return FPath + "Rules/"; }
    // Built in two steps, so it follows GetConfigsPath: "/opt/app/" gives "/opt/app/Configs/" and
    // then "/opt/app/Configs/ColumnInfos/".
    std::string GetColumnInfoPath() override { return GetConfigsPath() + "ColumnInfos/"; }
    std::string GetDUDIUpgradePath() override { return FPath + "DUDIUpgrade/"; }
    std::string GetBplPath() override { return FPath + "Bpl/"; }
    std::string GetQueryDataPath() override { return FPath + "QueryData/"; }
    // Loading and saving the encrypted store both take the name from here, which keeps them on the
    // same file. With an empty FPath the name is relative, so SysConfigDat checks FPath before
    // using it.
    std::string GetSysConfigDatFile() { return FPath + "SysConfig.dat"; }

    // The name passed to ChangeProperty is the one published in the property table below; keep the
    // two alike when renaming.
    void SetMainViewHandle(uint32_t value) override {
        ChangeProperty(FMainViewHandle, "MainViewHandle", value);
    }
    void SetCode(std::string_view value) override { SetText(FCode, "Code", value); }
    void SetTempPath(std::string_view value) override { SetText(FTempPath, "TempPath", value); }
    void SetDUDIPath(std::string_view value) override { SetText(FDUDIPath, "DUDIPath", value); }
    void SetPath(std::string_view value) override { SetText(FPath, "Path", value); }
    void SetProductCode(std::string_view value) override {
        SetText(FProductCode, "ProductCode", value);
    }
    void SetName(std::string_view value) override { SetText(FName, "Name", value); }
    void SetShortName(std::string_view value) override { SetText(FShortName, "ShortName", value); }
    void SetVersion(std::string_view value) override { SetText(FVersion, "Version", value); }
    void SetFrameLowVersion(std::string_view value) override {
        SetText(FFrameLowVersion, "FrameLowVersion", value);
    }
    void SetUserDataPath(std::string_view value) override {
        SetText(FUserDataPath, "UserDataPath", value);
    }
    // Numbers and flags go to ChangeProperty as they are; text goes through SetText, which turns
    // the view into a string first.
    void SetSJLY(int32_t value) override { ChangeProperty(FSJLY, "SJLY", value); }
    void SetEnable(bool value) override { ChangeProperty(FEnable, "Enable", value); }
    bool GetSFVossik() override { return FSFVossik; }
    // Assigns the field directly, so unlike SetEnable this change does not pass through
    // ChangeProperty.
    void SetSFVossik(bool value) override { FSFVossik = value; }

    // Creates the folder but not the file: the caller gets a fresh name, and nothing in this class
    // removes what is written under it.
    std::string NewTempFileName(std::string_view ext, std::string_view subFolder) override;
    std::string ReadSysConfigIni(std::string_view section, std::string_view key,
                                 std::string_view def) override;
    std::string ReadSysConfigDat(std::string_view section, std::string_view key,
                                 std::string_view def) override;
    std::string ReadUserConfig(std::string_view section, std::string_view key,
                               std::string_view def) override;
    bool WriteSysConfigIni(std::string_view section, std::string_view key,
                           std::string_view value) override;
    // The edit goes into the cached text and the whole file is then encrypted again, so each call
    // costs a full rewrite; the INI writers have no such cache.
    bool WriteSysConfigDat(std::string_view section, std::string_view key,
                           std::string_view value) override;
    bool WriteUserConfig(std::string_view section, std::string_view key,
                         std::string_view value) override;
    bool UserConfigSectionExists(std::string_view section) override;
    void EraseUserConfigSection(std::string_view section) override;
    // An empty shortName is allowed and means the platform's own name for the code.
    int32_t UpdateByAppCode(std::string_view code, std::string_view shortName) override;

    // Generic code reaches the descriptor by these names. The entries with a field and a setter
    // read the field and write through the setter, so a write by name takes the same route as a
    // direct call.
    ULV_PROPERTIES(TSubAppInfo, TBusinessObject) {
        ULV_PROP_ACC(MainViewHandle, Int, FMainViewHandle, SetMainViewHandle);
        ULV_PROP_ACC(Code, Str, FCode, SetCode);
        ULV_PROP_ACC(ProductCode, Str, FProductCode, SetProductCode);
        ULV_PROP_ACC(Name, Str, FName, SetName);
        ULV_PROP_ACC(ShortName, Str, FShortName, SetShortName);
        ULV_PROP_ACC(Version, Str, FVersion, SetVersion);
        ULV_PROP_ACC(FrameLowVersion, Str, FFrameLowVersion, SetFrameLowVersion);
        ULV_PROP_ACC(UserDataPath, Str, FUserDataPath, SetUserDataPath);
        ULV_PROP_ACC(SJLY, Int, FSJLY, SetSJLY);
        ULV_PROP_ACC(SFVossik, Enum, FSFVossik, SetSFVossik);
        ULV_PROP_ACC(Enable, Enum, FEnable, SetEnable);
        // No accessor is named here, so the entry relies on the public field called FDbcFile;
        // renaming the field breaks the property.
        ULV_PROP_RO(DbcFile, Str);
        ULV_PROP_RO(SysConfigFile, Str);
        // Entries of this kind name a getter because there is no field behind them: the value is
        // computed at each read and cannot be set.
        ULV_PROP_ACC_RO(SysConfigDatFile, Str, GetSysConfigDatFile);
        ULV_PROP_RO(UserConfigFile, Str);
        ULV_PROP_ACC(DUDIPath, Str, FDUDIPath, SetDUDIPath);
        ULV_PROP_ACC(Path, Str, FPath, SetPath);
        // TempPath is stored and can be set by name, unlike the derived folders: it may be empty
        // while its parent rule in UpdateByAppCode decides the usual value.
        ULV_PROP_ACC(TempPath, Str, FTempPath, SetTempPath);
        ULV_PROP_ACC_RO(ModulesPath, Str, GetModulesPath);
        ULV_PROP_ACC_RO(DUDIUpgradePath, Str, GetDUDIUpgradePath);
        ULV_PROP_ACC_RO(ReportsPath, Str, GetReportsPath);
        ULV_PROP_ACC_RO(TemplatesPath, Str, GetTemplatesPath);
        ULV_PROP_ACC_RO(DataPath, Str, GetDataPath);
        ULV_PROP_ACC_RO(HelpPath, Str, GetHelpPath);
        ULV_PROP_ACC_RO(ConfigsPath, Str, GetConfigsPath);
        ULV_PROP_ACC_RO(ColumnInfoPath, Str, GetColumnInfoPath);
        ULV_PROP_ACC_RO(MiscPath, Str, GetMiscPath);
        ULV_PROP_ACC_RO(BusinModulesPath, Str, GetBusinModulesPath);
        ULV_PROP_ACC_RO(BusinConfigPath, Str, GetBusinConfigPath);
        ULV_PROP_ACC_RO(BaseModulesPath, Str, GetBaseModulesPath);
        ULV_PROP_ACC_RO(ImagesPath, Str, GetImagesPath);
        ULV_PROP_ACC_RO(BplPath, Str, GetBplPath);
        ULV_PROP_ACC_RO(QueryDataPath, Str, GetQueryDataPath);
    }

    // Published fields (the name with an "F" in front).
    std::string FDbcFile;
    // Empty until UpdateByAppCode fills it; the INI methods open whatever name is here at the time
    // of the call.
    std::string FSysConfigFile;
    std::string FUserConfigFile;

private:
    // The view is copied into a string of its own, so the caller's buffer need not outlive the
    // call and ChangeProperty receives the same type as the field.
    void SetText(std::string& field, const char* name, std::string_view value) {
        ChangeProperty(field, name, std::string(value));
    }
    // The decrypted "SysConfig.dat", created (encrypted, empty) when the file is missing;
    // nullptr when it cannot be had. A failure is not kept: the next access tries again.
    rtl::TIniFile* SysConfigDat();
    // Encrypts the cache into "SysConfig.dat".
    // Throws rtl::Exception when it cannot.
    void SaveSysConfigDat();

    // Empty until the first successful decryption, then used for every later read and write. It
    // holds plain text in memory and has no file name of its own, so changes reach the disk only
    // through SaveSysConfigDat.
    std::optional<rtl::TIniFile> FSysConfigDatCache;
    uint32_t FMainViewHandle = 0;
    // FPath, FDUDIPath and FUserDataPath are the roots of the derived folders. FTempPath is empty
    // when there is no sub-application folder, and NewTempFileName then throws.
    std::string FTempPath, FCode, FPath, FDUDIPath, FProductCode, FName, FShortName, FVersion,
        FFrameLowVersion, FUserDataPath;
    // UpdateByAppCode sets this back to 0, so a value given through SetSJLY lasts until the next
    // update at most.
    int32_t FSJLY = 0;
    bool FEnable = false;
    bool FSFVossik = false;
};

}  // namespace framework
