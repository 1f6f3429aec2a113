#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <type_traits>

#include "viewlib/baseforms/CustomFormEx.h"
#include "viewlib/baseforms/DUDICustomForm.h"
#include "viewlib/settings/DeclareSecurity.h"

namespace viewlib {
class TUlvComboBox;
class TVornPanel;
}  // namespace viewlib

// The declaration security page: the certificate type and the declaration password's change
// while the password type is chosen. The entry plug-in's build (on Tfrm_CustomEx) adds the forced
// verification after login; the main window's (on Tfrm_DUDICustomForm) shows the passwords on
// request instead, with a lower tab.
namespace shellview::settings {

template <class TBase>
class TDeclareSecurityPage : public TBase {
public:
    explicit TDeclareSecurityPage(const TSettingsEnv& env, QWidget* owner = nullptr);
    ~TDeclareSecurityPage() override;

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
    // The entry plug-in's build only.
    QCheckBox* chkQZAQYZ = nullptr;
    // The main window's build only: "显示密码".
    QCheckBox* chkShowSBMM = nullptr;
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
    static constexpr bool MainWindow = std::is_same_v<TBase, forms::Tfrm_DUDICustomForm>;

    void RefreshPasswordPanel();
    void ShowLock(bool locked);
    std::string SelectedCode() const;

    const TSettingsEnv& FEnv;
    TDeclareSecurity FRules;
    bool FLoaded = false;
};

extern template class TDeclareSecurityPage<forms::Tfrm_CustomEx>;
extern template class TDeclareSecurityPage<forms::Tfrm_DUDICustomForm>;

class Tfrm_DeclareSecuritySet : public TDeclareSecurityPage<forms::Tfrm_CustomEx> {
public:
    using TDeclareSecurityPage::TDeclareSecurityPage;
};

}  // namespace shellview::settings
