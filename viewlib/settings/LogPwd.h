#pragma once

#include <string>

#include "viewlib/settings/SettingsEnv.h"

// The rules of the login password page: setting or changing the operator's local login
// password, and switching it off. The password and the switch are stored together or not at
// all.
namespace shellview::settings {

inline constexpr const char* EnterOldPasswordText = "请输入原密码。";
inline constexpr const char* PasswordsDifferText = "两次输入的密码不一致。";
inline constexpr const char* SameAsOldText = "新密码不能等于原密码。";
inline constexpr const char* OldPasswordWrongText = "原密码错误。";
inline constexpr const char* PasswordSaveFailedText = "密码保存失败。";
inline constexpr const char* PasswordChangedText = "修改密码成功。";
inline constexpr const char* PasswordSavedText = "保存密码成功。";
inline constexpr const char* SwitchSaveFailedText = "保存设置失败。";
inline constexpr const char* LoginPasswordOnText =
    "系统已为您启用登录密码验证功能，请先设置登录密码，保存成功后，您下次需输入密码，验证通过后"
    "方可进入系统。";
inline constexpr const char* LoginPasswordOffText = "登录密码验证功能已取消，请注意系统使用安全！";
inline constexpr const char* LoginPasswordOnLog = "启用登录密码验证功能。";
inline constexpr const char* LoginPasswordOffLog = "取消登录密码验证功能。";
inline constexpr const char* CancelPasswordEmptyText = "登录密码不能为空！";
inline constexpr const char* CancelDataChangedText = "界面数据有修改，是否需要保存？";

// Which edit a refusal sends the focus to.
enum class TPwdField { None, Old, New };

struct TPwdOutcome {
    TPwdField Focus = TPwdField::None;
    // The password and the switch were stored.
    bool Saved = false;
    // The checks passed and a store was tried (the edits are emptied).
    bool Tried = false;
};

class TLogPwd {
public:
    explicit TLogPwd(const TSettingsEnv& env);

    // The switch as it was stored when the page was made.
    bool WasOn() const { return FWasOn; }
    bool IsOn() const;
    // Saves the new password: `changing` in the change layout (the old one is checked);
    // `newCaption` is the new-password label, whose text names what is missing.
    TPwdOutcome DoSave(bool changing, const std::string& oldPassword,
                       const std::string& newPassword, const std::string& confirm,
                       const std::string& newCaption);
    // Switches the password off after the operator proved `verified`: an empty password and the
    // switch off, stored together. False (told why) when it was not stored.
    bool SwitchOff(const std::string& verified);
    // The cancel dialog's check of the password: 0, or the text to show.
    std::string Verify(const std::string& password) const;

private:
    const TSettingsEnv& FEnv;
    bool FWasOn = false;
};

}  // namespace shellview::settings
