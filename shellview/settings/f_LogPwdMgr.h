#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "viewlib/baseforms/CustomDlgNew.h"
#include "viewlib/baseforms/CustomFormEx.h"
#include "viewlib/settings/LogPwd.h"

// The login password page and the dialog that proves the password before it is switched off.
namespace shellview::settings {

// Asks for the current login password; Verified() once it matched.
class Tfrm_CancelLogSet : public forms::Tfrm_CustomDlgNew {
public:
    explicit Tfrm_CancelLogSet(const TSettingsEnv& env, QWidget* owner = nullptr);

    QLineEdit* edtPwd;
    QLabel* lblWarn;
    QPushButton* btnSave;
    QPushButton* btnCancel;

    bool Verified() const { return FVerified; }
    // The password that was verified, for the store that follows.
    const std::string& Password() const { return FPassword; }

    void btnSaveClick();
    void btnCancelClick();

private:
    bool Verify();

    const TSettingsEnv& FEnv;
    TLogPwd FRules;
    bool FVerified = false;
    std::string FPassword;
};

class Tfrm_LogPwdMgr : public forms::Tfrm_CustomEx {
public:
    explicit Tfrm_LogPwdMgr(const TSettingsEnv& env, QWidget* owner = nullptr);

    QToolButton* btnSave;
    QCheckBox* chkLogPwd;
    QWidget* pnlRows;
    QLabel* lbl1;
    QLabel* lbl2;
    QLabel* lbl3;
    QLabel* lbl4;
    QLabel* lbl5;
    QLabel* lbl6;
    QLineEdit* edtYMM;
    QLineEdit* edtXMM;
    QLineEdit* edtQRMM;

    // The change layout is on exactly while the old-password row shows.
    bool ChangeLayout() const { return !edtYMM->isHidden(); }

    void btnSaveClick();
    void chkLogPwdClick();

private:
    void SetFirstLayout(bool first);
    void SetRowsEnabled(bool enabled);
    void PutSwitch(bool checked);
    void ClearEdits();
    // Shows the cancel dialog; true with the proven password.
    bool ConfirmCancelLogin(std::string& password);

    const TSettingsEnv& FEnv;
    TLogPwd FRules;
};

}  // namespace shellview::settings
