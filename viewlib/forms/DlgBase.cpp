/*
 * Builds a frameless dialog that draws its own title bar and handles moving, maximising and
 * closing itself. The constructor nests a title, a body and a bottom panel in one root panel, and
 * the dialog's event filter keeps that root at the dialog's size and turns mouse events on the
 * title parts into drags and maximise toggles. The title picture is loaded at the first show, and
 * ShowModal runs the dialog through a replaceable runner. Tfrm_CustomedDlg restyles the finished
 * panels and adds a shadow that is switched on at each show.
 */
#include "viewlib/forms/DlgBase.h"

#include <algorithm>

#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QToolButton>

#include "viewlib/controls/Panels.h"
#include "viewlib/draw/Draw.h"
#include "viewlib/draw/StdFont.h"
#include "viewlib/panel/VornPanel.h"
#include "viewlib/controls/WindowPlace.h"

namespace viewlib {

namespace {

class TExecRunner : public IModalRunner {
public:
    int Exec(QDialog& dialog) override { return dialog.exec(); }
};
TExecRunner GExecRunner;
// Points to the runner in use and is never null. It does not own it: whoever sets a runner must
// keep it alive until another one is set.
IModalRunner* GRunner = &GExecRunner;

// The title buttons' pictures: drawn glyphs in the title's text colour.
QIcon Glyph(int kind, int size) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(102, 102, 102), 1.5));
    // A margin of 4 pixels on each side: a 26 pixel button gets an 18 pixel glyph, a 17 pixel one
    // gets 9.
    const QRectF r(4, 4, size - 8, size - 8);
    switch (kind) {
        case 0:
            p.drawLine(r.topLeft(), r.bottomRight()), p.drawLine(r.topRight(), r.bottomLeft());
            break;
        case 1:
            p.drawRect(r);
            break;
        default:
            // Two overlapping windows: the whole front one at the lower left, and only the top and
            // right edges of the one behind, shifted by 3 pixels.
            p.drawRect(r.adjusted(0, 3, -3, 0)),
                p.drawLine(r.left() + 3, r.top(), r.right(), r.top()),
                p.drawLine(r.right(), r.top(), r.right(), r.bottom() - 3);
            break;
    }
    return QIcon(pm);
}

QToolButton* TitleButton(QWidget* parent, const char* name, int x, int y, int size, int glyph) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(x, y, size, size);
    b->setAutoRaise(true);
    b->setIcon(Glyph(glyph, size));
    b->setIconSize(QSize(size, size));
    b->setStyleSheet(
        QStringLiteral("QToolButton { border: none; background: transparent; }"
                       "QToolButton:hover { background: rgb(236,237,241); }"));
    return b;
}

// A white panel without borders, docked into its parent.
TVornPanel* DockedPanel(QWidget* parent, const char* name, TAlign align, QSize size) {
    // The parent owns the panel through Qt's object tree, so it is not deleted here.
    auto* p = new TVornPanel(parent);
    p->setObjectName(QString::fromLatin1(name));
    p->SetColor(Qt::white);
    p->SetBorderSides(0);
    p->resize(size);
    p->SetAlign(align);
    return p;
}

}  // namespace

IModalRunner& ModalRunner() { return *GRunner; }
// Null puts the default runner back, which calls QDialog::exec().
void SetModalRunner(IModalRunner* runner) { GRunner = runner ? runner : &GExecRunner; }

Tfrm_DlgBase::Tfrm_DlgBase(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    // Must come before the panels are made, since they take their first sizes from width() and
    // size().
    resize(604, 420);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::WindowText, DefaultControlFontColor());
    setPalette(pal);
    setAutoFillBackground(true);
    QFont f = StdFont();
    SetDefaultControlFont(f);
    setFont(f);

    auto* root = DockedPanel(this, "pnlRoot", TAlign::alNone, size());
    pnl_Titile = DockedPanel(root, "pnl_Titile", TAlign::alTop, QSize(width(), 44));
    btn_SysTitile = TitleButton(pnl_Titile, "btn_SysTitile", 5, 15, 16, 1);
    btn_SysTitile->hide();
    lblSysTitle = new QLabel(QStringLiteral("标题"), pnl_Titile);
    lblSysTitle->setObjectName(QStringLiteral("lblSysTitle"));
    QFont bold = f;
    bold.setBold(true);
    lblSysTitle->setFont(bold);
    lblSysTitle->move(16, 12);
    lblSysTitle->setAttribute(Qt::WA_TranslucentBackground);
    pnlSysTools = new TVornPanel(pnl_Titile);
    pnlSysTools->setObjectName(QStringLiteral("pnlSysTools"));
    pnlSysTools->SetTransparent(true);
    pnlSysTools->SetBorderSides(0);
    pnlSysTools->resize(100, 44);
    pnlSysTools->SetAlign(TAlign::alRight);
    // Shares its place with btn_Max, so at most one of the two may be visible. Both start hidden;
    // TitleDoubleClicked swaps them.
    btn_Restore = TitleButton(pnlSysTools, "btn_Restore", 42, 5, 26, 2);
    btn_Restore->hide();
    btn_Max = TitleButton(pnlSysTools, "btn_Max", 42, 5, 26, 1);
    btn_Max->hide();
    btn_Close = TitleButton(pnlSysTools, "btn_Close", 74, 12, 17, 0);
    btn_Close->setCursor(Qt::PointingHandCursor);
    pnl_Bottom = DockedPanel(root, "pnl_Bottom", TAlign::alBottom, QSize(width(), 56));
    pnlBody = DockedPanel(root, "pnlBody", TAlign::alClient, QSize());
    // Sets the first size; from then on the filter installed next repeats this at each resize of
    // the dialog.
    root->setGeometry(rect());
    // The root panel fills the dialog.
    installEventFilter(this);

    connect(btn_Max, &QToolButton::clicked, this, [this] { TitleDoubleClicked(); });
    connect(btn_Restore, &QToolButton::clicked, this, [this] { TitleDoubleClicked(); });
    // QDialog answers close() by rejecting a visible dialog, so a running exec() returns Rejected.
    connect(btn_Close, &QToolButton::clicked, this, [this] { close(); });
    for (QWidget* w : {static_cast<QWidget*>(pnl_Titile), static_cast<QWidget*>(lblSysTitle)})
        w->installEventFilter(this);
}

void Tfrm_DlgBase::showEvent(QShowEvent* e) {
    // Once the dialog is fully made, so that a dialog's own title picture is asked for.
    if (!FCreated) {
        // Set before the call, so that a show event arising inside FormCreate could not enter it
        // again. Later shows skip the step.
        FCreated = true;
        FormCreate();
    }
    QDialog::showEvent(e);
    SyncWindowPlaceWhenShown(this);
}

void Tfrm_DlgBase::FormCreate() {
    const QString file = GetTitleBackgroundFile();
    // The picture is optional: with an empty name or a file that does not exist, the title keeps
    // its plain white face.
    if (!file.isEmpty() && QFileInfo::exists(file)) {
        pnl_Titile->SetStretchPicture(true);
        pnl_Titile->LoadBackgroundPicture(file);  // a picture that cannot be read leaves none
    }
}

void Tfrm_DlgBase::SetTitle(const QString& title) {
    lblSysTitle->setText(title);
    // No layout manages the label, so without this a longer title would be cut at the old width.
    lblSysTitle->adjustSize();
    setWindowTitle(title);
}

int Tfrm_DlgBase::ShowModal() { return ModalRunner().Exec(*this); }

QRect Tfrm_DlgBase::WorkArea() const {
    // Falls back from the dialog's own screen to the primary one, and with no screen at all to a
    // fixed 1024 x 768.
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
}

void Tfrm_DlgBase::MaximizeToWorkArea() {
    const QRect area = WorkArea();
    setGeometry(0, 0, area.width(), area.height());
}

// Maximising is tracked by FMaximized and done with setGeometry, so Qt's own isMaximized() does
// not report it.
void Tfrm_DlgBase::TitleDoubleClicked() {
    if (FMaximized) {
        FMaximized = false;
        setGeometry(FNormalGeometry);
        btn_Max->show();
        btn_Restore->hide();
    } else {
        // Must be read before the dialog is enlarged, or restoring would bring back the enlarged
        // geometry.
        FNormalGeometry = geometry();
        FMaximized = true;
        MaximizeToWorkArea();
        btn_Max->hide();
        btn_Restore->show();
    }
}

bool Tfrm_DlgBase::TitlePressed() {
    // A maximised dialog stays put; it has to be restored before it can be dragged.
    if (FMaximized) return false;
    return StartWindowDrag(this);
}

bool Tfrm_DlgBase::IsTitleArea(const QObject* watched) const {
    if (watched == pnl_Titile || watched == lblSysTitle || watched == btn_SysTitile ||
        watched == pnlSysTools)
        return true;
    // An area that has been destroyed leaves a null QPointer, which matches no watched object.
    return std::any_of(FTitleAreas.begin(), FTitleAreas.end(),
                       [watched](const QPointer<QWidget>& area) { return area == watched; });
}

// Adds a widget that drags and maximises like the title bar. The widget must not be null; it is
// not owned, and its mouse presses and double clicks no longer reach it.
void Tfrm_DlgBase::DragsAsTitle(QWidget* area) {
    FTitleAreas.emplace_back(area);
    area->installEventFilter(this);
}

bool Tfrm_DlgBase::eventFilter(QObject* watched, QEvent* e) {
    if (watched == this && e->type() == QEvent::Resize) {
        // The root is found by its object name, so that name must stay as the constructor sets it.
        // The event is not consumed here and still reaches the dialog.
        if (auto* root =
                findChild<TVornPanel*>(QStringLiteral("pnlRoot"), Qt::FindDirectChildrenOnly))
            root->setGeometry(rect());
    } else if (IsTitleArea(watched)) {
        // Dialogs watch their own inputs too: only the title bar's own parts drag and maximise.
        if (e->type() == QEvent::MouseButtonDblClick) {
            TitleDoubleClicked();
            return true;
        }
        if (e->type() == QEvent::MouseButtonPress) {
            // The press is consumed whether or not a drag starts, since the result is not looked
            // at.
            TitlePressed();
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

Tfrm_CustomedDlg::Tfrm_CustomedDlg(QWidget* parent) : Tfrm_DlgBase(parent) {
    resize(798, height());
    pnl_Titile->SetBorderSides(sdBottom);
    pnl_Titile->SetBorderColor(QColor(227, 228, 232));
    pnl_Titile->SetBorderWidth(1);
    btn_SysTitile->move(btn_SysTitile->x(), 13);
    // The dialog's font is not bold, so the title changes here from 14 pixels bold to 20 pixels
    // regular.
    QFont f = font();
    f.setPixelSize(20);
    lblSysTitle->setFont(f);
    lblSysTitle->adjustSize();
    pnlSysTools->resize(pnlSysTools->width(), 42);
    // IsTitleArea already accepts these two, but the base class does not watch them; the filters
    // make them drag the dialog too.
    pnlSysTools->installEventFilter(this);
    btn_SysTitile->installEventFilter(this);
    pnl_Bottom->SetBorderSides(sdTop);
    pnl_Bottom->SetBorderColor(QColor(209, 211, 216));
    pnl_Bottom->SetBorderWidth(1);
    FShadow = std::make_unique<TFormShadow>(this);
}

// The shadow goes first, while the dialog it watches is still whole.
Tfrm_CustomedDlg::~Tfrm_CustomedDlg() { FShadow.reset(); }

void Tfrm_CustomedDlg::showEvent(QShowEvent* e) {
    // The base goes first, so the title picture and the window place are dealt with before the
    // shadow is placed.
    Tfrm_DlgBase::showEvent(e);
    // The shadow hears of this showing itself; switching it on places it at once.
    FShadow->SetShadowVisible(true);
}

}  // namespace viewlib
