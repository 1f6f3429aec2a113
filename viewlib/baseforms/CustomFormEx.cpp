/*
 * Adds a small panel with three flat buttons to a page, through which the user enlarges the host's
 * page area, resets it or closes the page. The constructor builds the panel hidden, then skins and
 * places it. A click tells the host first and then switches FToolPageState, which decides which of
 * the two buttons sharing one place is visible. Closing reads the same state, and resizing puts
 * the panel back at the right end of a tool bar that is not hidden.
 */
#include "viewlib/baseforms/CustomFormEx.h"

#include <QPainter>

#include "hostlib/HostLib.h"
#include "viewlib/baseforms/FrameMessaging.h"
#include "viewlib/panel/VornPanel.h"

namespace shellview::forms {

namespace {

// 0 maximise, 1 restore, 2 close: thin grey glyphs on a 19-pixel button.
QIcon ToolPageGlyph(int kind) {
    QPixmap pm(19, 19);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QPen(QColor(96, 96, 96), 1));
    switch (kind) {
        case 0:
            p.drawRect(5, 5, 9, 9);
            p.drawLine(5, 6, 14, 6);
            break;
        case 1:
            // The front window is a whole square; of the one behind it only the top and right
            // edges show, so two lines are enough.
            p.drawRect(5, 7, 7, 7);
            p.drawLine(7, 5, 14, 5), p.drawLine(14, 5, 14, 12);
            break;
        default:
            p.setRenderHint(QPainter::Antialiasing);
            p.drawLine(5, 5, 14, 14), p.drawLine(14, 5, 5, 14);
            break;
    }
    return QIcon(pm);
}

QToolButton* ToolPageButton(QWidget* parent, const char* name, const char* hint, int x, int kind) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(QString::fromUtf8(hint));
    b->setAutoRaise(true);
    b->setGeometry(x, 2, 19, 19);
    b->setIcon(ToolPageGlyph(kind));
    b->setIconSize(QSize(19, 19));
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

}  // namespace

Tfrm_CustomEx::Tfrm_CustomEx(QWidget* owner) : Tfrm_Custom(owner) {
    pnlToolResize = new viewlib::TVornPanel(this);
    pnlToolResize->setObjectName(QStringLiteral("pnlToolResize"));
    pnlToolResize->SetBorderSides(0);
    pnlToolResize->SetColor(QColor(223, 224, 228));
    pnlToolResize->resize(47, 22);
    // Maximise and restore both sit at x 3, so just one of them may be visible at a time. Close
    // starts at 25 and ends at 44 of the panel's 47 pixels.
    spToolPageMax = ToolPageButton(pnlToolResize, "spToolPageMax", ToolPageMaxHint, 3, 0);
    spToolPageForm = ToolPageButton(pnlToolResize, "spToolPageForm", ToolPageFormHint, 3, 1);
    spToolPageForm->hide();
    spToolPageClose = ToolPageButton(pnlToolResize, "spToolPageClose", ToolPageCloseHint, 25, 2);
    pnlToolResize->hide();
    connect(spToolPageMax, &QToolButton::clicked, this, [this] { spToolPageMaxClick(); });
    connect(spToolPageForm, &QToolButton::clicked, this, [this] { spToolPageFormClick(); });
    connect(spToolPageClose, &QToolButton::clicked, this, [this] { spToolPageCloseClick(); });
    // The base skinned before the panel existed.
    ApplySkin();
    FToolPageState = 1;
    FormResize();
}

void Tfrm_CustomEx::ApplySkin() {
    Tfrm_Custom::ApplySkin();
    pnlToolResize->SetColor(SkinColor(hostlib::GetSkin().ModuleToolBarColor));
}

void Tfrm_CustomEx::SetToolPageState(int state) {
    FToolPageState = state;
    if (state == 1) {
        spToolPageMax->show();
        spToolPageForm->hide();
    } else if (state == 2) {
        spToolPageMax->hide();
        spToolPageForm->show();
    }
}

void Tfrm_CustomEx::spToolPageMaxClick() {
    SendMainFrameCopyData(hostlib::CopyPageArea, "max");
    SetToolPageState(2);
}

void Tfrm_CustomEx::spToolPageFormClick() {
    SendMainFrameCopyData(hostlib::CopyPageArea, "reset");
    SetToolPageState(1);
}

void Tfrm_CustomEx::spToolPageCloseClick() {
    // An enlarged area is given back before close(), because closing frees the page and the state
    // with it.
    if (FToolPageState == 2) SendMainFrameCopyData(hostlib::CopyPageArea, "reset");
    close();
}

void Tfrm_CustomEx::resizeEvent(QResizeEvent* e) {
    Tfrm_Custom::resizeEvent(e);
    FormResize();
}

void Tfrm_CustomEx::FormResize() {
    // isHidden speaks of the tool bar itself, not of its parents, so the panel is also placed
    // before the page is on screen.
    if (ModuleToolbar->isHidden()) return;
    pnlToolResize->raise();
    // With a bar 800 pixels wide at y 0 the 47-pixel panel goes to (753, 2).
    pnlToolResize->move(ModuleToolbar->width() - pnlToolResize->width(), ModuleToolbar->y() + 2);
}

}  // namespace shellview::forms
