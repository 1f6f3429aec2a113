/*
 * Asks for the declaration password and has it verified, as a step that can be attached to the CA
 * manager's after-encrypt event. AskSbmmToken first returns if a token exists or the current type
 * needs none, then has a company without a password set one, and last opens TfrmSbmm or calls the
 * caller's own question. The dialog's result is not used: what counts afterwards is whether the
 * environment holds a token.
 */
#include "viewlib/settings/f_FrmSbmm.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <exception>
#include <memory>

#include "framework/ca/f_CAManagerIntf.h"
#include "framework/f_Debug.h"
#include "viewlib/panel/VornPanel.h"
#include "viewlib/settings/f_FrmSZSBMM.h"

namespace shellview::settings {

TfrmSbmm::TfrmSbmm(const TSettingsEnv& env, QWidget* owner) : Tfrm_CustomDlgNew(owner), FEnv(env) {
    setObjectName(QStringLiteral("TfrmSbmm"));
    SetTitle(QStringLiteral("申报密码校验"));
    resize(460, 250);
    const QFont font = SbmmDialogFont();
    auto* body = new QVBoxLayout(pnlBody);
    body->setContentsMargins(30, 16, 30, 10);
    body->setSpacing(14);
    body->addWidget(SbmmInfoPanel(
        QStringLiteral(" 为了您的申报安全，请输入申报密码，\n 校验通过后继续本次操作。"), pnlBody));
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    lblSbmm = new QLabel(QStringLiteral("申报密码："), pnlBody);
    lblSbmm->setFont(font);
    edtSbmm = SbmmEdit("edtSbmm", pnlBody);
    edtSbmm->setFont(font);
    edtSbmm->setPlaceholderText(QString::fromUtf8(SbmmHint));
    row->addWidget(lblSbmm);
    row->addWidget(edtSbmm, 1);
    body->addLayout(row);
    body->addStretch(1);

    auto* bottom = new QHBoxLayout(pnl_Bottom);
    bottom->setContentsMargins(0, 0, 20, 0);
    bottom->addStretch(1);
    btnOK = new QPushButton(QStringLiteral("确定"), pnl_Bottom);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("取消"), pnl_Bottom);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    for (QPushButton* b : {btnOK, btnCancel}) {
        b->setFont(font);
        b->setFixedSize(80, 30);
        bottom->addWidget(b);
    }
    // Enter in the edit confirms, through the default button.
    btnOK->setDefault(true);
    // An auto-default button takes over as the default while it has the focus; this keeps Enter
    // from going to Cancel.
    btnCancel->setAutoDefault(false);
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });
    edtSbmm->setFocus();
}

void TfrmSbmm::btnOKClick() {
    constexpr const char* Name = "TfrmSbmm.btnOKClick";
    framework::DebugEnter(Name);
    try {
        const std::string password = edtSbmm->text().trimmed().toStdString();
        if (password.empty()) {
            FEnv.Message(SbmmHint);
        } else {
            FEnv.ShowProgress(SbmmVerifyingText, "");
            // Lets the progress window paint before the verification holds up this thread.
            QCoreApplication::processEvents();
            btnOK->setEnabled(false);
            btnCancel->setEnabled(false);
            std::string message;
            // Starts as a failure, so an exception from VerifySbmm is handled like a refusal.
            int32_t result = -1;
            try {
                result = FEnv.VerifySbmm(password, message);
            } catch (...) {
                // Drops a half-filled message, so the general failure text is shown instead.
                message.clear();
            }
            btnOK->setEnabled(true);
            btnCancel->setEnabled(true);
            FEnv.HideProgress();
            raise();
            if (result == 0) {
                accept();
            } else {
                FEnv.Message(message.empty() ? std::string("申报密码校验失败。") : message);
                // The dialog stays open for another try, with the edit emptied and focused.
                edtSbmm->clear();
                edtSbmm->setFocus();
            }
        }
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[") + Name + "]" + e.what());
    }
    framework::DebugLeave(Name);
}

// Returns whether a token is there at the end, so false covers a type that needs none, a cancelled
// dialog and a failed check alike.
bool AskSbmmToken(const TSettingsEnv& env, const std::function<int()>& ask) {
    if (env.HasSbmmToken()) return true;
    if (env.CurrentCryptType() != SbmmTokenType) return false;
    // A company the server knows no password of has none to type: it sets its first one, which
    // every later check then asks for.
    if (!env.GetSFSZSBMM()) {
        bool isSet = false;
        std::string message;
        // A non-zero result means the state could not be learned; the code then goes on to ask for
        // the password rather than to set a new one.
        if (env.CheckSFSZSBMM(isSet, message) == 0) {
            if (isSet) {
                // The server knows a password, so the local flag is corrected and the next call
                // skips this query.
                env.SetSFSZSBMM(true);
            } else {
                env.Message(SbmmNotSetText);
                // Giving up here ends the whole step. After a successful setting the code goes on
                // to the question below, unless the new password has to be checked no further.
                if (ShowSetSBMMDialog(env) != QDialog::Accepted) return false;
            }
        }
    }
    if (ask) {
        // The returned number is ignored, as the token check below decides.
        ask();
    } else {
        TfrmSbmm dialog(env);
        dialog.ShowModal();
    }
    return env.HasSbmmToken();
}

// Takes its own copy of the environment. The shared pointer keeps it alive as long as the callback
// exists, which matters because the dialogs hold only a reference to it.
void AttachSbmmStep(framework::ICAManager& ca, TSettingsEnv env) {
    auto kept = std::make_shared<const TSettingsEnv>(std::move(env));
    ca.SetOnAfterEncrypt([kept](rtl::TObject*) { AskSbmmToken(*kept); });
}

// Clears the event whoever set it, so it should be called only while the step from AttachSbmmStep
// is the one attached.
void DetachSbmmStep(framework::ICAManager& ca) { ca.SetOnAfterEncrypt(nullptr); }

}  // namespace shellview::settings
