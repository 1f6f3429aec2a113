/*
 * Puts the shared password-check body on a dialog with a save and a close button, and lets the
 * login password page run that dialog before it switches the password off. Both buttons go through
 * RunHandler, and the caller reads the result from the body's verified state.
 */
#include "shellview/settings/f_LogPwdMgr.h"

#include <QHBoxLayout>

#include "viewlib/panel/VornPanel.h"
#include "viewlib/settings/PageParts.h"

namespace shellview::settings {

Tfrm_CancelLogSet::Tfrm_CancelLogSet(const TSettingsEnv& env, QWidget* owner)
    : Tfrm_CustomDlgNew(owner), TCancelLogBody(env, *pnlBody) {
    setObjectName(QStringLiteral("Tfrm_CancelLogSet"));
    SetTitle(QString());
    resize(460, 260);
    auto* bottom = new QHBoxLayout(pnl_Bottom);
    bottom->setContentsMargins(0, 0, 20, 0);
    bottom->addStretch(1);
    btnSave = new QPushButton(QStringLiteral("保存"), pnl_Bottom);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setFixedSize(80, 30);
    bottom->addWidget(btnSave);
    btnCancel = new QPushButton(QStringLiteral("关闭"), pnl_Bottom);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setFixedSize(80, 30);
    bottom->addWidget(btnCancel);
    connect(btnSave, &QPushButton::clicked, this, [this] {
        RunHandler(FEnv, "Tfrm_CancelLogSet.btnSaveClick", [this] { btnSaveClick(); });
    });
    connect(btnCancel, &QPushButton::clicked, this, [this] {
        RunHandler(FEnv, "Tfrm_CancelLogSet.btnCancelClick", [this] { btnCancelClick(); });
    });
}

void Tfrm_CancelLogSet::btnSaveClick() {
    // A password that fails the check leaves the dialog open for another try.
    if (Verify()) done(QDialog::Accepted);
}

void Tfrm_CancelLogSet::btnCancelClick() {
    VerifyOnCancel();
    done(QDialog::Rejected);
}

bool Tfrm_LogPwdMgr::ConfirmCancelLogin(std::string& password) {
    Tfrm_CancelLogSet dialog(FEnv, this);
    dialog.ShowModal();
    // Verified() is asked instead of the dialog's result: closing ends with Rejected even when
    // VerifyOnCancel has just accepted the typed password. The password is written only on
    // success.
    if (!dialog.Verified()) return false;
    password = dialog.Password();
    return true;
}

}  // namespace shellview::settings
