/*
 * Saves the certificate type of the sub-application and changes the declaration password on the
 * tax server. SaveSettings sets the order: the forced verification flag, the type, then the
 * password, and a refused type ends the save before the password is looked at. Wrong old passwords
 * are counted by a login lock, which keeps its state in the user configuration through callbacks
 * made in the constructor. A refused password reaches the caller as a shown message plus the edit
 * to focus.
 */
#include "viewlib/settings/DeclareSecurity.h"

#include <QDialog>
#include <QString>
#include <exception>
#include <filesystem>
#include <system_error>

#include "framework/f_Debug.h"
#include "rtl/Format.h"
#include "rtl/Text.h"
#include "viewlib/settings/f_FrmSZSBMM.h"

namespace shellview::settings {

namespace fs = std::filesystem;

namespace {

constexpr const char* LockSection = "PassWordWait";

// The result codes that DoChangePwd takes as "not changed". Code 2 is absent because it is handled
// before this test. A code not listed counts as success, so a new refusal code has to be added
// here.
bool IsRefusal(int32_t code) {
    return code == -1 || code == 1 || code == 8001 || code == 9001 || code == 9002 ||
           code == 9999;
}

}  // namespace

bool AskOnlineAccount(const TSettingsEnv& env, framework::IKjywrInfo& agent,
                      const std::string& cancelText) {
    if (!agent.GetDZBSZH().empty()) return true;
    std::string answer;
    // A blank answer asks again: the loop ends only on text that survives the trim, or on
    // cancelling.
    while (answer.empty()) {
        answer.clear();
        if (!env.AskText("请输入网上报税账号", answer)) {
            env.Message(cancelText);
            return false;
        }
        answer = rtl::Trim(answer);
    }
    const std::string taxNumber = agent.GetKJYWRBM();
    // With tax number 310101 the answer "310101-01" is kept whole, suffix included. "310102-01" is
    // refused at once, without a second question.
    if (AccountPrefix(answer) == taxNumber) {
        agent.SetDZBSZH(answer);
        return true;
    }
    env.Message(rtl::Format("网上报税账号前%d位应与当前企业纳税人识别号[%s]一致，请检查！",
                            {static_cast<int>(QString::fromStdString(taxNumber).size()),
                             taxNumber}));
    return false;
}

// The tax number starts each key, so the wrong tries of one agent do not lock another agent in the
// same user configuration.
login::TLockProfile SbmmLockProfile(const std::string& taxNumber) {
    login::TLockProfile profile;
    profile.WaitKey = taxNumber + "SBMMWaitSecond";
    profile.LastKey = taxNumber + "SBMMLastWrongTime";
    profile.CheckKey = taxNumber + "SBMMLockCheck";
    profile.WrongPrefix = "原密码错误！您还有";
    profile.LockedText = SbmmLockedText;
    return profile;
}

// The callbacks hold `this`, so the object must stay at its address while they are in use. The tax
// number of the lock is read once here: after a change of agent, a new object is needed to get
// that agent's lock.
TDeclareSecurity::TDeclareSecurity(const TSettingsEnv& env) : FEnv(env) {
    ShowSetSbmm = [this] { return ShowSetSBMMDialog(FEnv); };
    login::TLockStore store;
    store.Read = [this](std::string_view key, std::string_view def) {
        return FEnv.ReadUser(LockSection, std::string(key), std::string(def));
    };
    store.Write = [this](std::string_view key, std::string_view value) {
        FEnv.WriteUser(LockSection, std::string(key), std::string(value));
    };
    store.Encode = FEnv.Encode;
    store.Decode = FEnv.Decode;
    FLock = std::make_unique<login::TLoginLock>(store, FEnv.Now,
                                                SbmmLockProfile(AgentTaxNumber(FEnv)));
}

bool TDeclareSecurity::Resume() { return FLock->Resume(); }

bool TDeclareSecurity::LoadCertTypes(std::string& message) {
    FTypes = {};
    message.clear();
    const fs::path file = fs::path(FEnv.ClientPath()) / forms::CryptConfigEntry;
    std::error_code ec;
    // The error_code form of exists does not throw, so a path that cannot be examined is reported
    // as missing.
    if (!fs::exists(file, ec)) {
        message = CryptConfigMissingText;
        return false;
    }
    try {
        if (forms::ReadCertTypes(file, FTypes)) return true;
    } catch (const std::exception&) {
    }
    // A read that fails halfway may have filled some types. Emptying them again makes
    // PreselectedIndex return -1.
    FTypes = {};
    message = forms::CryptConfigInvalidText;
    return false;
}

int TDeclareSecurity::PreselectedIndex() const {
    if (FTypes.Names.empty()) return -1;
    const std::string recorded = FEnv.ReadUser(AgentTaxNumber(FEnv), "cryptType", "");
    for (size_t i = 0; i < FTypes.Names.size(); ++i)
        if (FTypes.Names[i] == recorded) return static_cast<int>(i);
    return 0;
}

bool TDeclareSecurity::ForcedVerification() const {
    return FEnv.ReadUser(AgentTaxNumber(FEnv), "qzaqyz", "0") == "1";
}

void TDeclareSecurity::SaveSettings(std::optional<bool> forced, const std::string& selectedCode,
                                    bool passwordPanel, const std::string& oldPassword,
                                    const std::string& newPassword,
                                    const std::string& confirmation, TField& focus) {
    focus = TField::None;
    // Without a value the stored flag is left alone. It is written first, so it stays even when
    // the type or the password is refused afterwards.
    if (forced) FEnv.WriteUser(AgentTaxNumber(FEnv), "qzaqyz", *forced ? "1" : "0");
    if (!SaveCertType(selectedCode)) return;
    bool done = true;
    const bool typed = !rtl::Trim(oldPassword).empty() || !rtl::Trim(newPassword).empty() ||
                       !rtl::Trim(confirmation).empty();
    // A refused password holds back only the success text. The type has passed by then, and the
    // log entry below reads it back through GetCryptType.
    if (passwordPanel && typed) done = ChangePassword(oldPassword, newPassword, confirmation, focus);
    if (done) FEnv.Message(SecuritySavedText);
    FEnv.OperationLog(rtl::Format("用户设置申报安全类型为[%s]",
                                  {FEnv.GetCryptType(FEnv.SubAppCode())}));
}

bool TDeclareSecurity::SaveCertType(const std::string& selectedCode) {
    const std::string subApp = FEnv.SubAppCode();
    // An unchanged type returns before the account question and the security check, so a save that
    // only changes the password is not held up by them.
    if (FEnv.GetCryptType(subApp) == selectedCode) return true;
    if (selectedCode == UsbKeyCertType && IsCertRegion(FEnv.RegionCode())) {
        const rtl::Ref<framework::IKjywrInfo> agent = FEnv.Agent();
        if (!agent) return false;
        if (FEnv.NeedDZBSZH() && !AskOnlineAccount(FEnv, *agent, "申报安全类型设置失败"))
            return false;
        std::string error;
        if (FEnv.SecurityCheck(agent.Get(), error) == -1) {
            FEnv.Message(error);
            FEnv.Message(CertTypeFailedText);
            return false;
        }
        agent->SetGXSJ(0);
        if (FEnv.UpdateCompanyInfo(agent.Get(), error) == -1) {
            FEnv.Message(error);
            FEnv.Message(CertTypeFailedText);
            return false;
        }
    }
    FEnv.Splash("正在保存申报安全类型设置。");
    try {
        // The splash must be closed before an exception leaves, or it would stay on the screen;
        // the exception itself goes on to the caller.
        FEnv.SetCryptType(subApp, selectedCode);
    } catch (...) {
        FEnv.CloseSplash();
        throw;
    }
    FEnv.CloseSplash();
    // SetCryptType gives no result that is used here, so success is judged by reading the current
    // type back: empty means it was not set.
    if (FEnv.CurrentCryptType().empty()) {
        FEnv.Message(forms::CertSetFailedText);
        return false;
    }
    return true;
}

bool TDeclareSecurity::ChangePassword(const std::string& oldText, const std::string& newText,
                                      const std::string& confirmText, TField& focus) {
    focus = TField::None;
    const std::string oldPassword = rtl::Trim(oldText);
    const std::string newPassword = rtl::Trim(newText);
    const std::string confirmation = rtl::Trim(confirmText);
    auto refuse = [&](const std::string& text, TField field) {
        FEnv.Message(text);
        focus = field;
        return false;
    };
    // With this check on, the rule runs before the tests for blank texts below. An empty
    // confirmation is therefore judged by the rule first, and a refusal moves no focus.
    if (FEnv.CheckSBMM()) {
        std::string message;
        if (FEnv.CheckSBMMRule(confirmation, message) == -1 ||
            FEnv.CheckSBMMRule(newPassword, message) == -1)
            return refuse(message, TField::None);
    }
    // A company without a password has no old one to type: it sets its first one, before the
    // old password is asked for.
    if (!FEnv.GetSFSZSBMM()) {
        // The local flag says no password, so the question is asked again through CheckSFSZSBMM.
        // If a password exists after all, the flag is corrected and the normal change goes on.
        // Otherwise the dialog's result decides, and the three typed texts are not used.
        bool isSet = false;
        std::string message;
        FEnv.ShowProgress("正在查询申报密码设置状态，请稍候", "进度");
        const int32_t result = FEnv.CheckSFSZSBMM(isSet, message);
        FEnv.HideProgress();
        if (result != 0) return refuse(message, TField::None);
        if (!isSet) return ShowSetSbmm() == QDialog::Accepted;
        FEnv.SetSFSZSBMM(true);
    }
    if (oldPassword.empty()) return refuse("请输入原密码。", TField::Old);
    if (newPassword.empty()) return refuse("请输入新密码。", TField::New);
    if (confirmation.empty()) return refuse("请确认新密码。", TField::Confirm);
    if (newPassword != confirmation) return refuse("两次输入的新密码不一致。", TField::New);
    const rtl::Ref<framework::IKjywrInfo> agent = FEnv.Agent();
    const std::string swdjzh = agent ? agent->GetSWDJZH() : std::string();
    // For the number 310101123456789 the forbidden password is 456789. The length test also keeps
    // the start given to substr from wrapping around on shorter numbers, which skip this rule.
    if (swdjzh.size() >= 6 && rtl::SameText(newPassword, swdjzh.substr(swdjzh.size() - 6)))
        return refuse("新密码不能为您企业税号后六位，请重新设置！", TField::New);
    std::string message;
    if (DoChangePwd(oldPassword, newPassword, message)) {
        FEnv.SetSBMMPWD(newPassword);
        return true;
    }
    return refuse(message, TField::None);
}

bool TDeclareSecurity::DoChangePwd(const std::string& oldPassword,
                                   const std::string& newPassword, std::string& message) {
    constexpr const char* Name = "TfrmSbmm.DoChangePwd";
    framework::DebugEnter(Name);
    bool changed = false;
    FEnv.ShowProgress("正在处理中...", "进度");
    try {
        const int32_t result = FEnv.PostSbmmChange(FEnv.SbmmDigest(oldPassword),
                                                   FEnv.SbmmDigest(newPassword), message);
        if (result == 2) {
            // Code 2 stands for a wrong old password: the lock counts the try, and its text
            // replaces the one from PostSbmmChange.
            message = FLock->WrongPassword();
        } else if (!IsRefusal(result)) {
            FLock->Reset();
            const rtl::Ref<framework::IKjywrInfo> agent = FEnv.Agent();
            if (agent)
                FEnv.WriteUser("SysConfig", "ResetedSBMM_" + std::to_string(agent->GetKJYWRID()),
                               "1");
            changed = true;
        }
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[") + Name + "]" + e.what());
    } catch (...) {
        framework::DebugLogError(std::string("[") + Name + "]");
    }
    // Exceptions are swallowed above, so this point is reached on failure too: the progress window
    // closes and the caller gets false.
    FEnv.HideProgress();
    framework::DebugLeave(Name);
    return changed;
}

}  // namespace shellview::settings
