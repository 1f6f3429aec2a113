#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QToolButton>
#include <string>

#include "viewlib/settings/LogPwd.h"

// The login password page's body and its cancel dialog's body, the same in both view plug-ins:
// each plug-in's page and dialog add only their form, buttons and the dialog they show.
namespace shellview::settings {

// The banner, the password row and its warning of the dialog that proves the password before
// the login password is switched off.
class TCancelLogBody {
public:
    QLineEdit* edtPwd;
    QLabel* lblWarn;

    bool Verified() const { return FVerified; }
    // The password that was verified, for the store that follows.
    const std::string& Password() const { return FPassword; }

protected:
    // Lays the body out on `client`; the environment must outlive the dialog.
    TCancelLogBody(const TSettingsEnv& env, QWidget& client);
    ~TCancelLogBody() = default;
    TCancelLogBody(const TCancelLogBody&) = delete;
    TCancelLogBody& operator=(const TCancelLogBody&) = delete;

    // The confirm button: true once the typed password matched.
    bool Verify();
    // The cancel button: typed text is checked only when the user asks to keep it.
    void VerifyOnCancel();

    const TSettingsEnv& FEnv;

private:
    TLogPwd FRules;
    bool FVerified = false;
    std::string FPassword;
};

class TLogPwdSheet {
public:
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

protected:
    // Lays the rows out on `page` under its toolbar, in the layout of what is stored; the
    // environment must outlive the page.
    TLogPwdSheet(const TSettingsEnv& env, QWidget& page, QToolBar& toolbar);
    virtual ~TLogPwdSheet() = default;
    TLogPwdSheet(const TLogPwdSheet&) = delete;
    TLogPwdSheet& operator=(const TLogPwdSheet&) = delete;

    // Shows the plug-in's cancel dialog; true with the proven password.
    virtual bool ConfirmCancelLogin(std::string& password) = 0;

    const TSettingsEnv& FEnv;

private:
    void SetFirstLayout(bool first);
    void SetRowsEnabled(bool enabled);
    void PutSwitch(bool checked);
    void ClearEdits();

    TLogPwd FRules;
};

}  // namespace shellview::settings
