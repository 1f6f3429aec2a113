/*
 * Builds the modal notice that offers the transfer and reports the user's answer as a bool. The
 * constructor lays out the form in code: two rich-text labels in a framed box, and below them the
 * buttons, each of which ends the dialog with its own result code. ShowTransferTips centres the
 * form, runs it and turns that code into the answer.
 */
#include "shellview/transfer/f_frmTransTip.h"

#include <QGuiApplication>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include "shellview/transfer/f_DataBaseTransfer.h"
#include "viewlib/controls/SpeedButton.h"
#include "viewlib/panel/VornPanel.h"

namespace shellview::transfer {

namespace {

constexpr int FormWidth = 560;
constexpr int FormHeight = 330;

// The text goes into the markup unescaped, so it must be UTF-8 without characters special to HTML.
QString Red(const char* text) {
    return QStringLiteral("<span style=\"color:#FF0000;\">") + QString::fromUtf8(text) +
           QStringLiteral("</span>");
}

}  // namespace

Tfrm_TransferTips::Tfrm_TransferTips(QWidget* owner) : Tfrm_CustomDlgNew(owner) {
    setObjectName("frm_TransferTips");
    SetTitle(QStringLiteral("通知"));
    resize(FormWidth, FormHeight);
    sbtn_Close->hide();

    pnlText = new QFrame(pnl_client);
    pnlText->setObjectName("pnlText");
    pnlText->setFrameShape(QFrame::Box);
    // The rule names the object because QLabel is itself a QFrame: a plain QFrame rule would also
    // draw the border around both labels inside.
    pnlText->setStyleSheet("QFrame#pnlText { border: 1px solid #D0D0D0; background: #FFFFFF; }");
    // The labels of the paragraph read one after the other as one text.
    lblText = new QLabel(pnlText);
    lblText->setObjectName("lblText");
    lblText->setTextFormat(Qt::RichText);
    lblText->setWordWrap(true);
    lblText->setText(
        QString::fromUtf8("系统对") + Red("新、旧税制") + QString::fromUtf8("的申报管理采用") +
        Red("独立管理") +
        QString::fromUtf8(
            "模式，即两边的单位信息、人员信"
            "息、申报信息等互相独立，互不影响。系统监测到，新税制环境下，您还未采集单位"
            "和人员信息，是否自动将旧税制环境下的单位和人员信息迁移到新税制环境中？"));
    lblHint = new QLabel(pnlText);
    lblHint->setObjectName("lblHint");
    lblHint->setTextFormat(Qt::RichText);
    lblHint->setWordWrap(true);
    lblHint->setText(
        QStringLiteral("<span style=\"color:#FF8000;\">") + QString::fromUtf8("温馨提示：") +
        QStringLiteral("</span>") +
        QString::fromUtf8(
            "系统只迁移在职（状态为【正常】）的人员，证件类型为：居民身份"
            "证、中国护照（境内）、港澳居民来往内地通行证、港澳居民居住证、台湾居民来往"
            "大陆通行证、台湾居民居住证、外国护照、外国人永久居留身份证。"));
    auto* box = new QVBoxLayout(pnlText);
    box->setContentsMargins(16, 14, 16, 14);
    box->setSpacing(12);
    box->addWidget(lblText);
    box->addWidget(lblHint);
    box->addStretch(1);
    auto* client = new QVBoxLayout(pnl_client);
    client->setContentsMargins(20, 16, 20, 8);
    client->addWidget(pnlText);

    btn_Add = new viewlib::TUlvSpeedButton(pnl_bottom);
    btn_Add->setObjectName("btn_Add");
    btn_Add->setText("马上迁移");
    btn_Add->SetButtonKind(viewlib::TModalButtonKind::mbkOK);
    btn_Cancel = new viewlib::TUlvSpeedButton(pnl_bottom);
    btn_Cancel->setObjectName("btn_Cancel");
    btn_Cancel->setText("无需迁移");
    btn_Cancel->SetButtonKind(viewlib::TModalButtonKind::mbkCancel);
    btn_Cancel->hide();
    btn_Add->resize(100, 30);
    btn_Cancel->resize(100, 30);
    // Placed by hand from FormWidth: this button starts at (560 - 100) / 2 = 230, the hidden one
    // at 450, ending 10 pixels from the right edge. Neither follows a later resize.
    btn_Add->move((FormWidth - 100) / 2, 10);
    btn_Cancel->move(FormWidth - 110, 10);
    connect(btn_Add, &QAbstractButton::clicked, this, [this] { done(QDialog::Accepted); });
    connect(btn_Cancel, &QAbstractButton::clicked, this, [this] { done(QDialog::Rejected); });
}

// Any result other than Accepted counts as a no. Without a primary screen the form is simply not
// moved; otherwise half its size is taken from the screen's centre, so a 1920 x 1040 area at the
// origin puts it at (680, 355).
bool ShowTransferTips() {
    Tfrm_TransferTips form;
    if (QScreen* screen = QGuiApplication::primaryScreen())
        form.move(screen->availableGeometry().center() - form.rect().center());
    return form.ShowModal() == QDialog::Accepted;
}

}  // namespace shellview::transfer
