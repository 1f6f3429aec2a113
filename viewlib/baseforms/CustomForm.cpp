/*
 * Gives a page its toolbar, skin and place in the host's main window. The host drives it with
 * window messages for closing, skin changes, notifications and handing over an object, which
 * event() sorts out; the page answers with a notice to the main frame when it is destroyed. F1 is
 * caught by a filter on the whole application, installed in the constructor and removed in the
 * destructor. An accepted close also deletes the page, so its creator must not keep using it
 * afterwards.
 */
#include "viewlib/baseforms/CustomForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>

#include "hostlib/HostLib.h"
#include "hostlib/HostMessages.h"
#include "host/window/IHostWindows.h"
#include "viewlib/baseforms/FrameMessaging.h"
#include "viewlib/draw/StdFont.h"

namespace shellview::forms {

namespace {
// The Win32 message number that tells a window to draw its caption as active or inactive.
constexpr uint32_t WM_NCACTIVATE = 0x0086;
constexpr int ToolbarHeight = 34;
}  // namespace

Tfrm_Custom::Tfrm_Custom(QWidget* owner) : viewlib::Tfrm_ViewBase(owner) {
    setFont(viewlib::StdFont());
    ModuleToolbar = new QToolBar(this);
    ModuleToolbar->setObjectName(QStringLiteral("ModuleToolbar"));
    ModuleToolbar->setMovable(false);
    ModuleToolbar->setFloatable(false);
    ModuleToolbar->setIconSize(QSize(24, 24));
    ModuleToolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ModuleToolbar->setAutoFillBackground(true);
    // ToolbarHeight is just the starting height: resizeEvent keeps whatever height the toolbar has
    // then and puts the line right below it.
    ModuleToolbar->setGeometry(0, 0, width(), ToolbarHeight);
    Shape1 = new QFrame(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setFrameShape(QFrame::HLine);
    Shape1->setStyleSheet(QStringLiteral("color: rgb(131,131,131);"));
    Shape1->setGeometry(0, ToolbarHeight, width(), 1);
    Shape1->hide();
    // Pages see every key first, also while one of their controls has the focus.
    qApp->installEventFilter(this);
    // After the toolbar is made, because ApplySkin colours it.
    FormCreate();
}

Tfrm_Custom::~Tfrm_Custom() {
    // Removed before the notice goes out, so no key event reaches a page that is already being
    // taken apart.
    qApp->removeEventFilter(this);
    FormDestroy();
}

void Tfrm_Custom::FormCreate() {
    FHost = InitHostContext();
    FFuncCode = FHost.FuncCode;
    ApplySkin();
}

std::string Tfrm_Custom::DestroyNoticeText() const {
    // Function code "A01" and handle 42 give "A01|42".
    return FFuncCode + "|" + std::to_string(Handle());
}

void Tfrm_Custom::FormDestroy() {
    if (FDestroyNoticeSent) return;
    // Set before the send, so that a second call, even one made while the send is still running,
    // does nothing.
    FDestroyNoticeSent = true;
    SendMainFrameCopyData(hostlib::CopyPageDestroyed, DestroyNoticeText());
}

void Tfrm_Custom::ApplySkin() {
    const hostlib::TSkin skin = hostlib::GetSkin();
    ApplySkinFont(*this, skin);
    SetBackground(*this, SkinColor(skin.ModuleBackColor));
    SetBackground(*ModuleToolbar, SkinColor(skin.ModuleToolBarColor));
}

void Tfrm_Custom::FormKeyDown(int key) {
    if (key == Qt::Key_F1) NotifyHelp();
}

bool Tfrm_Custom::event(QEvent* e) {
    if (e->type() == host::TWindowMessageEvent::EventType()) {
        auto* m = static_cast<host::TWindowMessageEvent*>(e);
        switch (m->Msg) {
            // The result is 1 when the page closed and -1 when its close was refused.
            case hostlib::MsgPageClose:
                // The host closing every page learns of a refusal.
                m->Result = close() ? 1 : -1;
                return true;
            case hostlib::MsgPageSkin:
                ApplySkin();
                return true;
            case hostlib::MsgPageNotify:
                HostNotify();
                return true;
            case hostlib::MsgPageHostObject:
                // Kept as the number that came with the message; a later message overwrites it.
                FHostObject = m->LParam;
                return true;
            default:
                break;
        }
    } else if (e->type() == QEvent::WindowActivate) {
        // The frame's caption stays active while one of its pages is.
        const hostlib::THandle frame = hostlib::GetMainFrameHandle();
        // Skipped when there is no main frame. The activation event itself still goes on to the
        // base below.
        if (frame > 0) hostlib::SendMessageTo(frame, WM_NCACTIVATE, 1, 0);
    }
    return viewlib::Tfrm_ViewBase::event(e);
}

bool Tfrm_Custom::eventFilter(QObject* watched, QEvent* e) {
    // The filter sees events of objects that are not widgets too, so the kind is checked before
    // the cast.
    if (e->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        auto* k = static_cast<QKeyEvent*>(e);
        // isAncestorOf answers true just within one window: F1 pressed in a separate dialog owned
        // by this page is not taken.
        if (k->key() == Qt::Key_F1 && (w == this || isAncestorOf(w))) {
            FormKeyDown(k->key());
            // Taken here, so that its way up through the parents does not ask again.
            return true;
        }
    }
    return viewlib::Tfrm_ViewBase::eventFilter(watched, e);
}

void Tfrm_Custom::closeEvent(QCloseEvent* e) {
    // The base decides first, as the accepted flag is read right after it.
    viewlib::Tfrm_ViewBase::closeEvent(e);
    // Deletion waits for the event loop, so the close() call in event() can still return into a
    // living object and store its result.
    if (e->isAccepted()) deleteLater();
}

void Tfrm_Custom::resizeEvent(QResizeEvent* e) {
    viewlib::Tfrm_ViewBase::resizeEvent(e);
    ModuleToolbar->setGeometry(0, 0, width(), ModuleToolbar->height());
    Shape1->setGeometry(0, ModuleToolbar->height(), width(), 1);
}

}  // namespace shellview::forms
