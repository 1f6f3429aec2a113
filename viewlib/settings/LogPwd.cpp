/*
 * Sets, changes and removes the operator's local login password. DoSave checks the typed texts and
 * SwitchOff takes a password proved earlier; both then go through StoreTogether, which writes the
 * password and the switch in one transaction and puts the operator object back when the second
 * write or the commit fails. Refusals are shown here, and DoSave also tells the page which edit to
 * focus.
 */
#include "viewlib/settings/LogPwd.h"

#include "admincore/api/f_DKDJCompanyMgrIntf.h"
#include "dbgate/TransactionScope.h"
#include "rtl/Text.h"
#include "viewlib/settings/PasswordRules.h"

namespace shellview::settings {

namespace {

std::string ErrorOf(admincore::ICZYManager& op) {
    auto error = op.GetLastError();
    return error ? error->GetErrorMsg() : std::string();
}

// The password and the switch written in one transaction. `restore` is a password that
// verifies as the stored one did: the manager keeps the stored form in memory, and a rolled
// back write must not leave the new one there.
bool StoreTogether(const TSettingsEnv& env, admincore::ICZYManager& op,
                   const std::string& password, bool on, const std::string& restore,
                   const char* logName) {
    const rtl::Ref<dbgate::IDBMechanism> db = env.MainDB ? env.MainDB() : nullptr;
    if (!db) return false;
    // Read before SetSFQY, because the operator object keeps the new switch in memory even when
    // the save fails.
    const bool wasOn = op.GetSFQY();
    dbgate::TTransactionScope transaction(*db);
    if (!transaction.Started()) {
        env.ErrorLog(std::string(logName) + transaction.Error());
        return false;
    }
    if (op.SavePassword(password) == -1) {
        env.ErrorLog(std::string(logName) + ErrorOf(op));
        return false;
    }
    op.SetSFQY(on);
    std::string error;
    if (op.SaveUserInfo() == -1) {
        error = ErrorOf(op);
    } else if (transaction.Commit()) {
        return true;
    } else {
        error = transaction.Error();
    }
    op.SetSFQY(wasOn);
    // Restoring goes through SavePassword, which writes as well. It therefore runs only while the
    // transaction is still open, so that this write belongs to the same transaction and is not
    // made on its own.
    if (transaction.Started() && db->InTransaction()) op.SavePassword(restore);
    env.ErrorLog(std::string(logName) + error);
    return false;
}

}  // namespace

// The switch is remembered once: WasOn keeps this value after a later save or SwitchOff, while
// IsOn asks the operator each time.
TLogPwd::TLogPwd(const TSettingsEnv& env) : FEnv(env) { FWasOn = IsOn(); }

bool TLogPwd::IsOn() const {
    const rtl::Ref<admincore::ICZYManager> op = FEnv.Operators();
    return op && op->GetSFQY();
}

TPwdOutcome TLogPwd::DoSave(bool changing, const std::string& oldPassword,
                            const std::string& newPassword, const std::string& confirm,
                            const std::string& newCaption) {
    TPwdOutcome out;
    const rtl::Ref<admincore::ICZYManager> op = FEnv.Operators();
    if (!op) return out;
    const std::string old = rtl::Trim(oldPassword);
    const std::string fresh = rtl::Trim(newPassword);
    if (changing && old.empty()) {
        FEnv.Message(EnterOldPasswordText);
        out.Focus = TPwdField::Old;
        return out;
    }
    std::string rule;
    // The result is 1 for a missing password, 2 for two different ones and 3 for a broken rule.
    // Code 3 is reported only after the comparison with the stored password, so a reused password
    // gets that message first.
    const int checked = company::CheckNewPasswords(newPassword, confirm, *op, rule);
    if (checked == 1) {
        // The label doubles as the message: "请输入新密码：" becomes "请输入新密码。".
        FEnv.Message(rtl::ReplaceAll(newCaption, "：", "") + "。");
        out.Focus = TPwdField::New;
        return out;
    }
    if (checked == 2) {
        FEnv.Message(PasswordsDifferText);
        out.Focus = TPwdField::New;
        return out;
    }
    if (op->CheckPassword(fresh) == 0) {
        FEnv.Message(SameAsOldText);
        out.Focus = TPwdField::New;
        return out;
    }
    if (checked == 3) {
        FEnv.Message(rule);
        return out;
    }
    // Only the change layout has an old password to prove. It later serves as the text to restore,
    // so it must have matched the stored one.
    if (changing && op->CheckPassword(old) == -1) {
        FEnv.Message(OldPasswordWrongText);
        out.Focus = TPwdField::Old;
        return out;
    }
    out.Tried = true;
    // Without an old password in the first setting, an empty one stands for "none".
    if (!StoreTogether(FEnv, *op, fresh, true, changing ? old : std::string(),
                       " Tfrm_LogPwdMgr.btnSaveClick:")) {
        FEnv.Message(PasswordSaveFailedText);
        return out;
    }
    FEnv.Message(changing ? PasswordChangedText : PasswordSavedText);
    out.Saved = true;
    return out;
}

bool TLogPwd::SwitchOff(const std::string& verified) {
    const rtl::Ref<admincore::ICZYManager> op = FEnv.Operators();
    // `verified` is what StoreTogether writes back on failure, so it must be the password that is
    // still stored.
    if (!op || !StoreTogether(FEnv, *op, "", false, verified, "Tfrm_LogPwdMgr.chkLogPwdClick:")) {
        FEnv.Message(SwitchSaveFailedText);
        return false;
    }
    FEnv.Message(LoginPasswordOffText);
    FEnv.OperationLog(LoginPasswordOffLog);
    return true;
}

// An empty result means the password was accepted; a missing operator counts as a refusal.
std::string TLogPwd::Verify(const std::string& password) const {
    const std::string typed = rtl::Trim(password);
    if (typed.empty()) return CancelPasswordEmptyText;
    const rtl::Ref<admincore::ICZYManager> op = FEnv.Operators();
    if (!op) return "密码错误！";
    if (op->CheckPassword(typed) == -1) return ErrorOf(*op);
    return {};
}

}  // namespace shellview::settings
