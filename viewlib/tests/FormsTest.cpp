/*
 * Drives real Qt widgets of the view library (embedded views, dialogs, panels, docking, frame
 * settings, the grid) and checks them through geometry, grabbed pixels and recorded notifications.
 * A typical case builds its widgets, shows them, lets queued events run or waits for the window,
 * then acts on them and compares. Expected rectangles are worked out by hand from the sizes set in
 * the case, so changing a size means redoing the numbers after it. The host registry, the modal
 * runner and the configuration variable are process-wide; the cases that set them put them back at
 * the end. The two mouse cases at the end are a pair and need their order.
 */
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QWidget>
#include <filesystem>
#include <memory>

#include "host/window/HostWindows.h"
#include "rtl/Exceptions.h"
#include "buildpaths/BuildPaths.h"
#include "testing/FontLeakSuppression.h"
#include "viewlib/controls/Panels.h"
#include "viewlib/forms/DlgBase.h"
#include "viewlib/forms/ViewEmbedding.h"
#include "viewlib/grid/GridFrame.h"
#include "viewlib/grid/GridModel.h"
#include "viewlib/grid/GridViewer.h"
#include "viewlib/panel/FrameController.h"
#include "viewlib/panel/PanelDock.h"
#include "viewlib/panel/VornPanel.h"
#include "viewlib/tests/GridRows.h"
#include "viewlib/tests/QtTestApp.h"

namespace viewlib {
namespace {

// Forces the alpha byte to 0xFF, as qRgb() and QColor::rgb() give it, so that a comparison rests
// on the colour alone.
QRgb At(const QImage& img, int x, int y) { return img.pixel(x, y) | 0xFF000000; }

// The host's registry for the case, handed to the view library as its host would.
struct HostFixture {
    // The cases declare the fixture first, so it is destroyed last and the registry outlives the
    // windows and views made after it.
    host::THostWindows windows;
    HostFixture() { SetHostWindows(&windows); }
    // A destructor's body runs before the members go, so the library lets go of the registry while
    // it still exists.
    ~HostFixture() { SetHostWindows(nullptr); }
};

TEST(ViewEmbedding, AttachShowsResizesWithTheHostAndIsReleasedOnClose) {
    HostFixture f;
    host::THostMainWindow hostWindow(f.windows);
    hostWindow.resize(800, 600);
    hostWindow.show();
    // The view lives on the heap because closing ends in its deletion; the QPointer turns null at
    // that moment, which the last checks read.
    QPointer<Tfrm_ViewBase> view = new Tfrm_ViewBase;
    EXPECT_EQ(view->HostWnd(), host::NoWindow);
    EXPECT_FALSE(view->isVisible()) << "hidden until attached";
    const host::THandle h = view->Handle();
    EXPECT_EQ(view->Handle(), h) << "a widget keeps its handle";

    ASSERT_TRUE(hostWindow.EmbedView(h));
    QWidget* container = hostWindow.ViewContainer();
    EXPECT_EQ(view->HostWnd(), hostWindow.ContainerHandle());
    EXPECT_EQ(view->parentWidget(), container);
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(view->geometry(), container->rect());
    // Runs whatever the embedding queued before the count is read, so a late handle report would
    // be counted too.
    QCoreApplication::processEvents();
    EXPECT_EQ(hostWindow.HandleChanges(), 0) << "no new handle, no report";

    hostWindow.resize(1000, 720);
    QCoreApplication::processEvents();
    EXPECT_EQ(view->size(), container->size());
    EXPECT_EQ(view->width(), container->width());

    hostWindow.CloseView();
    EXPECT_EQ(hostWindow.ClosedReports(), 1);
    EXPECT_EQ(hostWindow.CurrentView(), host::NoWindow);
    // An object given to deleteLater() goes only when its DeferredDelete event is delivered, and
    // no event loop runs here to do that. A null receiver delivers such events for every object.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(view.isNull()) << "the host released the view";
    // The handle was copied while the view lived, so it can still be asked about now that the view
    // is gone.
    EXPECT_FALSE(f.windows.IsWindow(h));
}

TEST(ViewEmbedding, SizeParameterUnknownHostsAndClosingUnattached) {
    HostFixture f;
    QWidget hostWidget;
    hostWidget.resize(320, 240);
    const host::THandle hostHandle = f.windows.RegisterWindow(&hostWidget);
    int closed = 0;
    struct Counter : QObject {
        int* n;
        explicit Counter(int* c) : n(c) {}
        bool eventFilter(QObject*, QEvent* e) override {
            // The type is tested before the cast, since static_cast checks nothing; && keeps Msg
            // from being read on other events.
            if (e->type() == host::TWindowMessageEvent::EventType() &&
                static_cast<host::TWindowMessageEvent*>(e)->Msg == host::CONST_UI_MSG_ViewClosed)
                ++*n;
            // Returning false lets the event go on to the widget, so the filter only counts.
            return false;
        }
    } counter(&closed);
    hostWidget.installEventFilter(&counter);

    {
        // The inner block also destroys the view, so a report sent from close() or from the
        // destructor would show in the count below.
        Tfrm_ViewBase never;
        never.close();  // never attached: tells nobody
    }
    EXPECT_EQ(closed, 0);

    Tfrm_ViewBase view;
    // The size record sizes the view first; the host's rectangle wins in the end.
    f.windows.SendMessage(view.Handle(), host::CONST_UI_MSG_AttachView,
                          host::MakeSizeParam(100, 50), hostHandle);
    // The size is that of hostWidget, 320 by 240, and not the 100 by 50 packed into the message.
    EXPECT_EQ(view.size(), QSize(320, 240));
    // Width and height share one packed value; each must come back without bits of the other.
    EXPECT_EQ(host::SizeParamWidth(host::MakeSizeParam(1920, 1080)), 1920);
    EXPECT_EQ(host::SizeParamHeight(host::MakeSizeParam(1920, 1080)), 1080);

    view.close();
    EXPECT_EQ(closed, 1);

    // A host window that is gone gets nothing and nothing is raised.
    Tfrm_ViewBase orphan;
    // 9999 stands for a handle that this case never registered. The view still remembers the
    // number, but there is no widget to become its parent.
    f.windows.SendMessage(orphan.Handle(), host::CONST_UI_MSG_AttachView, 0, 9999);
    EXPECT_EQ(orphan.HostWnd(), 9999);
    EXPECT_EQ(orphan.parentWidget(), nullptr);
    orphan.close();
    // To an unknown handle a posted message reports false and a sent one returns 0; neither
    // raises.
    EXPECT_FALSE(f.windows.PostMessage(9999, host::CONST_UI_MSG_ViewClosed, 0, 0));
    EXPECT_EQ(f.windows.SendMessage(9999, host::CONST_UI_MSG_ViewClosed, 0, 0), 0);
}

TEST(CustomedViewer, ExportFileExists) {
    QTemporaryDir dir;
    Tfrm_CustomedViewer viewer;
    // The text is an output argument. The preset value shows that it is left alone when no file is
    // found and filled in only when one is.
    QString question = "unchanged";
    EXPECT_FALSE(viewer.ExportFileExists(dir.path(), "张三", "110101199001011234", question));
    EXPECT_EQ(question, QString("unchanged"));
    // The name has to match, character for character, what the method builds from the same name
    // and number; otherwise the second call would still find nothing.
    QFile file(dir.path() + "/【张三】_【110101199001011234】的专项附加扣除信息.xls");
    // Opening for writing creates an empty file, which is enough because only its existence is
    // asked about.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_TRUE(viewer.ExportFileExists(dir.path(), "张三", "110101199001011234", question));
    EXPECT_EQ(question, QString("当前目录下相同名称的文件已经存在，您是否要覆盖？"));
}

// A dialog whose work area is a 1920 x 1080 screen with a 40-pixel task bar, and whose title
// picture is a file the case names.
class TFixedAreaDlg : public Tfrm_CustomedDlg {
public:
    using Tfrm_CustomedDlg::Tfrm_CustomedDlg;
    // Can be set only after construction, so the case names the file before show() and expects the
    // picture once the dialog is shown.
    QString TitlePicture;

protected:
    // A fixed area makes the maximised geometry the same on any display: 1080 rows less 40 for the
    // task bar leave 1040.
    QRect WorkArea() const override { return QRect(0, 0, 1920, 1040); }
    // While the base constructor runs, virtual calls do not reach this override, so the dialog has
    // to ask for the file later than that for the name to count.
    QString GetTitleBackgroundFile() const override { return TitlePicture; }
};

TEST(DialogBase, TitlePictureOnlyFromAReadableFile) {
    QTemporaryDir dir;
    QPixmap red(4, 4);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(dir.path() + "/title.png"));
    // This file exists, opens and has a picture's extension but does not decode, so it separates a
    // check of the content from a check for existence.
    QFile broken(dir.path() + "/broken.png");
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture");
    broken.close();
    const std::pair<QString, bool> cases[] = {{dir.path() + "/title.png", true},
                                              {dir.path() + "/broken.png", false},
                                              {dir.path() + "/none.png", false},
                                              {"", false}};
    for (const auto& [file, shown] : cases) {
        SCOPED_TRACE(file.toStdString());
        // A new dialog for each file, so that a picture loaded in the first round cannot be taken
        // for one in a later round.
        TFixedAreaDlg dlg;
        dlg.TitlePicture = file;
        dlg.show();
        EXPECT_EQ(!dlg.pnl_Titile->BackgroundPicture().isNull(), shown);
    }
}

TEST(DialogBase, MaximiseRestoreAndDragging) {
    TFixedAreaDlg dlg;
    // This is the rectangle that restoring must bring back after the dialog has filled the work
    // area.
    dlg.setGeometry(100, 100, 798, 420);
    EXPECT_EQ(dlg.width(), 798);
    EXPECT_TRUE(dlg.btn_Max->isHidden());
    EXPECT_TRUE(dlg.btn_Restore->isHidden());
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));

    QTest::mouseDClick(dlg.pnl_Titile, Qt::LeftButton, {}, QPoint(300, 20));
    EXPECT_TRUE(dlg.IsMaximizedToWorkArea());
    EXPECT_EQ(dlg.geometry(), QRect(0, 0, 1920, 1040));
    EXPECT_TRUE(dlg.btn_Max->isHidden());
    EXPECT_FALSE(dlg.btn_Restore->isHidden());
    // A double click also contains ordinary presses, so this makes sure that none of them leaves
    // the dialog in its pressed state.
    EXPECT_FALSE(dlg.TitlePressed()) << "a maximised dialog does not move";

    dlg.btn_Restore->click();
    EXPECT_FALSE(dlg.IsMaximizedToWorkArea());
    EXPECT_EQ(dlg.geometry(), QRect(100, 100, 798, 420));
    EXPECT_FALSE(dlg.btn_Max->isHidden());
    EXPECT_TRUE(dlg.btn_Restore->isHidden());
    EXPECT_EQ(dlg.pnl_Titile->height(), 44);
    EXPECT_EQ(dlg.pnl_Bottom->height(), 56);
    // QRect::bottom() is top + height - 1, so a panel flush with the lower edge ends at height() -
    // 1.
    EXPECT_EQ(dlg.pnl_Bottom->geometry().bottom(), dlg.height() - 1);
    // The body gets what the title and bottom panels leave: 420 - 44 - 56 = 320.
    EXPECT_EQ(dlg.pnlBody->height(), dlg.height() - 44 - 56);
}

// A dialog that watches its own inputs (for their checks), as the editors do: a press on an
// input is the input's, only the title area drags and maximises.
TEST(DialogBase, WatchedInputsAreNotTheTitle) {
    TFixedAreaDlg dlg;
    dlg.setGeometry(100, 100, 798, 420);
    auto* edit = new QLineEdit(dlg.pnlBody);
    edit->setGeometry(20, 20, 200, 28);
    auto* box = new QComboBox(dlg.pnlBody);
    box->addItems({QStringLiteral("是"), QStringLiteral("否")});
    box->setGeometry(20, 60, 200, 28);
    // The casts give both elements one type; without them the braced list has no common type and
    // the loop does not compile.
    for (QWidget* w : {static_cast<QWidget*>(edit), static_cast<QWidget*>(box)})
        w->installEventFilter(&dlg);
    dlg.show();
    // Waits for the active window and not just a visible one, because QApplication::focusWidget()
    // reports the focus of the active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));

    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(10, 14));
    EXPECT_EQ(QApplication::focusWidget(), edit);
    // The keys go to whichever widget holds the focus, so the text arrives in the field only if
    // the click really moved the focus there.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Zhang"));
    EXPECT_EQ(edit->text(), QStringLiteral("Zhang"));
    QTest::mouseDClick(edit, Qt::LeftButton, {}, QPoint(10, 14));
    EXPECT_FALSE(dlg.IsMaximizedToWorkArea()) << "a double click in a field selects a word";
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(100, 14));
    EXPECT_TRUE(box->view()->isVisible()) << "the combo box opens on a click";
    box->hidePopup();
    // The unchanged rectangle shows that presses on the inputs did not drag the dialog either.
    EXPECT_EQ(dlg.geometry(), QRect(100, 100, 798, 420));

    // The click lands on a label and not on the title panel itself, so double clicks on this label
    // have to count as the title too.
    QTest::mouseDClick(dlg.lblSysTitle, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_TRUE(dlg.IsMaximizedToWorkArea()) << "the title still maximises";
}

// Answers every dialog with the queued result, without a modal loop.
class TScriptedRunner : public IModalRunner {
public:
    int Answer = QDialog::Accepted;
    // Holds plain addresses in the order of the calls and owns nothing; an entry is valid only as
    // long as its dialog lives.
    std::vector<QDialog*> Shown;
    // Returns at once without showing the dialog, so the caller goes on as if the user had already
    // answered.
    int Exec(QDialog& d) override {
        Shown.push_back(&d);
        return Answer;
    }
};

TEST(DialogBase, ModalDialogsReturnTheirResult) {
    // The real modal loop: the dialog shows modal, a button ends it with its result.
    {
        Tfrm_CustomedDlg dlg;
        auto* ok = new QPushButton("确定", dlg.pnl_Bottom);
        // 7 is neither Accepted (1) nor Rejected (0), so it shows that the result is passed on as
        // it is and not reduced to yes or no.
        QObject::connect(ok, &QPushButton::clicked, &dlg, [&] { dlg.done(7); });
        bool wasModal = false;
        // Must be queued before ShowModal(), which blocks until the dialog ends. The timer fires
        // inside the modal loop, and only from there can the button be pressed; without it the
        // case would hang.
        QTimer::singleShot(0, &dlg, [&] {
            // Taken down inside the loop, since the dialog is hidden again by the time ShowModal()
            // returns.
            wasModal = dlg.isVisible() && QApplication::activeModalWidget() == &dlg;
            ok->click();
        });
        EXPECT_EQ(dlg.ShowModal(), 7);
        EXPECT_TRUE(wasModal);
        EXPECT_FALSE(dlg.isVisible());
    }
    // A runner answers without a loop; the close button rejects.
    TScriptedRunner runner;
    SetModalRunner(&runner);
    Tfrm_CustomedDlg dlg;
    runner.Answer = QDialog::Rejected;
    EXPECT_EQ(dlg.ShowModal(), QDialog::Rejected);
    EXPECT_EQ(runner.Shown, std::vector<QDialog*>{&dlg});
    // The runner is a local object, so the library must drop it before the case ends, and before
    // the dialog below is shown in the ordinary way.
    SetModalRunner(nullptr);
    dlg.show();
    dlg.btn_Close->click();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
}

// The shadow is made with the dialog, comes on at the first showing and from then on keeps to
// the dialog's place and visibility.
TEST(DialogBase, ShadowFollowsTheDialog) {
    // Held by a unique_ptr so that the dialog can be destroyed in the middle of the case, while
    // the QPointer watches what becomes of the shadow.
    auto dlg = std::make_unique<Tfrm_CustomedDlg>();
    QPointer<TFormShadow> shadow = dlg->Shadow();
    ASSERT_TRUE(shadow);
    EXPECT_FALSE(shadow->isVisible()) << "not before the dialog shows";
    dlg->setGeometry(300, 200, 798, 400);
    dlg->show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(shadow->isVisible());
    // The expected place comes from the same ShadowRect() function, so this checks that the shadow
    // follows the dialog, not how far it reaches beyond it.
    EXPECT_EQ(shadow->geometry(), TFormShadow::ShadowRect(dlg->frameGeometry()));
    dlg->move(340, 250);
    dlg->resize(700, 300);
    QCoreApplication::processEvents();
    EXPECT_EQ(shadow->geometry(), TFormShadow::ShadowRect(dlg->frameGeometry()));
    dlg->hide();
    EXPECT_FALSE(shadow->isVisible());
    dlg->show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(shadow->isVisible()) << "stays on for the dialog's life";
    EXPECT_EQ(shadow->geometry(), TFormShadow::ShadowRect(dlg->frameGeometry()));
    dlg.reset();
    EXPECT_FALSE(shadow) << "goes with its dialog";
}

// grab() renders the widget with its children, even one that was never shown. The fixed format
// makes pixel reads alike on every platform. Image and widget coordinates agree only at a device
// pixel ratio of 1, which the pixel checks rely on.
QImage Grab(QWidget& w) { return w.grab().toImage().convertToFormat(QImage::Format_RGB32); }

TEST(VornPanel, BordersTakeTheirSidesAndDockingKeepsEdges) {
    QWidget top;
    top.resize(200, 100);
    auto* panel = new TVornPanel(&top);
    panel->setGeometry(0, 0, 200, 100);
    panel->SetColor(Qt::white);
    panel->SetBorderSides(sdBottom);
    panel->SetBorderColor(QColor(1, 2, 3));
    panel->SetBorderWidth(1);
    EXPECT_EQ(panel->contentsRect(), QRect(0, 0, 200, 99)) << "the bottom line takes one row";
    QImage img = Grab(*panel);
    // Row 99 is the last of 100 rows; the first, a middle and the last column show that the line
    // runs the full width.
    for (int x : {0, 100, 199}) EXPECT_EQ(At(img, x, 99), qRgb(1, 2, 3));
    EXPECT_EQ(At(img, 0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(At(img, 199, 50), qRgb(255, 255, 255));

    struct Case {
        TFrameStyleEx outer;
        int bevel;
        int width;
    };
    // The last number is what the style takes from each side. With the same bevel of 3, fsStatus
    // takes 3 but fsFlatRounded only 2, and fsNone takes nothing whatever the bevel says.
    const Case cases[] = {{TFrameStyleEx::fsStatus, 3, 3},
                          {TFrameStyleEx::fsFlatRounded, 3, 2},
                          {TFrameStyleEx::fsFlat, 1, 1},
                          {TFrameStyleEx::fsNone, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.outer));
        TVornPanel p;
        p.resize(50, 50);
        p.SetBorderSides(AllSides);
        p.SetBorderOuter(c.outer);
        p.SetBevelWidth(c.bevel);
        // A width of 3 turns the 50 by 50 square into one of 44 by 44 at (3, 3), as both sides of
        // each direction lose it.
        EXPECT_EQ(p.ShrinkByBorders(QRect(0, 0, 50, 50), true),
                  QRect(c.width, c.width, 50 - 2 * c.width, 50 - 2 * c.width));
    }

    // Docking: top and bottom keep their edges as the parent panel grows.
    TVornPanel dock;
    // Without borders the docked children get the whole area, which the numbers below count on.
    dock.SetBorderSides(0);
    dock.resize(300, 200);
    auto* head = new TVornPanel(&dock);
    head->resize(10, 44);
    head->SetAlign(TAlign::alTop);
    auto* foot = new TVornPanel(&dock);
    foot->resize(10, 56);
    foot->SetAlign(TAlign::alBottom);
    auto* body = new TVornPanel(&dock);
    body->SetAlign(TAlign::alClient);
    dock.show();  // hidden widgets get their resize events only when shown
    dock.resize(300, 400);
    // Of 400 rows the head takes 44 and the foot 56, so the foot starts at 400 - 56 = 344 and the
    // body keeps 344 - 44 = 300.
    EXPECT_EQ(head->geometry(), QRect(0, 0, 300, 44));
    EXPECT_EQ(foot->geometry(), QRect(0, 344, 300, 56));
    EXPECT_EQ(body->geometry(), QRect(0, 44, 300, 300));
    foot->resize(300, 80);  // a growing bottom panel keeps its bottom edge
    // The foot now starts at 400 - 80 = 320, and the body has to give way, ending at row 319.
    EXPECT_EQ(foot->geometry(), QRect(0, 320, 300, 80));
    EXPECT_EQ(body->geometry().bottom(), 319);
}

TEST(PanelDock, GrabberAndCloseBoxByAlignmentAndAutoSizeRule) {
    struct Frame {
        TAlign align;
        QRect zone, grabber, closeBox, client;
    };
    // Rectangles are x, y, width, height in the zone's own coordinates. For the zone {5, 20, 40,
    // 30} the caption takes 14 rows, so the client starts at 34 with 16 left, and the close box
    // starts at 5 + 40 - 15 = 30. The 14 by 14 zone shows the limits: the box falls at x = -1,
    // unclipped, and the client has no height.
    const Frame frames[] = {
        // Stacked sites: the grabber is a caption strip on top, the close box at its right end.
        {TAlign::alLeft, {0, 0, 100, 60}, {0, 0, 100, 14}, {85, 1, 13, 11}, {0, 14, 100, 46}},
        {TAlign::alClient, {5, 20, 40, 30}, {5, 20, 40, 14}, {30, 21, 13, 11}, {5, 34, 40, 16}},
        {TAlign::alNone, {0, 0, 14, 14}, {0, 0, 14, 14}, {-1, 1, 13, 11}, {0, 14, 14, 0}},
        // Strip sites: the grabber stands upright at the left, the close box at its top.
        {TAlign::alTop, {10, 5, 120, 30}, {10, 5, 14, 30}, {11, 6, 11, 11}, {24, 5, 106, 30}},
        {TAlign::alBottom, {0, 0, 50, 40}, {0, 0, 14, 40}, {1, 1, 11, 11}, {14, 0, 36, 40}},
    };
    for (const Frame& f : frames) {
        SCOPED_TRACE(int(f.align));
        const TDockFrameGeometry g = DockFrameGeometry(f.align, f.zone);
        EXPECT_EQ(g.Grabber, f.grabber);
        EXPECT_EQ(g.CloseBox, f.closeBox);
        EXPECT_EQ(g.Client, f.client);
        EXPECT_EQ(g.Upright, f.align == TAlign::alTop || f.align == TAlign::alBottom);
    }

    // Only the size, 80 by 40, enters the expected bounds; the position is set apart from 0 so
    // that it would show if it leaked in.
    const QRect source(50, 50, 80, 40);
    struct Auto {
        TAlign align;
        QRect bounds, expected;
    };
    // A zero extent is filled from the source, and the edge that the site is docked to stays put:
    // a bottom site at y = 300 moves up to 300 - 40 = 260, a right one at x = 300 moves left to
    // 300 - 80 = 220.
    const Auto sizes[] = {
        {TAlign::alTop, {0, 0, 200, 0}, {0, 0, 200, 40}},
        {TAlign::alTop, {0, 0, 200, 30}, {0, 0, 200, 30}},  // an extent is kept
        {TAlign::alBottom, {0, 300, 200, 0}, {0, 260, 200, 40}},
        {TAlign::alBottom, {0, 300, 200, 5}, {0, 300, 200, 5}},
        {TAlign::alLeft, {0, 0, 0, 100}, {0, 0, 80, 100}},
        {TAlign::alLeft, {0, 0, 200, 0}, {0, 0, 200, 0}},  // only the extent along the alignment
        {TAlign::alRight, {300, 0, 0, 100}, {220, 0, 80, 100}},
        {TAlign::alClient, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {TAlign::alNone, {7, 7, 0, 0}, {7, 7, 0, 0}},
    };
    for (const Auto& a : sizes) {
        SCOPED_TRACE(int(a.align));
        EXPECT_EQ(DockAutoSizeBounds(a.align, a.bounds, source), a.expected);
    }
}

TEST(PanelDock, CaptionsFocusColoursAndTheCloseClick) {
    TVornPanel host;
    host.SetBorderSides(0);
    host.resize(300, 200);
    auto* site = new TVornPanel(&host);
    site->SetBorderSides(0);
    site->SetColor(Qt::white);
    site->resize(100, 200);
    site->SetAlign(TAlign::alLeft);
    auto* dock = new TVornPanelDockManager(site);
    auto* a = new QLineEdit;
    a->setWindowTitle(QStringLiteral("A"));
    auto* b = new QLineEdit;
    b->setWindowTitle(QStringLiteral("B"));
    dock->Dock(a);
    dock->Dock(b);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    EXPECT_EQ(a->parentWidget(), site);
    // Two clients share 200 rows, 100 each; a caption of 14 leaves 86, so they start at 14 and at
    // 100 + 14 = 114.
    EXPECT_EQ(a->geometry(), QRect(0, 14, 100, 86));
    EXPECT_EQ(b->geometry(), QRect(0, 114, 100, 86));

    // Caption colours follow the focus; (80, 7) lies in the grabber clear of text and close box.
    host.activateWindow();
    // Caption colours depend on the focus, and a widget has that only while its window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    b->setFocus();
    QImage img = Grab(*site);
    EXPECT_EQ(At(img, 80, 7), sys::InactiveCaption().rgb());
    EXPECT_EQ(At(img, 80, 107), sys::ActiveCaption().rgb());
    a->setFocus();
    img = Grab(*site);
    EXPECT_EQ(At(img, 80, 7), sys::ActiveCaption().rgb()) << "the focus moved";
    EXPECT_EQ(At(img, 80, 107), sys::InactiveCaption().rgb());
    dock->SetShowDockClientCaptions(false);
    QImage plain = Grab(*site);
    EXPECT_EQ(At(plain, 80, 7), qRgb(255, 255, 255)) << "no caption without captions";
    // Row 0 is the edge of the area, where the frame is drawn, while row 7 above lies inside it
    // and shows the site's own white.
    EXPECT_EQ(At(plain, 80, 0), sys::BtnShadow().rgb()) << "a plain frame";
    dock->SetShowDockClientCaptions(true);

    QList<QWidget*> undocked;
    QObject::connect(dock, &TVornPanelDockManager::Undocked,
                     [&](QWidget* w) { undocked.append(w); });
    // In a site 100 wide the close box covers x from 85 to 97, so 40 is on the caption beside it
    // and the click must change nothing; 90, used next, is inside.
    QTest::mouseClick(site, Qt::LeftButton, {}, QPoint(40, 6));  // the grabber, not the box
    EXPECT_TRUE(undocked.isEmpty());
    EXPECT_EQ(dock->Clients().size(), 2);
    QTest::mouseClick(site, Qt::LeftButton, {}, QPoint(90, 6));
    EXPECT_EQ(undocked, QList<QWidget*>{a});
    EXPECT_FALSE(a->isVisible());
    EXPECT_EQ(dock->Clients(), QList<QWidget*>{b});
    // The remaining client gets all 200 rows less its caption of 14, which is 186.
    EXPECT_EQ(b->geometry(), QRect(0, 14, 100, 186)) << "the other client takes the site";

    // A strip site: the close box is at the top of the upright grabber.
    auto* strip = new TVornPanel(&host);
    strip->SetBorderSides(0);
    strip->SetAlign(TAlign::alBottom);
    // The height has to be 0 for auto-sizing to act, because a site that already has an extent
    // keeps it.
    strip->resize(10, 0);
    // The host is already visible, and a child added to a visible parent stays hidden until it is
    // shown itself.
    strip->show();
    auto* stripDock = new TVornPanelDockManager(strip);
    stripDock->SetAutoSize(true);
    auto* c = new QLineEdit;
    stripDock->Dock(c, QRect(0, 0, 80, 40));
    // The strip takes the 40 rows of the rectangle given to Dock() and starts at 200 - 40 = 160.
    // The client inside loses 14 columns to the upright grabber, which leaves 286.
    EXPECT_EQ(strip->geometry(), QRect(0, 160, 300, 40)) << "height taken, bottom edge kept";
    EXPECT_EQ(c->geometry(), QRect(14, 0, 286, 40));
    // Row 30 is below the close box, which ends at row 11, so the pixel is plain grabber.
    EXPECT_EQ(At(Grab(*strip), 7, 30), sys::InactiveCaption().rgb()) << "upright grabber";
    QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint(6, 6));
    EXPECT_TRUE(stripDock->Clients().isEmpty());
    EXPECT_EQ(undocked.size(), 1) << "each site reports its own clients";
}

TEST(VornPanel, GridTransparencyAndChildrenEnabledState) {
    TVornPanel grid;
    grid.resize(33, 20);
    grid.SetBorderSides(0);
    grid.SetColor(Qt::white);
    grid.SetShowGrid(true);
    grid.SetGridColor(QColor(255, 0, 0));
    grid.SetGridStyle(TVornGridStyle::gsSolidLines);
    // A step of 8 puts the line on the last row of each step, row 7 first, which the next two
    // pixels tell apart.
    grid.SetGridSize(0, 8);  // no vertical lines along x
    QImage img = Grab(grid);
    EXPECT_EQ(At(img, 5, 7), qRgb(255, 0, 0));
    EXPECT_EQ(At(img, 7, 3), qRgb(255, 255, 255));
    grid.SetGridSize(8, 8);
    grid.SetGridStyle(TVornGridStyle::gsDots);
    img = Grab(grid);
    // With dots only the crossing points are painted: (7, 7) is one, while (7, 6) in the same
    // column stays white.
    EXPECT_EQ(At(img, 7, 7), qRgb(255, 0, 0));
    EXPECT_EQ(At(img, 7, 6), qRgb(255, 255, 255));

    // A transparent panel shows its parent.
    TVornPanel parent;
    parent.SetBorderSides(0);
    parent.SetColor(QColor(0, 0, 200));
    parent.resize(40, 40);
    auto* glass = new TVornPanel(&parent);
    glass->SetBorderSides(0);
    glass->SetColor(Qt::white);
    glass->setGeometry(10, 10, 20, 20);
    glass->SetTransparent(true);
    // The parent is grabbed and not the child, since what shows through exists only in the
    // combined picture; (20, 20) lies inside the child.
    img = Grab(parent);
    EXPECT_EQ(At(img, 20, 20), qRgb(0, 0, 200));
    glass->SetTransparent(false);
    img = Grab(parent);
    EXPECT_EQ(At(img, 20, 20), qRgb(255, 255, 255));

    // A child disabled before its panel stays disabled when the panel comes back.
    TVornPanel box;
    auto* a = new QCheckBox(&box);
    auto* b = new QCheckBox(&box);
    // Qt remembers that this box was disabled by an explicit call, unlike its neighbour, which is
    // disabled only through the parent.
    b->setEnabled(false);
    box.setEnabled(false);
    EXPECT_FALSE(a->isEnabled());
    box.setEnabled(true);
    EXPECT_TRUE(a->isEnabled());
    EXPECT_FALSE(b->isEnabled());
}

// Records the changes a controller tells it.
class TNotified : public QObject, public IVornFramingNotification {
public:
    // Kept in the order of arrival, so a case can check both which notices came and how many.
    std::vector<int> Kinds;
    void FramingChanged(int kind) override { Kinds.push_back(kind); }
};

TEST(FrameController, PushesSettingsByName) {
    TVornFrameController fc;
    TVornPanel panel;
    QObject plain;  // publishes none of the names: skipped
    TNotified told;
    fc.JoinControl(&panel);
    fc.JoinControl(&plain);
    fc.JoinControl(&told);
    // Joining gives one notice of kind 0, and the two controls that joined earlier caused none
    // here, because this one was not yet in the list.
    EXPECT_EQ(told.Kinds, std::vector<int>{0});
    EXPECT_EQ(panel.Color(), fc.Color()) << "joining pushes everything";

    fc.SetColor(QColor(10, 20, 30));
    EXPECT_EQ(fc.FocusColor(), QColor(10, 20, 30)) << "the focus colour followed";
    // Only the latest notice is compared, so the check does not depend on how many came before it.
    EXPECT_EQ(told.Kinds.back(), TVornFrameController::kColor);
    EXPECT_EQ(panel.Color(), QColor(10, 20, 30));

    fc.SetParentColor(true);
    // The panel gets a colour of its own, different from the controller's, so a wrong push would
    // overwrite it visibly.
    panel.SetColor(QColor(1, 1, 1));
    fc.PushToControl(&panel, TVornFrameController::kAll);
    EXPECT_EQ(panel.Color(), QColor(1, 1, 1)) << "with ParentColor the colour is not pushed";
    EXPECT_TRUE(panel.ParentColor());

    // Held notifications go out once, all together.
    told.Kinds.clear();
    fc.HoldNotifications();
    fc.SetFrameColor(Qt::red);
    fc.SetFrameStyle(TFrameStyleEx::fsBump);
    EXPECT_TRUE(told.Kinds.empty());
    fc.ReleaseNotifications();
    // Two changes made while held arrive as a single notice of kind 0, the same as on joining, and
    // not as one for each setting.
    EXPECT_EQ(told.Kinds, std::vector<int>{0});

    TVornFrameController copy;
    copy.Assign(fc);
    EXPECT_EQ(copy.FrameStyle(), TFrameStyleEx::fsBump);
    EXPECT_EQ(copy.Color(), fc.Color());

    TVornFrameController old;
    // One stored value under an old name sets four of today's settings, checked one by one below.
    old.ReadOldProperty("FrameFlat", true);
    EXPECT_TRUE(old.FrameHotTrack());
    EXPECT_TRUE(old.FrameVisible());
    EXPECT_EQ(old.FrameStyle(), TFrameStyleEx::fsStatus);
    EXPECT_EQ(old.FrameHotStyle(), TFrameStyleEx::fsLowered);
    // Here the style comes as text and replaces the hot style that the previous call had set.
    old.ReadOldProperty("FrameFocusStyle", "fsRaised");
    EXPECT_EQ(old.FrameHotStyle(), TFrameStyleEx::fsRaised);

    // A panel joining a controller whose frame is visible takes the controller's frame.
    TVornFrameController framing;
    framing.SetFrameVisible(true);
    framing.SetFrameStyle(TFrameStyleEx::fsFlatBold);
    framing.SetFrameSides(sdTop | sdBottom);
    framing.SetColor(QColor(200, 210, 220));
    TVornPanel framed;
    framed.SetFrameController(&framing);
    EXPECT_EQ(framed.BorderOuter(), TFrameStyleEx::fsFlatBold);
    EXPECT_EQ(framed.BorderSides(), sdTop | sdBottom);
    EXPECT_EQ(framed.Color(), QColor(200, 210, 220));
    // QMargins lists left, top, right, bottom: the bold frame takes 2 pixels on the two sides
    // chosen and none on the others.
    EXPECT_EQ(framed.contentsMargins(), QMargins(0, 2, 0, 2));
    framed.SetFrameController(nullptr);
    EXPECT_FALSE(framing.HasControlList());

    fc.LeaveControl(&panel);
    fc.LeaveControl(&plain);
    EXPECT_TRUE(fc.HasControlList());
    fc.LeaveControl(&told);
    EXPECT_FALSE(fc.HasControlList()) << "the last one frees the list";
    // Joining has to work after the list was freed, by making a new one.
    fc.JoinControl(&told);
    EXPECT_EQ(fc.ControlCount(), 1);
    fc.LeaveControl(&told);
}

TEST(FrameController, SettingsStoreInTheUsersConfigurationFolder) {
    QTemporaryDir home;
    // Points the configuration folder at a temporary one, so the case neither reads nor writes the
    // user's real settings.
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    TVornRegIniFile store;
    // An empty name, an absolute one, one that climbs out at once, and one that does so in the
    // middle: "a/../../b" comes down to "../b". SetPath() takes them without complaint; the
    // refusal comes when the file name is asked for.
    for (const char* bad : {"", "/etc/passwd", "../x", "a/../../b"}) {
        store.SetPath(bad);
        EXPECT_THROW(store.FileName(), rtl::EConvertError) << bad;
    }
    // A backslash counts as a folder separator, so this becomes the file frames.ini in the folder
    // views.
    store.SetPath("views\\frames");
    EXPECT_EQ(store.FileName(),
              std::filesystem::path(home.path().toStdString()) / "ulvkhd/views/frames.ini");

    TVornFrameController fc;
    fc.SetRegIniFile(&store);
    fc.SetColor(QColor(1, 2, 3));
    fc.SetFrameStyle(TFrameStyleEx::fsGroove);
    fc.SetFrameSides(sdLeft | sdTop);
    fc.SaveSettings();
    const auto perms = std::filesystem::status(store.FileName()).permissions();
    // Masks out the owner's bits; what is left must be nothing, so that other users of the machine
    // cannot read or write the settings.
    EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
              std::filesystem::perms::none);

    // A controller that has set nothing itself, so the values compared below can come only from
    // the file.
    TVornFrameController back;
    back.SetRegIniFile(&store);
    back.LoadSettings();
    EXPECT_EQ(back.Color(), QColor(1, 2, 3));
    EXPECT_EQ(back.FrameStyle(), TFrameStyleEx::fsGroove);
    EXPECT_EQ(back.FrameSides(), sdLeft | sdTop);
    qunsetenv("XDG_CONFIG_HOME");
}

// Renders the three looks into the build folder for a person to look at.
TEST(Screenshots, GridWithFooterPanelAndDialog) {
    const std::filesystem::path dir = buildpaths::BuildPath("screenshots");
    std::filesystem::create_directories(dir);
    // Uses EXPECT and not ASSERT, so a picture that fails to save is reported by name and the
    // others are still made.
    auto save = [&](QWidget& w, const char* name) {
        const QString file = QString::fromStdString((dir / name).string());
        EXPECT_TRUE(w.grab().save(file)) << name;
        EXPECT_FALSE(w.grab().toImage().isNull());
    };

    QWidget host;
    host.resize(640, 300);
    TVSTGridViewer grid(&host);
    grid.SetStyle(4);
    grid.SetCheckBoxes(true);
    grid.SetShowSelectAll(true);
    // Each row holds the property name, the caption, the footer's number format and a summary
    // code: 2 becomes stMax, 1 becomes stSum, anything else stNone.
    const char* props[][4] = {{"NSRID", "工号", "", "0"},
                              {"XM", "姓名", "", "1"},
                              {"Rate", "比例", "", "2"},
                              {"SRE", "收入额", "#,##0.00;-#,##0.00", "1"}};
    for (auto& p : props) {
        TVSTColumn* c = grid.Columns.Add();
        c->SetPropName(p[0]);
        c->SetCaption(QString::fromUtf8(p[1]));
        c->SetWidth(140);
        c->GetFooterColumn()->SetDisplayFormat(QString::fromUtf8(p[2]));
        c->GetFooterColumn()->SetSummaryType(std::atoi(p[3]) == 2   ? stMax
                                             : std::atoi(p[3]) == 1 ? stSum
                                                                    : stNone);
        // The comma joins both calls into one statement, so both depend on the condition; a
        // semicolon there would align every footer.
        if (std::string(p[0]) == "SRE") c->SetAlignment(1), c->GetFooterColumn()->SetAlignment(1);
    }
    // Replaces what the loop set from the table: the first column counts its rows, and the second
    // loses the sum that its code 1 gave it.
    grid.Columns.GetColumn(0)->GetFooterColumn()->SetSummaryType(stCount);
    grid.Columns.GetColumn(0)->GetFooterColumn()->SetDisplayFormat("记录数：0");
    grid.Columns.GetColumn(1)->GetFooterColumn()->SetSummaryType(stNone);
    grid.BuildColumns();
    grid.BeginUpdate();
    const char* names[] = {"张三", "李四", "王五", "赵六", "钱七"};
    // For i = 2 the row gets number 3, a rate of about 0.3 and the amount "3000.500000", since
    // std::to_string writes six decimals.
    for (int i = 0; i < 5; ++i)
        grid.DataList.push_back(gridtest::MakeRow(i + 1, names[i], 0.1 * (i + 1),
                                                  std::to_string(1000 * (i + 1) + 0.5).c_str()));
    grid.RefreshData();
    grid.EndUpdate();
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    grid.SelectRows({1});
    const QImage shot = host.grab().toImage();
    const QRect selectedCell = grid.Frame().Main()->visualRect(grid.Model().index(1, 2));
    // visualRect() is in viewport coordinates, while the picture is of the host, so the point has
    // to be mapped. The column is 140 wide, so 30 right of its centre is still in the cell.
    const QPoint inSelected =
        grid.Frame().Main()->viewport()->mapTo(&host, selectedCell.center() + QPoint(30, 0));
    EXPECT_EQ(shot.pixel(inSelected) | 0xFF000000, QColor(210, 231, 251).rgb())
        << "the selected row's colour";
    save(host, "grid-with-footer.png");

    TVornPanel panel;
    panel.resize(320, 160);
    panel.SetColor(Qt::white);
    panel.SetBorderSides(sdLeft | sdTop | sdRight | sdBottom);
    panel.SetBorderOuter(TFrameStyleEx::fsFlatRounded);
    panel.SetFlatColor(QColor(66, 133, 244));
    panel.SetFlatColorAdjustment(0);
    panel.SetCaption("面板标题");
    auto* title = new TVornPanel(&panel);
    title->resize(10, 36);
    title->SetColor(QColor(244, 246, 249));
    title->SetBorderSides(sdBottom);
    title->SetBorderColor(QColor(209, 211, 216));
    title->SetBorderWidth(1);
    title->SetCaption("标题栏");
    title->SetAlign(TAlign::alTop);
    auto* dots = new TVornPanel(&panel);
    dots->resize(100, 10);
    dots->SetBorderSides(0);
    dots->SetUseGradients(true);
    dots->SetGradient(Qt::white, QColor(187, 211, 251), TGradientDirection::gdVerticalEnd);
    dots->SetShowGrid(true);
    dots->SetAlign(TAlign::alLeft);
    panel.show();
    save(panel, "panel.png");

    Tfrm_CustomedDlg dlg;
    dlg.SetTitle("新增人员");
    auto* text = new QLabel("确定要保存当前人员信息吗？", dlg.pnlBody);
    text->move(40, 40);
    auto* ok = new QPushButton("确定", dlg.pnl_Bottom);
    // Positions are relative to the bottom panel; with its height of 56, a button 32 high at y =
    // 12 sits in the middle.
    ok->setGeometry(600, 12, 80, 32);
    auto* cancel = new QPushButton("取消", dlg.pnl_Bottom);
    cancel->setGeometry(696, 12, 80, 32);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    save(dlg, "dialog.png");
}

// A double click and a move in one case leave the next case of the process no button held (its
// moves would be drags) and the cursor elsewhere (its move to the same place would send nothing);
// run in this order, as one program runs them.
class TMoveCounter : public QWidget {
public:
    TMoveCounter() {
        // Without tracking, a widget gets move events only while a button is held, and the count
        // would stay 0 for a plain move.
        setMouseTracking(true);
        // Both cases put the widget at the same place on the screen, so the second one's move aims
        // at the spot where the first left the cursor; the pair depends on that.
        setGeometry(100, 100, 120, 40);
        show();
    }
    int Moves = 0;

protected:
    void mouseMoveEvent(QMouseEvent*) override { ++Moves; }
};

TEST(QtMouseStateTest, ADoubleClickAndAMoveInOneCase) {
    TMoveCounter widget;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    QTest::mouseMove(&widget, QPoint(30, 20));
    QTest::mouseDClick(&widget, Qt::LeftButton, {}, QPoint(30, 20));
}
TEST(QtMouseStateTest, LeaveTheNextCaseNoButtonHeldAndItsMovesMoving) {
    // This is QtTest's own process-wide record of held buttons, an internal name. It is read
    // before anything else happens in the case, so it shows what the previous one left.
    EXPECT_EQ(QTestPrivate::qtestMouseButtons, Qt::NoButton);
    TMoveCounter widget;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    QTest::mouseMove(&widget, QPoint(30, 20));
    // At least one, because the number of move events for a single move may differ between
    // platforms.
    EXPECT_GE(widget.Moves, 1);
}

}  // namespace
}  // namespace viewlib
