#pragma once

#include <string>

#include "adminview/settings/AdminSettingsEnv.h"
#include "host/InstallLayout.h"

// The rules of the application-mode page: one company or several, kept in the user
// configuration; several put a launcher of the multi-company program on the user's desktop.
namespace adminview::settings {

inline constexpr const char* AppModeSection = "SysConfig";
inline constexpr const char* AppModeKey = "AppMode";
inline constexpr const char* SingleMode = "1";
inline constexpr const char* MultiMode = "2";
inline constexpr const char* ShortcutFile = "Borvane.desktop";
inline constexpr const char* ShortcutTitle = "Borvane";
// In the installation's root, laid there by the host.
inline constexpr const char* MultiProgram = host::MultiCompanyLauncherEntry;
inline constexpr const char* AppModeSaved = "保存成功。";
inline constexpr const char* ShortcutFailed = "应用模式已保存，桌面快捷方式生成失败，请检查桌面文件夹。";
inline constexpr const char* OfferShortcutText =
    "系统检测当前为多企业模式，是否需要在桌面为您生成多企业管理版软件快捷方式？";

// The launcher's text: a desktop entry that starts `program` in its folder. Empty when the path
// cannot be written into one (a line break or another control character).
std::string ShortcutEntry(const std::string& program);

class TAppMode {
public:
    explicit TAppMode(const TAdminSettingsEnv& env) : FEnv(env) {}

    // The stored mode; none stored: several when a launcher is on the desktop.
    bool LoadMulti() const;
    // A launcher of the multi-company program, in any letter case, is on the desktop.
    bool ShortcutPresent() const;
    // Writes the launcher (over an existing one); false when it could not be written.
    bool CreateShortcut() const;
    // Removes every launcher of the multi-company program from the desktop.
    void DeleteShortcuts() const;
    // The first tick after showing: several companies and no launcher offers one.
    void OfferShortcut(bool multi) const;
    void Save(bool multi) const;

private:
    const TAdminSettingsEnv& FEnv;
};

}  // namespace adminview::settings
