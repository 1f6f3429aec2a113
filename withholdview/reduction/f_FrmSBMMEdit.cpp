/*
 * Asks for the declaration password in a modal dialog and uses it for one credential request.
 * DownloadCredential calls ShowSBMMEdit only for the password certificate type; the dialog stores
 * the confirmed text, ShowSBMMEdit takes it out after the dialog has closed, and only its digest
 * is passed to the manager. A cancelled prompt and a failed request both give false, but only the
 * failure shows a message.
 */
#include "withholdview/reduction/f_FrmSBMMEdit.h"

#include <QHBoxLayout>
#include <algorithm>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "framework/f_Accessors.h"
#include "framework/f_GlobalVarsGetters.h"
#include "rtl/Text.h"
#include "viewlib/controls/UlvEdit.h"
#include "viewlib/panel/VornPanel.h"

namespace withholdview {

TFrm_SBMMEdit::TFrm_SBMMEdit() : Tfrm_CustomedDlg(nullptr) {
    setObjectName("TFrm_SBMMEdit");
    const QString title = QStringLiteral("请输入申报密码");
    setWindowTitle(title);
    SetTitle(title);
    auto* row = new QHBoxLayout(pnlBody);
    row->setContentsMargins(30, 20, 30, 20);
    row->addWidget(new QLabel(QStringLiteral("请输入申报密码："), pnlBody));
    // The one-line box: a paste of several lines is refused, not taken into the password.
    auto* box = new viewlib::TUlvEdit(pnlBody);
    box->SetMaxTextLength(20);
    // Enter keeps confirming the password.
    box->TabOnEnter = false;
    edtSbmm = box;
    edtSbmm->setObjectName("edtSbmm");
    edtSbmm->setEchoMode(QLineEdit::Password);
    edtSbmm->setMinimumWidth(200);
    row->addWidget(edtSbmm, 1);
    auto* buttons = new QHBoxLayout(pnl_Bottom);
    buttons->setContentsMargins(16, 8, 16, 8);
    btnSave = new QPushButton(QStringLiteral("确认"), pnl_Bottom);
    btnSave->setObjectName("btnSave");
    btnCancel = new QPushButton(QStringLiteral("取消"), pnl_Bottom);
    btnCancel->setObjectName("btnCancel");
    for (QPushButton* b : {btnSave, btnCancel}) b->setMinimumSize(80, 30);
    buttons->addStretch(1);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    connect(btnSave, &QPushButton::clicked, this, &TFrm_SBMMEdit::btnSaveClick);
    connect(btnCancel, &QPushButton::clicked, this, &TFrm_SBMMEdit::btnCancelClick);
    resize(440, 200);
}

// The text is copied before done(), because done() hides the dialog and hideEvent then empties the
// box. A password of blanks only is confirmed as an empty text.
void TFrm_SBMMEdit::btnSaveClick() {
    FPassword = edtSbmm->text().trimmed().toStdString();
    done(1);
}
void TFrm_SBMMEdit::btnCancelClick() { done(2); }

// A moved-from string has no guaranteed content, so the clear() is what makes a second call return
// an empty text.
std::string TFrm_SBMMEdit::TakePassword() {
    std::string password = std::move(FPassword);
    FPassword.clear();
    return password;
}

void TFrm_SBMMEdit::hideEvent(QHideEvent* e) {
    // Nothing of the password stays in the dialog.
    edtSbmm->clear();
    Tfrm_CustomedDlg::hideEvent(e);
}

// The caller's text is emptied first, so any result other than 1 leaves it empty, whatever it held
// before.
int ShowSBMMEdit(std::string& password) {
    password.clear();
    TFrm_SBMMEdit dialog;
    const int result = dialog.ShowModal();
    if (result == 1) password = dialog.TakePassword();
    return result;
}

bool DownloadCredential(withholdcore::IUlv_YKYJ_ZBXZDDKManager& manager, int32_t kind,
                        const std::string& caType) {
    std::string digest;
    if (caType == PasswordCAType) {
        std::string password;
        if (ShowSBMMEdit(password) != 1) return false;
        digest = framework::SbmmDigest(password);
        // The plain text goes no further than here.
        std::fill(password.begin(), password.end(), '\0');
    }
    // For other certificate types the digest is still empty here. Any result but 0 counts as a
    // failure, and the manager may have no error object, in which case the message is empty.
    if (manager.DownLoadSFPZInfo(digest, kind, nullptr) != 0) {
        rtl::Ref<framework::IErrorInfo> error = manager.GetLastError();
        framework::GlobalVarsUIService()->ShowMessage(error ? error->GetErrorMsg() : std::string(),
                                                      "", svclib::mkInfo);
        return false;
    }
    return true;
}

}  // namespace withholdview
