/*
 * Builds the login password page and the body of the dialog that confirms switching the password
 * off. The page has two layouts: the change layout with three rows, and the first setting, which
 * hides the old password and moves the other rows up. Clicks on the check box and the save button
 * hand the typed texts to TLogPwd, and its outcome decides the layout, the focus and which edits
 * are emptied.
 */
#include "viewlib/settings/LogPwdSheet.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "rtl/Text.h"
#include "viewlib/settings/EventHook.h"
#include "viewlib/settings/PageParts.h"

namespace shellview::settings {

namespace {

constexpr int RowStep = 32;
constexpr const char* RuleHint = "（密码8-20位，由字母、数字和符号中的至少两种组成。）";

QFont PwdFont(int pixels) {
    QFont font(QString::fromUtf8("微软雅黑"));
    // The size is in pixels like the fixed row geometry, so text and rows keep their proportions.
    font.setPixelSize(pixels);
    return font;
}

QLabel* Grey(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color:#999999;"));
    return label;
}

}  // namespace

TCancelLogBody::TCancelLogBody(const TSettingsEnv& env, QWidget& client) : FEnv(env), FRules(env) {
    auto* body = new QVBoxLayout(&client);
    body->setContentsMargins(30, 16, 30, 8);
    auto* banner = new QLabel(QStringLiteral("取消登录密码验证需验证当前登录密码"), &client);
    banner->setObjectName(QStringLiteral("imgBanner"));
    banner->setAlignment(Qt::AlignCenter);
    banner->setFont(PwdFont(15));
    banner->setFixedHeight(48);
    banner->setStyleSheet(
        QStringLiteral("background:#e8f3fd;color:#2a7fd4;border:1px solid #b9dcf7;"));
    body->addWidget(banner);
    auto* row = new QHBoxLayout;
    auto* star = new QLabel(QStringLiteral("*"), &client);
    star->setStyleSheet(QStringLiteral("color:red;"));
    row->addWidget(star);
    row->addWidget(new QLabel(QStringLiteral("登录密码："), &client));
    edtPwd = PasswordBox("edtPwd", &client);
    row->addWidget(edtPwd, 1);
    body->addLayout(row);
    lblWarn = new QLabel(&client);
    lblWarn->setObjectName(QStringLiteral("lblWarn"));
    lblWarn->setStyleSheet(QStringLiteral("color:red;"));
    body->addWidget(lblWarn);
    body->addStretch(1);
}

// FPassword gets the trimmed text because the rules compare the trimmed one too, so the password
// kept is exactly the one that was proved. A refusal leaves FVerified and FPassword as they were.
bool TCancelLogBody::Verify() {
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

// An empty edit cancels without a question. The result of Verify is not returned, so success shows
// only in FVerified.
void TCancelLogBody::VerifyOnCancel() {
    if (!edtPwd->text().trimmed().isEmpty() && FEnv.Confirm(CancelDataChangedText)) Verify();
}

TLogPwdSheet::TLogPwdSheet(const TSettingsEnv& env, QWidget& page, QToolBar& toolbar)
    : FEnv(env), FRules(env) {
    page.setObjectName(QStringLiteral("Tfrm_LogPwdMgr"));
    page.setFont(PwdFont(13));
    btnSave = new QToolButton(&toolbar);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setText(QStringLiteral("保存"));
    toolbar.addWidget(btnSave);

    // Measured after the save button was added, so that the height of the button is part of the
    // hint.
    const int top = toolbar.sizeHint().height() + 16;
    chkLogPwd = new QCheckBox(QStringLiteral("启用登录密码"), &page);
    chkLogPwd->setObjectName(QStringLiteral("chkLogPwd"));
    chkLogPwd->setGeometry(30, top, 200, 24);
    pnlRows = new QWidget(&page);
    pnlRows->setObjectName(QStringLiteral("pnlRows"));
    // The style names the panel by its object name, so the border is not repeated around the
    // labels inside it. Renaming the panel means changing the selector too.
    pnlRows->setStyleSheet(QStringLiteral("#pnlRows{border:1px solid #d8dee6;}"));
    pnlRows->setGeometry(20, top + 34, 760, 3 * RowStep + 40);
    const QString hint = QString::fromUtf8(RuleHint);
    lbl1 = new QLabel(QStringLiteral("请输入原密码："), pnlRows);
    edtYMM = PasswordBox("edtYMM", pnlRows);
    lbl4 = Grey(hint, pnlRows);
    lbl2 = new QLabel(QStringLiteral("请输入新密码："), pnlRows);
    edtXMM = PasswordBox("edtXMM", pnlRows);
    lbl5 = Grey(hint, pnlRows);
    lbl3 = new QLabel(QStringLiteral("请确认新密码："), pnlRows);
    edtQRMM = PasswordBox("edtQRMM", pnlRows);
    lbl6 = Grey(hint, pnlRows);
    QLabel* captions[] = {lbl1, lbl2, lbl3};
    QLineEdit* edits[] = {edtYMM, edtXMM, edtQRMM};
    QLabel* hints[] = {lbl4, lbl5, lbl6};
    for (int i = 0; i < 3; ++i) {
        // The rows start at 20, 52 and 84, and the panel height is 3 * 32 + 40 = 136.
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
    // `page` is the context of both connections while the handlers use `this`: they end with the
    // page, so the sheet must live as long as the page can send clicks.
    QObject::connect(btnSave, &QToolButton::clicked, &page, [this] {
        RunHandler(FEnv, "Tfrm_LogPwdMgr.btnSaveClick", [this] { btnSaveClick(); });
    });
    QObject::connect(chkLogPwd, &QCheckBox::clicked, &page, [this] {
        RunHandler(FEnv, "Tfrm_LogPwdMgr.chkLogPwdClick", [this] { chkLogPwdClick(); });
    });

    // The widgets were placed for the change layout, and the first layout is reached by moving
    // them, so this must follow the geometry above.
    if (!FRules.WasOn()) SetFirstLayout(true);
    PutSwitch(FRules.WasOn());
}

void TLogPwdSheet::PutSwitch(bool checked) {
    // Only a click of the user runs the handler.
    const QSignalBlocker quiet(chkLogPwd);
    chkLogPwd->setChecked(checked);
}

// The old password row is left out: it is seen only in the change layout, where SetFirstLayout
// enables the other rows.
void TLogPwdSheet::SetRowsEnabled(bool enabled) {
    for (QWidget* w : {static_cast<QWidget*>(lbl2), static_cast<QWidget*>(lbl3),
                       static_cast<QWidget*>(lbl5), static_cast<QWidget*>(lbl6),
                       static_cast<QWidget*>(edtXMM), static_cast<QWidget*>(edtQRMM)})
        w->setEnabled(enabled);
    btnSave->setEnabled(enabled);
}

void TLogPwdSheet::SetFirstLayout(bool first) {
    // The rows move by a relative step, so applying the same layout twice would shift them twice.
    if (first == !ChangeLayout()) return;
    const int shift = first ? -RowStep : RowStep;
    lbl1->setVisible(!first);
    edtYMM->setVisible(!first);
    lbl4->setVisible(!first);
    // For the first setting the new password goes from 52 to 20 and the confirmation from 84 to
    // 52, while the panel shrinks from 136 to 104. Going back adds the same 32.
    for (QWidget* w :
         {static_cast<QWidget*>(lbl2), static_cast<QWidget*>(lbl5), static_cast<QWidget*>(edtXMM),
          static_cast<QWidget*>(lbl3), static_cast<QWidget*>(lbl6), static_cast<QWidget*>(edtQRMM)})
        w->move(w->x(), w->y() + shift);
    lbl2->setText(first ? QStringLiteral("请输入登录密码：") : QStringLiteral("请输入新密码："));
    lbl3->setText(first ? QStringLiteral("请确认登录密码：") : QStringLiteral("请确认新密码："));
    pnlRows->resize(pnlRows->width(), pnlRows->height() + shift);
    // In the first setting the rows stay disabled until the user ticks the box.
    SetRowsEnabled(!first);
}

void TLogPwdSheet::ClearEdits() {
    edtYMM->clear();
    edtXMM->clear();
    edtQRMM->clear();
}

void TLogPwdSheet::chkLogPwdClick() {
    // The box has already changed when `clicked` arrives, so this is the new state. Ticking stores
    // nothing yet; the switch is stored together with the password on saving.
    if (chkLogPwd->isChecked()) {
        FEnv.Message(LoginPasswordOnText);
        FEnv.OperationLog(LoginPasswordOnLog);
        SetRowsEnabled(true);
        return;
    }
    // The box was ticked but no password saved, so there is nothing to verify or store and the
    // rows are just emptied and disabled.
    if (!FRules.IsOn()) {
        ClearEdits();
        SetRowsEnabled(false);
        return;
    }
    std::string verified;
    // SwitchOff runs only after the dialog has confirmed. If either step fails, the password is
    // still in force and the box is ticked again to show it.
    if (!ConfirmCancelLogin(verified) || !FRules.SwitchOff(verified)) {
        PutSwitch(true);
        return;
    }
    ClearEdits();
    SetFirstLayout(true);
}

void TLogPwdSheet::btnSaveClick() {
    // Read before saving, since the layout may change below and it decides whether the old
    // password is checked.
    const bool changing = ChangeLayout();
    const TPwdOutcome out =
        FRules.DoSave(changing, edtYMM->text().toStdString(), edtXMM->text().toStdString(),
                      edtQRMM->text().toStdString(), lbl2->text().toStdString());
    // Old is reported only in the change layout, so the focus does not go to a hidden edit.
    if (out.Focus == TPwdField::Old) edtYMM->setFocus();
    if (out.Focus == TPwdField::New) edtXMM->setFocus();
    // A refused check keeps the typed texts for correction; once a store was tried they are
    // emptied, even if it failed.
    if (!out.Tried) return;
    ClearEdits();
    // A password that was not stored leaves the layout of what is stored.
    if (out.Saved && !changing) SetFirstLayout(false);
    chkLogPwd->setEnabled(true);
}

}  // namespace shellview::settings
