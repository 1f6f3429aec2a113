#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include "viewlib/baseforms/CustomFormEx.h"
#include "viewlib/settings/DeclareSecurity.h"

namespace viewlib {
class TUlvComboBox;
class TVornPanel;
}  // namespace viewlib

// The declaration security page: the certificate type, the declaration password's change while
// the password type is chosen, and the forced verification after login.
namespace shellview::settings {

class Tfrm_DeclareSecuritySet : public forms::Tfrm_CustomEx {
public:
    explicit Tfrm_DeclareSecuritySet(const TSettingsEnv& env, QWidget* owner = nullptr);
    ~Tfrm_DeclareSecuritySet() override;

    QToolButton* btnSave;
    viewlib::TVornPanel* pnlTime;
    QLabel* lblTime;
    QTabWidget* pgConfig;
    QLabel* lblCertSet;
    viewlib::TUlvComboBox* cbbCertType;
    viewlib::TVornPanel* vornpnlModifyPwd;
    QLineEdit* edtYMM;
    QLineEdit* edtXMM;
    QLineEdit* edtQRMM;
    QLabel* lblHint1;
    QLabel* lblHint2;
    QCheckBox* chkQZAQYZ;
    QTimer* tmrSBMM;

    TDeclareSecurity& Rules() { return FRules; }

    void FormShow();
    void btnSaveClick();
    void cbbCertTypeSelect() { RefreshPasswordPanel(); }
    // One second of the lock.
    void tmrSBMMTimer();
    bool IsPasswordTypeSelected() const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void RefreshPasswordPanel();
    void ShowLock(bool locked);
    std::string SelectedCode() const;

    const TSettingsEnv& FEnv;
    TDeclareSecurity FRules;
    bool FLoaded = false;
};

}  // namespace shellview::settings
