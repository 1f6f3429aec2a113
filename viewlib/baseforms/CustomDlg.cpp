/*
 * Builds a fixed-layout dialog by hand and colours it from the host's skin, at creation and again
 * when the host sends the skin message. The constructor makes the widgets and takes the host
 * context; positions come later, from resizeEvent, which works from the current size. The derived
 * dialog reuses all of this, hides the caption bar and the bevel, and corrects the base's layout
 * after each resize.
 */
#include "viewlib/baseforms/CustomDlg.h"

#include <QKeyEvent>

#include "host/window/IHostWindows.h"
#include "hostlib/HostLib.h"
#include "hostlib/HostMessages.h"
#include "viewlib/controls/SpeedButton.h"
#include "viewlib/forms/DlgBase.h"
#include "viewlib/panel/VornPanel.h"

namespace shellview::forms {

namespace {
constexpr int TopHeight = 37;
constexpr int BottomHeight = 44;
}  // namespace

Tfrm_CustomDlg::Tfrm_CustomDlg(QWidget* owner) : QDialog(owner) {
    // The dialog is still hidden, so Qt holds the resize event back until it is shown; resizeEvent
    // uses the widgets made below and could not run yet.
    resize(520, 360);
    setFont(QFont(QStringLiteral("宋体"), 9));
    pnlTop = new viewlib::TVornPanel(this);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    pnlTop->SetBorderSides(0);
    // A starting colour: ApplySkin at the end of the constructor replaces it with the skin's.
    pnlTop->SetColor(QColor(136, 204, 127));
    lbBusinessName = new QLabel(QString::fromUtf8(ModuleCaptionText), pnlTop);
    lbBusinessName->setObjectName(QStringLiteral("lbBusinessName"));
    QFont caption(QStringLiteral("黑体"));
    caption.setPointSize(16);
    lbBusinessName->setFont(caption);
    QPalette pal = lbBusinessName->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    lbBusinessName->setPalette(pal);
    lbBusinessName->move(12, 5);
    lbBusinessName->adjustSize();
    Bevel = new QFrame(this);
    Bevel->setObjectName(QStringLiteral("Bevel"));
    Bevel->setFrameShape(QFrame::HLine);
    Bevel->setFrameShadow(QFrame::Sunken);
    sBtnClose = new viewlib::TUlvSpeedButton(this);
    sBtnClose->setObjectName(QStringLiteral("sBtnClose"));
    sBtnClose->setText(QStringLiteral("关闭"));
    sBtnClose->SetButtonKind(viewlib::TModalButtonKind::mbkClose);
    connect(sBtnClose, &QAbstractButton::clicked, this, [this] { reject(); });
    lblBrand = new QLabel(this);
    lblBrand->setObjectName(QStringLiteral("lblBrand"));
    lblBrand->setText(QStringLiteral("UlvKHD"));
    lblBrand->hide();
    FHost = InitHostContext();
    FFuncCode = FHost.FuncCode;
    // A virtual call from a constructor reaches this class's version, not an override.
    // Tfrm_CustomDlgEx therefore calls ApplySkin again once its own Shape1 exists.
    ApplySkin();
    setInputMethodHints(Qt::ImhNone);
}

void Tfrm_CustomDlg::ApplySkin() {
    const hostlib::TSkin skin = hostlib::GetSkin();
    ApplySkinFont(*this, skin);
    SetBackground(*this, SkinColor(skin.ModuleBackColor));
    pnlTop->SetColor(SkinColor(skin.TopBarColor));
}

int Tfrm_CustomDlg::ShowModal() { return viewlib::ModalRunner().Exec(*this); }

bool Tfrm_CustomDlg::event(QEvent* e) {
    // The type is compared first because the cast is valid for that event type alone. Other host
    // messages go on to QDialog.
    if (e->type() == host::TWindowMessageEvent::EventType() &&
        static_cast<host::TWindowMessageEvent*>(e)->Msg == hostlib::MsgPageSkin) {
        ApplySkin();
        return true;
    }
    return QDialog::event(e);
}

void Tfrm_CustomDlg::keyPressEvent(QKeyEvent* e) {
    // The key still goes to QDialog afterwards, F1 included.
    if (e->key() == Qt::Key_F1) NotifyHelp();
    QDialog::keyPressEvent(e);
}

void Tfrm_CustomDlg::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    pnlTop->setGeometry(0, 0, width(), TopHeight);
    // At the initial 520 by 360 the line lies at y 316 and is 504 wide, and the button starts at x
    // 428, y 324, which leaves 12 pixels to its right.
    Bevel->setGeometry(8, height() - BottomHeight, width() - 16, 2);
    sBtnClose->setGeometry(width() - 92, height() - BottomHeight + 8, 80, 28);
    lblBrand->setGeometry(10, height() - BottomHeight + 12, 160, 20);
}

Tfrm_CustomDlgEx::Tfrm_CustomDlgEx(QWidget* owner) : Tfrm_CustomDlg(owner) {
    // Hidden, not deleted: the base's ApplySkin and resizeEvent go on using it.
    pnlTop->hide();
    QFont small = lblBrand->font();
    small.setPointSize(8);
    lblBrand->setFont(small);
    lblBrand->show();
    Shape1 = new QFrame(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setStyleSheet(
        QStringLiteral("QFrame#Shape1 { border: none; border-top: 1px dotted rgb(127,157,185); }"));
    ApplySkin();
}

void Tfrm_CustomDlgEx::ApplySkin() {
    Tfrm_CustomDlg::ApplySkin();
    SetBackground(*Shape1, SkinColor(hostlib::GetSkin().ModuleBackColor));
}

void Tfrm_CustomDlgEx::resizeEvent(QResizeEvent* e) {
    // The base goes first, because it gives the label a fixed 160 by 20 box that adjustSize then
    // shrinks to the text.
    Tfrm_CustomDlg::resizeEvent(e);
    Bevel->hide();
    lblBrand->adjustSize();
    lblBrand->move(10, height() - BottomHeight + 14);
    // The line starts 6 pixels after the label and ends at width() - 104 whatever the label's
    // width, 12 pixels short of the close button. At 520 wide that is 416 against 428.
    Shape1->setGeometry(lblBrand->x() + lblBrand->width() + 6,
                        lblBrand->y() + lblBrand->height() / 2, width() - 120 - lblBrand->width(),
                        1);
}

}  // namespace shellview::forms
