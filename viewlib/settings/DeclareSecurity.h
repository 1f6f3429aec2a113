#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "viewlib/baseforms/SelectCA.h"
#include "viewlib/settings/LoginLock.h"
#include "viewlib/settings/SettingsEnv.h"

// The rules of the declaration security page: the certificate type of the sub-application, the
// forced verification after login, the change of the declaration password on the tax server
// with its five tries and 300-second lock, and the online tax-filing account that a USB key
// needs in the certificate regions.
namespace shellview::settings {

inline constexpr const char* PasswordCertType = "0006";
inline constexpr const char* UsbKeyCertType = "0013";
inline constexpr const char* CryptConfigMissingText = "申报设置文件不存在";
inline constexpr const char* SecuritySavedText = "申报安全设置保存成功。";
inline constexpr const char* CertTypeFailedText = "申报安全类型设置失败。";
inline constexpr const char* SbmmLockedText =
    "抱歉，您的原密码已输错5次，申报密码修改功能将锁定，请5分钟后再试。";

// Asks for the agent's online tax-filing account unless it has one; an answer whose part before
// "-" is the agent's tax number is kept in the agent record. `cancelText` on cancelling.
bool AskOnlineAccount(const TSettingsEnv& env, framework::IKjywrInfo& agent,
                      const std::string& cancelText);

// The user-configuration keys of the lock for an agent's tax number.
login::TLockProfile SbmmLockProfile(const std::string& taxNumber);

class TDeclareSecurity {
public:
    // The password edit a failed check puts the focus on.
    enum class TField { None, Old, New, Confirm };

    explicit TDeclareSecurity(const TSettingsEnv& env);

    // The lock as stored: true while it goes on (Save disabled).
    bool Resume();
    login::TLoginLock& Lock() { return *FLock; }

    // Reads cryptConfig.xml; false with the message to show.
    bool LoadCertTypes(std::string& message);
    const forms::TCertTypes& Types() const { return FTypes; }
    // The position of the agent's "cryptType" among the types, else 0; -1 without types.
    int PreselectedIndex() const;
    bool ForcedVerification() const;

    // The whole save: the forced verification (the main window's build has none and leaves it
    // alone), the type, then the password when one of the three texts is not blank. `focus`
    // names the edit of a failed password check.
    void SaveSettings(std::optional<bool> forced, const std::string& selectedCode, bool passwordPanel,
                      const std::string& oldPassword, const std::string& newPassword,
                      const std::string& confirmation, TField& focus);
    bool SaveCertType(const std::string& selectedCode);
    bool ChangePassword(const std::string& oldPassword, const std::string& newPassword,
                        const std::string& confirmation, TField& focus);
    // "6029"; false with the message to show.
    bool DoChangePwd(const std::string& oldPassword, const std::string& newPassword,
                     std::string& message);

    // The first setting of the password; ShowSetSBMMDialog by default.
    std::function<int()> ShowSetSbmm;

private:
    const TSettingsEnv& FEnv;
    forms::TCertTypes FTypes;
    std::unique_ptr<login::TLoginLock> FLock;
};

}  // namespace shellview::settings
