/*
 * Asks in a modal box whether persons missing from the new tax environment should be copied into
 * it. The constructor puts the question and the tip into the body and ties the two bottom buttons
 * to accept and reject. ConfirmClerkTrans centres the box, runs it and turns the result into a
 * bool; the copying is left to its caller.
 */
#include "payeeview/f_frmConfirmIncrementalTrans.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <tuple>

#include "payeeview/f_PayeeViewPublic.h"

#include "viewlib/panel/VornPanel.h"

namespace payeeview {

namespace {

// Joins the lines with newlines, so the text breaks where the caller split it, whatever the width
// of the dialog.
QLabel* LinesLabel(QWidget* parent, const char* name, std::initializer_list<const char*> lines) {
    QStringList texts;
    for (const char* line : lines) texts << QString::fromUtf8(line);
    auto* label = new QLabel(texts.join('\n'), parent);
    label->setObjectName(name);
    return label;
}

}  // namespace

Tfrm_ClerkTransConfirm::Tfrm_ClerkTransConfirm(QWidget* parent) : Tfrm_CustomedDlg(parent) {
    setObjectName("frm_ClerkTransConfirm");
    SetTitle(QStringLiteral("同步人员"));
    lblQuestion =
        LinesLabel(pnlBody, "lblQuestion",
                   {"为方便您的办税，系统特在税制交替环节提供该同步功能，该功能可从【原税制】",
                    "环境中同步当前单位在【新税制】环境里不存在的人员信息，请确认是否同步？"});
    lblTipTitle = LinesLabel(pnlBody, "lblTipTitle", {"温馨提示："});
    lblTipTitle->setStyleSheet("color: #FF6600; font-weight: bold;");
    lblTip =
        LinesLabel(pnlBody, "lblTip",
                   {"系统只迁移在职（状态为【正常】）的人员，证件类型为：居民身份",
                    "证、中国护照（境内）、港澳居民来往内地通行证、港澳居民居住证、台湾居民来往",
                    "大陆通行证、台湾居民居住证、外国护照、外国人永久居留身份证。",
                    "同步成功的人员，需要及时完善信息并进行【报送】和【获取反馈】。"});
    lblTip->setStyleSheet("color: #666666;");
    auto* body = new QVBoxLayout(pnlBody);
    body->setContentsMargins(30, 20, 30, 10);
    body->setSpacing(8);
    body->addWidget(lblQuestion);
    body->addSpacing(6);
    body->addWidget(lblTipTitle);
    body->addWidget(lblTip);
    body->addStretch(1);

    std::tie(btnOK, btnCancel) = AddBottomButtons(this, QStringLiteral("确定"));
    connect(btnOK, &QPushButton::clicked, this, [this] { accept(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });
    // Each side is raised to its minimum separately: a hint of 700 x 250 gives 700 x 300.
    resize(sizeHint().expandedTo(QSize(620, 300)));
}

bool ConfirmClerkTrans(QWidget* owner) {
    Tfrm_ClerkTransConfirm dialog(owner);
    // Prefers the owner's screen, then the primary one; with neither, the dialog is not moved.
    if (QScreen* screen = owner && owner->screen() ? owner->screen() : QGuiApplication::primaryScreen())
        dialog.move(screen->availableGeometry().center() - dialog.rect().center());
    return dialog.ShowModal() == QDialog::Accepted;
}

}  // namespace payeeview
