#include "adminview/settings/f_LogPwdMgr.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "viewlib/settings/PageParts.h"
#include "viewlib/settings/EventHook.h"
#include "viewlib/panel/VornPanel.h"

namespace adminview::settings {

using namespace shellview::settings;

namespace {

constexpr int RowStep = 32;
constexpr const char* RuleHint = "（密码8-20位，由字母、数字和符号中的至少两种组成。）";

QFont PwdFont(int pixels) {
    QFont font(QString::fromUtf8("微软雅黑"));
    font.setPixelSize(pixels);
    return font;
}

QLineEdit* PasswordEdit(const char* name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setEchoMode(QLineEdit::Password);
    edit->setMaxLength(20);
    return edit;
}

QLabel* Grey(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color:#999999;"));
    return label;
}

}  // namespace

// --- the cancel dialog

Tfrm_CancelLogSet::Tfrm_CancelLogSet(const TAdminSettingsEnv& env, QWidget* owner)
    : Tfrm_DUDICustomDlg(owner), FEnv(env), FRules(env) {
    setObjectName(QStringLiteral("Tfrm_CancelLogSet"));
    SetTitle(QStringLiteral("取消启用登录密码"));
    resize(460, 260);
    auto* body = new QVBoxLayout(pnlDlgClient);
    body->setContentsMargins(30, 16, 30, 8);
    auto* banner = new QLabel(QStringLiteral("取消登录密码验证需验证当前登录密码"), pnlDlgClient);
    banner->setObjectName(QStringLiteral("imgBanner"));
    banner->setAlignment(Qt::AlignCenter);
    banner->setFont(PwdFont(15));
    banner->setFixedHeight(48);
    banner->setStyleSheet(
        QStringLiteral("background:#e8f3fd;color:#2a7fd4;border:1px solid #b9dcf7;"));
    body->addWidget(banner);
    auto* row = new QHBoxLayout;
    auto* star = new QLabel(QStringLiteral("*"), pnlDlgClient);
    star->setStyleSheet(QStringLiteral("color:red;"));
    row->addWidget(star);
    row->addWidget(new QLabel(QStringLiteral("登录密码："), pnlDlgClient));
    edtPwd = PasswordEdit("edtPwd", pnlDlgClient);
    row->addWidget(edtPwd, 1);
    body->addLayout(row);
    lblWarn = new QLabel(pnlDlgClient);
    lblWarn->setObjectName(QStringLiteral("lblWarn"));
    lblWarn->setStyleSheet(QStringLiteral("color:red;"));
    body->addWidget(lblWarn);
    body->addStretch(1);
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
    connect(sbtn_Close, &QToolButton::clicked, this, [this] {
        RunHandler(FEnv, "Tfrm_CancelLogSet.btnCloseSBMSClick", [this] { btnCloseSBMSClick(); });
    });
}

bool Tfrm_CancelLogSet::Verify() {
    const std::string typed = edtPwd->text().toStdString();
    const std::string refusal = FRules.Verify(typed);
    if (!refusal.empty()) {
        FEnv.Message(refusal);
        return false;
    }
    lblWarn->clear();
    FVerified = true;
    FPassword = rtl::Trim(typed);
    return true;
}

void Tfrm_CancelLogSet::btnSaveSBMSClick() {
    if (Verify()) done(QDialog::Accepted);
}

void Tfrm_CancelLogSet::btnCloseSBMSClick() {
    if (!edtPwd->text().trimmed().isEmpty() && FEnv.Confirm(CancelDataChangedText)) Verify();
    done(QDialog::Rejected);
}

// --- the page

Tfrm_LogPwdMgr::Tfrm_LogPwdMgr(const TAdminSettingsEnv& env, QWidget* owner)
    : Tfrm_DUDICustomForm(owner), FEnv(env), FRules(env) {
    setObjectName(QStringLiteral("Tfrm_LogPwdMgr"));
    setFont(PwdFont(13));
    btnSave = new QToolButton(ModuleToolbar);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setText(QStringLiteral("保存"));
    ModuleToolbar->addWidget(btnSave);

    const int top = ModuleToolbar->sizeHint().height() + 16;
    chkLogPwd = new QCheckBox(QStringLiteral("启用登录密码"), this);
    chkLogPwd->setObjectName(QStringLiteral("chkLogPwd"));
    chkLogPwd->setGeometry(30, top, 200, 24);
    pnlRows = new QWidget(this);
    pnlRows->setObjectName(QStringLiteral("pnlRows"));
    pnlRows->setStyleSheet(QStringLiteral("#pnlRows{border:1px solid #d8dee6;}"));
    pnlRows->setGeometry(20, top + 34, 760, 3 * RowStep + 40);
    const QString hint = QString::fromUtf8(RuleHint);
    lbl1 = new QLabel(QStringLiteral("请输入原密码："), pnlRows);
    edtYMM = PasswordEdit("edtYMM", pnlRows);
    lbl4 = Grey(hint, pnlRows);
    lbl2 = new QLabel(QStringLiteral("请输入新密码："), pnlRows);
    edtXMM = PasswordEdit("edtXMM", pnlRows);
    lbl5 = Grey(hint, pnlRows);
    lbl3 = new QLabel(QStringLiteral("请确认新密码："), pnlRows);
    edtQRMM = PasswordEdit("edtQRMM", pnlRows);
    lbl6 = Grey(hint, pnlRows);
    QLabel* captions[] = {lbl1, lbl2, lbl3};
    QLineEdit* edits[] = {edtYMM, edtXMM, edtQRMM};
    QLabel* hints[] = {lbl4, lbl5, lbl6};
    for (int i = 0; i < 3; ++i) {
        const int y = 20 + i * RowStep;
        captions[i]->setGeometry(20, y, 120, 26);
        edits[i]->setGeometry(140, y, 220, 26);
        hints[i]->setGeometry(370, y, 380, 26);
    }

    edtQRMM->setMouseTracking(true);
    // The pointer entering the confirmation empties the clipboard: no pasted password.
    new TEventHook(edtQRMM, [](QEvent* e) {
        if (e->type() == QEvent::Enter) QApplication::clipboard()->clear();
        return false;
    });
    connect(btnSave, &QToolButton::clicked, this, [this] {
        RunHandler(FEnv, "Tfrm_LogPwdMgr.btnSaveClick", [this] { btnSaveClick(); });
    });
    connect(chkLogPwd, &QCheckBox::clicked, this, [this] {
        RunHandler(FEnv, "Tfrm_LogPwdMgr.chkLogPwdClick", [this] { chkLogPwdClick(); });
    });

    if (!FRules.WasOn()) SetFirstLayout(true);
    PutSwitch(FRules.WasOn());
}

void Tfrm_LogPwdMgr::PutSwitch(bool checked) {
    // Only a click of the user runs the handler.
    const QSignalBlocker quiet(chkLogPwd);
    chkLogPwd->setChecked(checked);
}

void Tfrm_LogPwdMgr::SetRowsEnabled(bool enabled) {
    for (QWidget* w : {static_cast<QWidget*>(lbl2), static_cast<QWidget*>(lbl3),
                       static_cast<QWidget*>(lbl5), static_cast<QWidget*>(lbl6),
                       static_cast<QWidget*>(edtXMM), static_cast<QWidget*>(edtQRMM)})
        w->setEnabled(enabled);
    btnSave->setEnabled(enabled);
}

void Tfrm_LogPwdMgr::SetFirstLayout(bool first) {
    if (first == !ChangeLayout()) return;
    const int shift = first ? -RowStep : RowStep;
    lbl1->setVisible(!first);
    edtYMM->setVisible(!first);
    lbl4->setVisible(!first);
    for (QWidget* w :
         {static_cast<QWidget*>(lbl2), static_cast<QWidget*>(lbl5), static_cast<QWidget*>(edtXMM),
          static_cast<QWidget*>(lbl3), static_cast<QWidget*>(lbl6), static_cast<QWidget*>(edtQRMM)})
        w->move(w->x(), w->y() + shift);
    lbl2->setText(first ? QStringLiteral("请输入登录密码：") : QStringLiteral("请输入新密码："));
    lbl3->setText(first ? QStringLiteral("请确认登录密码：") : QStringLiteral("请确认新密码："));
    pnlRows->resize(pnlRows->width(), pnlRows->height() + shift);
    SetRowsEnabled(!first);
}

void Tfrm_LogPwdMgr::ClearEdits() {
    edtYMM->clear();
    edtXMM->clear();
    edtQRMM->clear();
}

bool Tfrm_LogPwdMgr::ConfirmCancelLogin(std::string& password) {
    // No owner; the dialog frees itself after its modal loop (deferred: its result is read
    // first).
    auto* dialog = new Tfrm_CancelLogSet(FEnv);
    dialog->ShowModal();
    if (!dialog->Verified()) return false;
    password = dialog->Password();
    return true;
}

void Tfrm_LogPwdMgr::chkLogPwdClick() {
    if (chkLogPwd->isChecked()) {
        FEnv.Message(LoginPasswordOnText);
        FEnv.OperationLog(LoginPasswordOnLog);
        SetRowsEnabled(true);
        return;
    }
    if (!FRules.IsOn()) {
        ClearEdits();
        SetRowsEnabled(false);
        return;
    }
    std::string verified;
    if (!ConfirmCancelLogin(verified) || !FRules.SwitchOff(verified)) {
        PutSwitch(true);
        return;
    }
    ClearEdits();
    SetFirstLayout(true);
}

void Tfrm_LogPwdMgr::btnSaveClick() {
    const bool changing = ChangeLayout();
    const TPwdOutcome out =
        FRules.DoSave(changing, edtYMM->text().toStdString(), edtXMM->text().toStdString(),
                      edtQRMM->text().toStdString(), lbl2->text().toStdString());
    if (out.Focus == TPwdField::Old) edtYMM->setFocus();
    if (out.Focus == TPwdField::New) edtXMM->setFocus();
    if (!out.Tried) return;
    ClearEdits();
    // A password that was not stored leaves the layout of what is stored.
    if (out.Saved && !changing) SetFirstLayout(false);
    chkLogPwd->setEnabled(true);
}

}  // namespace adminview::settings
