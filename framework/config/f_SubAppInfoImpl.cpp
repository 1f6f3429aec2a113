/*
 * Fills a sub-application's descriptor from the platform manager, then serves temporary file names
 * and three configuration stores from it. UpdateByAppCode has to run first: it sets the folders
 * and file names the other methods work from. The two plain INI files are reopened on every call,
 * while "SysConfig.dat" is decrypted once into a cache and encrypted again as a whole after each
 * write. Configuration access runs inside the RunGuarded helpers, and the reads hand them the
 * caller's default as the fallback. NewTempFileName is unguarded, so its exceptions reach the
 * caller.
 */
#include "framework/config/f_SubAppInfoImpl.h"

#include <filesystem>
#include <random>
#include <system_error>

#include "framework/f_Accessors.h"
#include "framework/f_CommonIntf.h"
#include "framework/f_Debug.h"
#include "framework/f_FileText.h"
#include "framework/f_VarConstIntf.h"
#include "host/IPlatformManager.h"
#include "rtl/Exceptions.h"
#include "rtl/FileSafety.h"
#include "rtl/Format.h"
#include "rtl/Guid.h"
#include "svclib/IBaseFuncs.h"

namespace framework {

namespace {

namespace fs = std::filesystem;

std::string NewGuidText() {
    std::random_device random;
    auto next = [&random] { return static_cast<uint32_t>(random()); };
    rtl::Guid g;
    g.D1 = next();
    g.D2 = static_cast<uint16_t>(next());
    // Keeps 12 random bits and puts the version digit on top: 0xABCD becomes 0x0BCD, then 0x4BCD.
    g.D3 = static_cast<uint16_t>((next() & 0x0FFF) | 0x4000);  // random, version 4
    for (auto& b : g.D4) b = static_cast<uint8_t>(next());
    // Forces the two top bits to 10, the standard GUID variant: 0xFF becomes 0xBF. It has to
    // follow the loop, which would overwrite it.
    g.D4[0] = static_cast<uint8_t>((g.D4[0] & 0x3F) | 0x80);
    return g.ToString();
}

// Compares whole path components, so "a/../b" is caught while a folder named "a..b" passes.
bool HasParentStep(const fs::path& p) {
    for (const auto& part : p) {
        if (part == "..") return true;
    }
    return false;
}

}  // namespace

int32_t TSubAppInfo::Init() {
    TDebugScope scope("TSubAppInfo.Init");
    return 0;
}

std::string TSubAppInfo::NewTempFileName(std::string_view ext, std::string_view subFolder) {
    if (FTempPath.empty()) throw rtl::Exception("子系统临时目录为空！");
    const fs::path sub(subFolder);
    // An absolute subfolder or one with ".." is refused before any folder is made, since the
    // result must stay below FTempPath.
    if (sub.is_absolute() || HasParentStep(sub)) {
        throw rtl::Exception(rtl::Format("临时子目录[%s]无效！", {subFolder}));
    }
    // A '/' in the extension would move the file into another folder than the one created below.
    if (ext.find('/') != std::string_view::npos) {
        throw rtl::Exception(rtl::Format("文件扩展名[%s]无效！", {ext}));
    }
    // Plain concatenation: FTempPath has to end in '/', as the value set by UpdateByAppCode does.
    // With "/opt/app/temp/" and "req" the folder is "/opt/app/temp/req".
    std::string folder = FTempPath + std::string(subFolder);
    rtl::CreatePrivateFolders(folder);
    // back() needs a non-empty string, which the check of FTempPath at the top guarantees. An
    // empty subfolder leaves the '/' already there, so none is doubled.
    if (folder.back() != '/') folder += '/';
    return folder + NewGuidText() + std::string(ext);
}

std::string TSubAppInfo::ReadSysConfigIni(std::string_view section, std::string_view key,
                                          std::string_view def) {
    // The file is opened anew for each read, so a change made by another writer is seen at the
    // next call.
    return RunGuardedAs<std::string>(
        GetErrorInfo().Get(), "TSubAppInfo.ReadSysConfigIni", std::string(def),
        [&] { return rtl::TIniFile(FSysConfigFile).ReadString(section, key, def); });
}

std::string TSubAppInfo::ReadUserConfig(std::string_view section, std::string_view key,
                                        std::string_view def) {
    return RunGuardedAs<std::string>(
        GetErrorInfo().Get(), "TSubAppInfo.ReadUserConfig", std::string(def),
        [&] { return rtl::TIniFile(FUserConfigFile).ReadString(section, key, def); });
}

bool TSubAppInfo::WriteSysConfigIni(std::string_view section, std::string_view key,
                                    std::string_view value) {
    return RunGuardedBool(GetErrorInfo().Get(), "TSubAppInfo.WriteSysConfigIni", [&] {
        rtl::TIniFile ini(FSysConfigFile);
        ini.WriteString(section, key, value);
        // The object lives only inside this lambda, so the edit is flushed here, where a failure
        // is still caught by the guard.
        ini.UpdateFile();
    });
}

bool TSubAppInfo::WriteUserConfig(std::string_view section, std::string_view key,
                                  std::string_view value) {
    return RunGuardedBool(GetErrorInfo().Get(), "TSubAppInfo.WriteUserConfig", [&] {
        rtl::TIniFile ini(FUserConfigFile);
        ini.WriteString(section, key, value);
        ini.UpdateFile();
    });
}

bool TSubAppInfo::UserConfigSectionExists(std::string_view section) {
    return RunGuardedBool(GetErrorInfo().Get(), "TSubAppInfo.UserConfigSectionExists",
                          [&] { return rtl::TIniFile(FUserConfigFile).SectionExists(section); });
}

void TSubAppInfo::EraseUserConfigSection(std::string_view section) {
    RunGuarded(GetErrorInfo().Get(), "TSubAppInfo.EraseUserConfigSection", [&] {
        rtl::TIniFile ini(FUserConfigFile);
        // An absent section ends the call before UpdateFile, so the file is not rewritten for
        // nothing.
        if (!ini.SectionExists(section)) return;
        ini.EraseSection(section);
        ini.UpdateFile();
    });
}

rtl::TIniFile* TSubAppInfo::SysConfigDat() {
    // The pointer leads into the cache held by this object; callers must not delete it or keep it
    // beyond the object's life.
    if (FSysConfigDatCache) return &*FSysConfigDatCache;
    // Without a folder the file name would be relative to wherever the process runs.
    if (FPath.empty()) return nullptr;
    const std::string file = GetSysConfigDatFile();
    auto funcs = GetBaseFuncs();
    const std::string key = GetGlobalVars()->GetConfigFileKey();
    std::error_code ec;
    // A missing file is first written in encrypted form and then read back below by the same route
    // as an existing one, so both cases end in the same cache.
    if (!fs::exists(file, ec)) {
        std::string cipher;
        if (!funcs->EncryptBytes("", key, cipher)) return nullptr;
        rtl::ReplaceFileAtomically(file, cipher);
    }
    std::string plain;
    // Leaving before the cache is filled matters: WriteSysConfigDat then gets nullptr and throws,
    // and a file that could not be decrypted is not replaced.
    if (!funcs->DecryptBytes(LoadStringFromFile(file), key, plain)) return nullptr;
    // No file name: the decrypted text must never be written anywhere but in encrypted form.
    FSysConfigDatCache = rtl::TIniFile::FromText(plain);
    return &*FSysConfigDatCache;
}

void TSubAppInfo::SaveSysConfigDat() {
    const std::string file = GetSysConfigDatFile();
    std::string cipher;
    // Needs a filled cache, as the optional is dereferenced unchecked; WriteSysConfigDat ensures
    // this by calling SysConfigDat first. Encryption finishes before the file is touched, so a
    // failure there leaves the previous file in place.
    if (!GetBaseFuncs()->EncryptBytes(FSysConfigDatCache->ToText(),
                                      GetGlobalVars()->GetConfigFileKey(), cipher)) {
        throw rtl::Exception(rtl::Format("加密系统配置文件[%s]出错！", {file}));
    }
    rtl::ReplaceFileAtomically(file, cipher);
}

std::string TSubAppInfo::ReadSysConfigDat(std::string_view section, std::string_view key,
                                          std::string_view def) {
    return RunGuardedAs<std::string>(
        GetErrorInfo().Get(), "TSubAppInfo.ReadSysConfigDat", std::string(def), [&] {
            // Even a read can create the file, because SysConfigDat makes a missing one. A null
            // answer means the store cannot be had, and the default is returned.
            const rtl::TIniFile* ini = SysConfigDat();
            return ini ? ini->ReadString(section, key, def) : std::string(def);
        });
}

bool TSubAppInfo::WriteSysConfigDat(std::string_view section, std::string_view key,
                                    std::string_view value) {
    return RunGuardedBool(GetErrorInfo().Get(), "TSubAppInfo.WriteSysConfigDat", [&] {
        rtl::TIniFile* ini = SysConfigDat();
        if (!ini) {
            throw rtl::Exception(
                rtl::Format("读取系统配置文件[%s]出错！", {GetSysConfigDatFile()}));
        }
        ini->WriteString(section, key, value);
        SaveSysConfigDat();
    });
}

int32_t TSubAppInfo::UpdateByAppCode(std::string_view code, std::string_view shortName) {
    return RunGuarded(GetErrorInfo().Get(), "TSubAppInfo.UpdateByAppCode", [&] {
        auto platform = GetGlobalVars()->GetPlatformManager();
        // Checked before Clear, so without a platform manager the descriptor keeps its former
        // values.
        if (!platform) throw rtl::Exception("创建门户代理平台组件接口失败！");
        Clear();
        SetCode(code);
        // An empty short name falls back to the platform's name for the code, the same text that
        // Name receives.
        SetShortName(shortName.empty() ? platform->GetSubAppName(code) : std::string(shortName));
        SetEnable(platform->IsSubAppEnabled(code));
        SetName(platform->GetSubAppName(code));
        // Always asks for code "57", whatever code the descriptor is being filled for.
        SetDUDIPath(platform->GetSubAppRootPath("57"));
        SetPath(platform->GetSubAppRootPath(code));
        SetUserDataPath(platform->GetSubAppUserDataPath(code));
        SetProductCode(platform->GetSubAppProductCode(code));
        SetVersion(platform->GetSubAppVersion(code));
        SetSJLY(0);
        SetFrameLowVersion(platform->GetSubAppFrameLowVersion(code));
        // These three have no setter and are assigned directly, without passing through
        // ChangeProperty.
        FDbcFile = platform->GetSubAppDbcFile(code);
        FSysConfigFile = platform->GetSubAppSysConfigFile(code);
        FUserConfigFile = platform->GetSubAppUserConfigFile(code);
        // A sub-application without a folder gets no temporary folder either: a relative one
        // would land wherever the process runs.
        SetTempPath(FPath.empty() ? std::string() : FPath + "temp/");
        // What lands there (requests, answers, decrypted files) is the user's alone; a folder
        // left readable by an older run is closed too.
        if (!FTempPath.empty()) {
            rtl::CreatePrivateFolders(FTempPath);
            std::error_code ec;
            // Replaces the mode with owner-only access (0700). The error code overload does not
            // throw on a file system error, so a refused change does not stop the update.
            fs::permissions(FTempPath, fs::perms::owner_all, ec);
        }
        // Runs for an empty path too, so the base functions are told about every change of the
        // folder, including its absence.
        GetBaseFuncs()->SetTempFolder(FTempPath, 1);
    });
}

}  // namespace framework
