/*
 * Turns the borderless base dialog into the two title bar styles, chosen once by the build value
 * given to the constructor. The constructor renames and restyles the base's own widgets, installs
 * this object as a filter on the title, makes the shadow and then takes the host context and skin.
 * Skin messages repeat the last step for the main-window build and change nothing in the entry
 * build. Mouse events on the title are taken by the filter, which passes them to the base's
 * maximise and move routines.
 */
#include "viewlib/baseforms/CustomDlgNew.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

#include "framework/f_Debug.h"
#include "host/window/IHostWindows.h"
#include "hostlib/HostLib.h"
#include "hostlib/HostMessages.h"
#include "viewlib/controls/Panels.h"
#include "viewlib/panel/VornPanel.h"

namespace shellview::forms {

namespace {

// The button's picture in `color`, its shape kept: the title buttons on a dark title bar.
void TintIcon(QToolButton* button, const QColor& color) {
    // Works on a pixmap rendered at the button's icon size, so the new icon has that one size.
    QPixmap pm = button->icon().pixmap(button->iconSize());
    if (pm.isNull()) return;
    QPainter p(&pm);
    // SourceIn paints the colour with the picture's own alpha: transparent pixels stay transparent
    // and half-covered edges stay half covered.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(pm.rect(), color);
    // The painter has to let go of the pixmap before the icon takes it.
    p.end();
    button->setIcon(QIcon(pm));
}

}  // namespace

Tfrm_CustomDlgNew::Tfrm_CustomDlgNew(QWidget* owner, TDlgBuild build)
    : viewlib::Tfrm_DlgBase(owner), FBuild(build) {
    // These are second pointers to widgets the base made, so they must not be deleted through
    // either name. The calls below also change the object names, and a findChild from here on has
    // to use the new ones.
    sbtn_Max = btn_Max;
    sbtn_restore = btn_Restore;
    sbtn_Close = btn_Close;
    vornPnlTopRight = pnlSysTools;
    pnl_client = pnlBody;
    pnl_bottom = pnl_Bottom;
    sbtn_Max->setObjectName(QStringLiteral("sbtn_Max"));
    sbtn_restore->setObjectName(QStringLiteral("sbtn_restore"));
    sbtn_Close->setObjectName(QStringLiteral("sbtn_Close"));
    vornPnlTopRight->setObjectName(QStringLiteral("vornPnlTopRight"));
    pnl_client->setObjectName(QStringLiteral("pnl_client"));
    pnl_bottom->setObjectName(QStringLiteral("pnl_bottom"));
    pnl_bottom->resize(pnl_bottom->width(), 50);
    // Without a direct child of this name the dialog simply gets no border.
    if (auto* root = findChild<viewlib::TVornPanel*>(QStringLiteral("pnlRoot"),
                                                     Qt::FindDirectChildrenOnly)) {
        root->SetBorderSides(viewlib::AllSides);
        root->SetBorderColor(QColor(204, 204, 204));
        root->SetBorderWidth(1);
    }
    if (FBuild == TDlgBuild::Entry) {
        pnl_Titile->SetBorderSides(viewlib::sdBottom);
        pnl_Titile->SetBorderColor(QColor(227, 228, 232));
        pnl_Titile->SetBorderWidth(1);
        QFont f = lblSysTitle->font();
        f.setBold(false);
        f.setPixelSize(13);
        lblSysTitle->setFont(f);
        QPalette pal = lblSysTitle->palette();
        pal.setColor(QPalette::WindowText, QColor(51, 51, 51));
        lblSysTitle->setPalette(pal);
    } else {
        LayoutMainWindowBuild();
    }
    // The title's right-hand panel drags and maximises like the title itself. Filters installed
    // later run first: these take the title's presses before the base does.
    for (QWidget* w : {static_cast<QWidget*>(pnl_Titile), static_cast<QWidget*>(lblSysTitle),
                       static_cast<QWidget*>(vornPnlTopRight)})
        w->installEventFilter(this);
    FShadow = std::make_unique<viewlib::TFormShadow>(this);
    // Last, since ApplySkin inside it works on the widgets set up above. Called from a
    // constructor, it runs this class's ApplySkin; a derived dialog with its own version has to
    // call that itself.
    FormCreate();
}

// The shadow goes first, while the dialog it watches is still whole.
Tfrm_CustomDlgNew::~Tfrm_CustomDlgNew() { FShadow.reset(); }

void Tfrm_CustomDlgNew::LayoutMainWindowBuild() {
    pnl_Titile->resize(pnl_Titile->width(), 35);
    pnl_Titile->SetBorderSides(0);
    // The ground under the white title until the skin gives a title picture.
    pnl_Titile->SetColor(SkinColor(hostlib::TSkin{}.TopBarColor));
    vornPnlTopRight->resize(vornPnlTopRight->width(), 35);
    sbtn_Max->move(sbtn_Max->x(), 4);
    sbtn_restore->move(sbtn_restore->x(), 4);
    sbtn_Close->move(sbtn_Close->x(), 9);
    // The title icon is tinted as well, but a logo that ApplySkin loads later replaces it in its
    // own colours.
    for (QToolButton* b : {sbtn_Max, sbtn_restore, sbtn_Close, btn_SysTitile})
        TintIcon(b, Qt::white);
    sbtn_Max->setStyleSheet(
        QStringLiteral("QToolButton { border: none; background: transparent; }"
                       "QToolButton:hover { background: rgba(255,255,255,40); }"));
    // Copies the sheet just set on sbtn_Max, so that one has to be set first.
    sbtn_restore->setStyleSheet(sbtn_Max->styleSheet());
    sbtn_Close->setStyleSheet(sbtn_Max->styleSheet());
    btn_SysTitile->setGeometry(8, 9, 16, 16);
    btn_SysTitile->show();
    QFont f = lblSysTitle->font();
    f.setBold(true);
    f.setPixelSize(15);
    lblSysTitle->setFont(f);
    lblSysTitle->move(30, 8);
    QPalette pal = lblSysTitle->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    lblSysTitle->setPalette(pal);
    pnl_bottom->SetColor(QColor(240, 243, 247));
}

void Tfrm_CustomDlgNew::FormCreate() {
    // The context comes before ApplySkin, which resolves picture files against FHost.AppPath.
    FHost = InitHostContext();
    FFuncCode = FHost.FuncCode;
    ApplySkin();
    // isHidden tells whether the button itself was hidden; isVisible would be false for any button
    // here, as the dialog is not on screen yet. A derived constructor that shows the button later
    // does not change the stored value.
    FMaxVisibleAtCreation = !sbtn_Max->isHidden();
}

void Tfrm_CustomDlgNew::ApplySkin() {
    // Returns before the skin is even read, so a skin message leaves the entry build untouched.
    if (FBuild == TDlgBuild::Entry) return;
    const hostlib::TSkin skin = hostlib::GetSkin();
    ApplySkinFont(*this, skin);
    SetBackground(*this, SkinColor(skin.ModuleBackColor));
    pnl_Titile->SetStretchPicture(skin.FormTitleBarBackImgStretch);
    // The try covers the pictures alone: after a failure the title colour and the bottom bar are
    // still set below.
    try {
        const std::string back = ResolveSkinFile(skin.FormTitleBarBackImg, FHost.AppPath);
        // An empty answer skips the load, and a picture loaded by an earlier call is not cleared
        // here.
        if (!back.empty()) pnl_Titile->LoadBackgroundPicture(QString::fromStdString(back));
        const std::string logo = ResolveSkinFile(skin.FormTitleBarLogImg, FHost.AppPath);
        if (!logo.empty()) {
            const QPixmap pm(QString::fromStdString(logo));
            // A file that does not load as an image gives a null pixmap, and the button keeps the
            // icon it had.
            if (!pm.isNull()) btn_SysTitile->setIcon(QIcon(pm));
        }
    } catch (const std::exception&) {
        // A title picture that cannot be had leaves the default look.
    }
    QPalette pal = lblSysTitle->palette();
    pal.setColor(QPalette::WindowText, SkinColor(skin.FormTitleFontColor));
    lblSysTitle->setPalette(pal);
    pnl_bottom->SetColor(SkinColor(skin.FormBottomBarColor));
}

int Tfrm_CustomDlgNew::ShowModal() {
    // The base's method is named in full; a plain ShowModal() here would call this one again
    // without end.
    return RunOnGuiThread([this]() -> int32_t { return Tfrm_DlgBase::ShowModal(); },
                          "Tfrm_CustomDlgNew.ShowModal");
}

void Tfrm_CustomDlgNew::sbtn_MaxClick() {
    // While maximising is offered, one of the two buttons is showing, whichever state the dialog
    // is in, so both have to be checked.
    if (sbtn_Max->isHidden() && sbtn_restore->isHidden()) return;
    TitleDoubleClicked();
}

bool Tfrm_CustomDlgNew::pnl_TitileMouseDown() { return TitlePressed(); }

void Tfrm_CustomDlgNew::MaximizeToWorkArea() { FitDialogToWorkArea(*this); }

bool Tfrm_CustomDlgNew::event(QEvent* e) {
    // The message arrives as a Qt event; returning true marks it as handled, and other messages go
    // on to the base.
    if (e->type() == host::TWindowMessageEvent::EventType() &&
        static_cast<host::TWindowMessageEvent*>(e)->Msg == hostlib::MsgPageSkin) {
        ApplySkin();
        return true;
    }
    return viewlib::Tfrm_DlgBase::event(e);
}

bool Tfrm_CustomDlgNew::eventFilter(QObject* watched, QEvent* e) {
    if (watched == pnl_Titile || watched == lblSysTitle || watched == vornPnlTopRight) {
        // Qt delivers a press before the double click, so pnl_TitileMouseDown has already run once
        // by the time the dialog is maximised or restored.
        if (e->type() == QEvent::MouseButtonDblClick) {
            sbtn_MaxClick();
            return true;
        }
        if (e->type() == QEvent::MouseButtonPress) {
            // The answer is dropped on purpose of the return below: a press refused while
            // maximised is taken too and does not reach the base's filter.
            pnl_TitileMouseDown();
            return true;
        }
    }
    return viewlib::Tfrm_DlgBase::eventFilter(watched, e);
}

void Tfrm_CustomDlgNew::keyPressEvent(QKeyEvent* e) {
    // Only a key pressed on the form itself: one a control let through is not the form's.
    const QWidget* focus = focusWidget();
    // focusWidget() is null when no child has been given the focus, which counts as the form
    // itself. The key goes to the base in either case.
    if (e->key() == Qt::Key_F1 && (!focus || focus == this)) NotifyHelp();
    viewlib::Tfrm_DlgBase::keyPressEvent(e);
}

void Tfrm_CustomDlgNew::showEvent(QShowEvent* e) {
    viewlib::Tfrm_DlgBase::showEvent(e);
    // Repeated at each show, since closing merely hides the dialog and it may be shown again.
    FShadow->SetShadowVisible(true);
}

}  // namespace shellview::forms
