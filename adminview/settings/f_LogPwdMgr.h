#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "adminview/settings/AdminSettingsEnv.h"
#include "viewlib/baseforms/DUDICustomDlg.h"
#include "viewlib/baseforms/DUDICustomForm.h"
#include "viewlib/settings/LogPwd.h"

// The earlier layout's login password page and the dialog that proves the password before it
// is switched off.
namespace adminview::settings {

// Asks for the current login password; Verified() once it matched. Made with new: it frees
// itself once its modal loop has ended.
class Tfrm_CancelLogSet : public shellview::forms::Tfrm_DUDICustomDlg {
public:
    explicit Tfrm_CancelLogSet(const TAdminSettingsEnv& env, QWidget* owner = nullptr);

    QLineEdit* edtPwd;
    QLabel* lblWarn;
    QPushButton* btnSaveSBMS;
    QPushButton* btnCloseSBMS;

    bool Verified() const { return FVerified; }
    // The password that was verified, for the store that follows.
    const std::string& Password() const { return FPassword; }

    void btnSaveSBMSClick();
    void btnCloseSBMSClick();

private:
    bool Verify();

    const TAdminSettingsEnv& FEnv;
    shellview::settings::TLogPwd FRules;
    bool FVerified = false;
    std::string FPassword;
};

class Tfrm_LogPwdMgr : public shellview::forms::Tfrm_DUDICustomForm {
public:
    explicit Tfrm_LogPwdMgr(const TAdminSettingsEnv& env, QWidget* owner = nullptr);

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

    const TAdminSettingsEnv& FEnv;
    shellview::settings::TLogPwd FRules;
};

}  // namespace adminview::settings
