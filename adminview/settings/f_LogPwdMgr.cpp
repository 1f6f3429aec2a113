/*
 * Asks for the current login password before the password page switches it off. ConfirmCancelLogin
 * opens the dialog, the shared body checks what was typed, and the answer is read from that body
 * once the modal loop is over.
 */
#include "adminview/settings/f_LogPwdMgr.h"

#include <QHBoxLayout>

#include "viewlib/panel/VornPanel.h"
#include "viewlib/settings/PageParts.h"

namespace adminview::settings {

using shellview::settings::RunHandler;

// The dialog base is constructed first, so pnlDlgClient exists when the body puts its widgets
// there; the order of the base classes matters.
Tfrm_CancelLogSet::Tfrm_CancelLogSet(const TAdminSettingsEnv& env, QWidget* owner)
    : Tfrm_DUDICustomDlg(owner), TCancelLogBody(env, *pnlDlgClient) {
    setObjectName(QStringLiteral("Tfrm_CancelLogSet"));
    SetTitle(QStringLiteral("取消启用登录密码"));
    resize(460, 260);
    auto* bottom = new QHBoxLayout(pnl_Bottom);
    bottom->setContentsMargins(0, 0, 20, 0);
    bottom->addStretch(1);
    btnSaveSBMS = new QPushButton(QStringLiteral("确认"), pnl_Bottom);
    btnSaveSBMS->setObjectName(QStringLiteral("btnSaveSBMS"));
    btnSaveSBMS->setFixedSize(80, 30);
    bottom->addWidget(btnSaveSBMS);
    btnCloseSBMS = new QPushButton(QStringLiteral("取消"), pnl_Bottom);
    btnCloseSBMS->setObjectName(QStringLiteral("btnCloseSBMS"));
    btnCloseSBMS->setFixedSize(80, 30);
    bottom->addWidget(btnCloseSBMS);
    connect(btnSaveSBMS, &QPushButton::clicked, this, [this] {
        RunHandler(FEnv, "Tfrm_CancelLogSet.btnSaveSBMSClick", [this] { btnSaveSBMSClick(); });
    });
    connect(btnCloseSBMS, &QPushButton::clicked, this, [this] {
        RunHandler(FEnv, "Tfrm_CancelLogSet.btnCloseSBMSClick", [this] { btnCloseSBMSClick(); });
    });
    // The title bar's close button cancels as the cancel button does.
    disconnect(sbtn_Close, &QToolButton::clicked, nullptr, nullptr);
    // The disconnect dropped every receiver of this signal, so a click runs the cancel handler
    // alone.
    connect(sbtn_Close, &QToolButton::clicked, this, [this] {
        RunHandler(FEnv, "Tfrm_CancelLogSet.btnCloseSBMSClick", [this] { btnCloseSBMSClick(); });
    });
}

void Tfrm_CancelLogSet::btnSaveSBMSClick() {
    // A failed check leaves the dialog open for another try.
    if (Verify()) done(QDialog::Accepted);
}

void Tfrm_CancelLogSet::btnCloseSBMSClick() {
    // The dialog closes as rejected whatever this call finds, which is why ConfirmCancelLogin goes
    // by Verified and not by the modal result.
    VerifyOnCancel();
    done(QDialog::Rejected);
}

bool Tfrm_LogPwdMgr::ConfirmCancelLogin(std::string& password) {
    // No owner; the dialog frees itself after its modal loop (deferred: its result is read
    // first).
    auto* dialog = new Tfrm_CancelLogSet(FAdminEnv);
    dialog->ShowModal();
    if (!dialog->Verified()) return false;
    // Written on success alone; otherwise the caller's string stays untouched.
    password = dialog->Password();
    return true;
}

}  // namespace adminview::settings
