// The base forms of pages and dialogs against a fake host frame: F1, skinning on 1303, the
// destroy notice, the tool-page buttons, title maximise and drag, the hand-over to the GUI
// thread, the skin's title pictures and the owner-drawn menu items.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <thread>

#include "viewlib/baseforms/CustomDlg.h"
#include "viewlib/baseforms/CustomDlgNew.h"
#include "viewlib/baseforms/CustomForm.h"
#include "viewlib/baseforms/CustomFormEx.h"
#include "viewlib/baseforms/DUDICustomDlg.h"
#include "viewlib/baseforms/DUDICustomForm.h"
#include "viewlib/baseforms/PngImageState.h"
#include "viewlib/baseforms/tests/FakeHost.h"
#include "viewlib/controls/Panels.h"
#include "viewlib/controls/SpeedButton.h"
#include "viewlib/panel/VornPanel.h"
#include "viewlib/tests/QtTestApp.h"

namespace shellview::forms {
namespace {

using testhost::TFakeHost;

// Answers every modal dialog at once and notes on which thread it ran.
class TAnswerRunner : public viewlib::IModalRunner {
public:
    // The constructor installs the runner for the whole process and the destructor clears it, so
    // one runner at a time may live. The tests declare it before the dialog, so it outlives every
    // ShowModal that needs it.
    explicit TAnswerRunner(int answer) : FAnswer(answer) { viewlib::SetModalRunner(this); }
    ~TAnswerRunner() { viewlib::SetModalRunner(nullptr); }
    int Exec(QDialog&) override {
        ++Runs;
        // Holds for the latest Exec only; it stays false until a dialog has run.
        OnGuiThread = QThread::currentThread() == qApp->thread();
        return FAnswer;
    }
    // A count of 0 shows that a refused dialog did not get as far as the runner.
    int Runs = 0;
    bool OnGuiThread = false;

private:
    int FAnswer;
};

// Waits on the GUI thread, handling its events, until `work` has run on a worker.
template <class F>
void OnWorker(F work) {
    // Atomic because the worker writes it while the GUI thread polls it. The loop must keep
    // handling events: a call the worker hands over waits for the GUI thread, so joining straight
    // away would leave both threads waiting for each other.
    std::atomic<bool> done{false};
    std::thread t([&] {
        work();
        done = true;
    });
    while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Once `done` is set the worker has only to leave its lambda, so this join cannot wait on the
    // GUI thread.
    t.join();
}

QColor WindowColor(const QWidget& w) { return w.palette().color(QPalette::Window); }

// --- pages

TEST(CustomPageTest, F1AsksTheFrameForHelpAlsoFromAFocusedChild) {
    // The host comes before the page and the page is deleted by hand below, so the page still
    // finds a registered host while it is destroyed. The other tests keep the same order.
    TFakeHost host;
    auto* page = new Tfrm_Custom;
    auto* edit = new QLineEdit(page);
    edit->setGeometry(10, 50, 120, 24);
    page->show();
    QTest::keyClick(edit, Qt::Key_F1);
    // The counts are running totals: 1 after the child's key, 2 after the page's own. An exact
    // number also catches a key that is reported twice on its way from the child to its parent.
    EXPECT_EQ(host.Frame.Count(hostlib::MsgHelp), 1);
    QTest::keyClick(page, Qt::Key_F1);
    EXPECT_EQ(host.Frame.Count(hostlib::MsgHelp), 2);
    // Other keys and other windows' F1 are not the page's.
    QTest::keyClick(edit, Qt::Key_A);
    QWidget other;
    QTest::keyClick(&other, Qt::Key_F1);
    EXPECT_EQ(host.Frame.Count(hostlib::MsgHelp), 2);
    // The letter must still reach the edit, so the page may not swallow keys it has no use for.
    EXPECT_EQ(edit->text(), "a");
    delete page;
}

TEST(CustomPageTest, SkinAgainOnMessage1303AndTheHostMessages) {
    TFakeHost host;
    host.SkinValue.ModuleBackColor = 0xF0F4FA;
    auto* page = new Tfrm_CustomEx;
    // The skin is applied during construction, as nothing has been shown or sent yet. Skin colours
    // are 0xRRGGBB numbers, so 0xF0F4FA gives red F0, green F4 and blue FA.
    EXPECT_EQ(WindowColor(*page), QColor(0xF0, 0xF4, 0xFA));
    const host::THandle handle = page->Handle();
    host.SkinValue.ModuleBackColor = 0xFFEEDD;
    host.SkinValue.ModuleToolBarColor = 0x112233;
    // The host hands out its skin by value, so the two new colours can reach the page only when it
    // asks for the skin again.
    host.Windows.SendMessage(handle, hostlib::MsgPageSkin, 0, 0);
    EXPECT_EQ(WindowColor(*page), QColor(0xFF, 0xEE, 0xDD));
    EXPECT_EQ(WindowColor(*page->ModuleToolbar), QColor(0x11, 0x22, 0x33));
    EXPECT_EQ(page->pnlToolResize->Color(), QColor(0x11, 0x22, 0x33));
    // The value travels in the last parameter of the message, and the page keeps it as its host
    // object.
    host.Windows.SendMessage(handle, hostlib::MsgPageHostObject, 0, 4711);
    EXPECT_EQ(page->HostObject(), 4711);
    // An activated page keeps the frame's caption active.
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(page, &activate);
    EXPECT_EQ(host.Frame.Count(0x0086), 1);
    // 1280 closes the page, which frees itself, and answers that it did.
    QPointer<Tfrm_CustomEx> guard(page);
    EXPECT_EQ(host.Windows.SendMessage(handle, hostlib::MsgPageClose, 0, 0), 1);
    // The page is freed by a deferred delete, which stays pending because no event loop runs in
    // the test. Sending these events by hand makes the deletion happen now, so that the guard can
    // be checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
}

TEST(CustomPageTest, DestroyNoticeOnceWithOrWithoutTheHostObject) {
    // Both rounds expect the same single notice, so receiving the host object must neither
    // suppress nor double it.
    for (const bool gotHostObject : {false, true}) {
        TFakeHost host;
        host.FuncCode = "M0301";
        auto* page = new Tfrm_Custom;
        // Read before the close, because the page is gone by the time the expected text is built.
        const host::THandle handle = page->Handle();
        if (gotHostObject) host.Windows.SendMessage(handle, hostlib::MsgPageHostObject, 0, 99);
        host.FuncCode = "M9999";  // the code copied at creation is the one sent
        page->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Comparing the whole list checks the text and the number together: one entry, the code
        // taken at creation, a bar and the window handle.
        EXPECT_EQ(host.Frame.CopyTexts(hostlib::CopyPageDestroyed),
                  std::vector<std::string>{"M0301|" + std::to_string(handle)})
            << gotHostObject;
    }
}

TEST(CustomPageTest, NoFrameNoNotice) {
    // The fake frame object exists even here but is not registered, so an empty list shows that
    // nothing was sent to it by any route.
    TFakeHost host(false);
    delete new Tfrm_Custom;
    EXPECT_TRUE(host.Frame.Messages.empty());
}

TEST(CustomPageTest, ToolPageButtons) {
    struct Case {
        const char* name;
        // The clicks run in order, and each row needs at least one because the loop looks at the
        // last.
        std::vector<int> clicks;  // 0 max, 1 restore, 2 close
        std::vector<std::string> sent;
        // Compared only for rows that do not end in a close; after a close there is no page left
        // to ask.
        int state;
    };
    // Closing while maximised must first send "reset" to give the frame its area back, whereas
    // closing in the normal state sends nothing.
    const Case cases[] = {
        {"maximise", {0}, {"max"}, 2},
        {"maximise and restore", {0, 1}, {"max", "reset"}, 1},
        {"close while maximised", {0, 2}, {"max", "reset"}, 2},
        {"close in the normal state", {2}, {}, 1},
    };
    for (const Case& c : cases) {
        TFakeHost host;
        auto* page = new Tfrm_CustomEx;
        QPointer<Tfrm_CustomEx> guard(page);
        page->pnlToolResize->show();
        page->resize(700, 400);
        page->show();
        // State 1 is the normal size and 2 the maximised one; every row starts from 1.
        EXPECT_EQ(page->ToolPageState(), 1);
        for (int click : c.clicks) {
            QToolButton* b = click == 0   ? page->spToolPageMax
                             : click == 1 ? page->spToolPageForm
                                          : page->spToolPageClose;
            QTest::mouseClick(b, Qt::LeftButton);
        }
        EXPECT_EQ(host.Frame.CopyTexts(hostlib::CopyPageArea), c.sent) << c.name;
        // A closed page frees itself, so this branch must skip the state checks and the delete
        // below, which would touch a freed object.
        if (c.clicks.back() == 2) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(guard.isNull()) << c.name;
            continue;
        }
        EXPECT_EQ(page->ToolPageState(), c.state) << c.name;
        // Just one of the two buttons is offered: in state 2 the maximise button is hidden and the
        // restore button shown, in state 1 the reverse.
        EXPECT_EQ(page->spToolPageMax->isHidden(), c.state == 2) << c.name;
        EXPECT_EQ(page->spToolPageForm->isHidden(), c.state == 1) << c.name;
        delete page;
    }
}

TEST(CustomPageTest, ToolPageStateOtherValuesOnlyKept) {
    TFakeHost host;
    Tfrm_CustomEx* page = new Tfrm_CustomEx;
    page->SetToolPageState(2);
    // 7 is neither state. It is stored as given, but the buttons stay as the call with 2 left
    // them, which the two checks after it confirm.
    page->SetToolPageState(7);
    EXPECT_EQ(page->ToolPageState(), 7);
    EXPECT_TRUE(page->spToolPageMax->isHidden());
    EXPECT_FALSE(page->spToolPageForm->isHidden());
    EXPECT_EQ(page->spToolPageMax->toolTip(), "最大化窗口");
    EXPECT_EQ(page->spToolPageForm->toolTip(), "恢复窗口");
    EXPECT_EQ(page->spToolPageClose->toolTip(), "关闭窗口");
    // The buttons sit at the tool bar's right end.
    page->pnlToolResize->show();
    page->show();
    page->resize(640, 300);
    // On a page 640 wide the panel starts at x 593, so its 47 pixels end flush with the right
    // edge. The resize comes after the show so that the page lays the panel out again at once.
    EXPECT_EQ(page->pnlToolResize->geometry(), QRect(640 - 47, 2, 47, 22));
    delete page;
}

// --- dialogs

TEST(CustomDlgNewTest, F1OnlyFromTheFormItself) {
    TFakeHost host;
    Tfrm_CustomDlgNew dialog;
    auto* edit = new QLineEdit(dialog.pnl_client);
    dialog.show();
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_F1);
    // Unlike a page, the dialog ignores F1 pressed in one of its children, so the count is still 0
    // here.
    EXPECT_EQ(host.Frame.Count(hostlib::MsgHelp), 0);
    edit->clearFocus();
    dialog.setFocus();
    QTest::keyClick(&dialog, Qt::Key_F1);
    EXPECT_EQ(host.Frame.Count(hostlib::MsgHelp), 1);
}

TEST(CustomDlgNewTest, TitleDoubleClickMaximisesAndRestores) {
    TFakeHost host;
    Tfrm_CustomDlgNew dialog;
    // The double click works only when the form offers its maximise button; the next test leaves
    // the button hidden and nothing happens.
    dialog.sbtn_Max->show();
    dialog.setGeometry(100, 120, 500, 300);
    dialog.show();
    // Read back after the show rather than taken from the numbers above, as the window system may
    // place the window differently.
    const QRect normal = dialog.geometry();
    QTest::mouseDClick(dialog.pnl_Titile, Qt::LeftButton, {}, QPoint(200, 20));
    EXPECT_TRUE(dialog.IsMaximizedToWorkArea());
    EXPECT_EQ(dialog.geometry(), dialog.screen()->availableGeometry());
    EXPECT_TRUE(dialog.sbtn_Max->isHidden());
    EXPECT_FALSE(dialog.sbtn_restore->isHidden());
    // Dragging is refused while maximised.
    EXPECT_FALSE(dialog.pnl_TitileMouseDown());
    // The caption label covers part of the title panel, so a double click on it has to work like
    // one on the panel itself.
    QTest::mouseDClick(dialog.lblSysTitle, Qt::LeftButton);
    EXPECT_FALSE(dialog.IsMaximizedToWorkArea());
    // The restore must bring back the place and size from before the maximise, not a default.
    EXPECT_EQ(dialog.geometry(), normal);
    EXPECT_FALSE(dialog.sbtn_Max->isHidden());
    EXPECT_TRUE(dialog.sbtn_restore->isHidden());
}

TEST(CustomDlgNewTest, TitleDoubleClickDoesNothingWithoutTheButtons) {
    TFakeHost host;
    Tfrm_CustomDlgNew dialog;
    dialog.setGeometry(100, 120, 500, 300);
    dialog.show();
    // Both parts of the title are tried, the panel and its right-hand area, with the buttons left
    // as the constructor set them.
    QTest::mouseDClick(dialog.pnl_Titile, Qt::LeftButton, {}, QPoint(200, 20));
    QTest::mouseDClick(dialog.vornPnlTopRight, Qt::LeftButton);
    EXPECT_FALSE(dialog.IsMaximizedToWorkArea());
    EXPECT_EQ(dialog.geometry(), QRect(100, 120, 500, 300));
    EXPECT_TRUE(dialog.sbtn_Max->isHidden());
    EXPECT_TRUE(dialog.sbtn_restore->isHidden());
}

TEST(CustomDlgNewTest, ShadowFollowsTheShowingAndTheCloseOnlyHides) {
    TFakeHost host;
    TAnswerRunner runner(QDialog::Accepted);
    Tfrm_CustomDlgNew dialog;
    EXPECT_FALSE(dialog.Shadow()->isVisible());
    dialog.show();
    EXPECT_TRUE(dialog.Shadow()->isVisible());
    // The dialog lives on the stack, so the close button may only hide it. The ShowModal that
    // follows proves that the object can be used again.
    QTest::mouseClick(dialog.sbtn_Close, Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.ShowModal(), QDialog::Accepted);
}

TEST(CustomDlgNewTest, MadeShownAndFreedOnTheGuiThreadFromAWorker) {
    TFakeHost host;
    TAnswerRunner runner(7);
    Tfrm_CustomDlgNew* dialog = nullptr;
    int result = 0;
    QPointer<Tfrm_CustomDlgNew> guard;
    // The worker asks the frame to run the construction on the GUI thread. Widgets belong to the
    // thread that makes them, so the thread checks below would fail if the constructor ran on the
    // worker.
    OnWorker([&] { dialog = CreateForm<Tfrm_CustomDlgNew>(nullptr, TDlgBuild::Entry); });
    ASSERT_NE(dialog, nullptr);
    guard = dialog;
    EXPECT_EQ(dialog->thread(), qApp->thread());
    EXPECT_EQ(dialog->Shadow()->thread(), qApp->thread());
    OnWorker([&] { result = dialog->ShowModal(); });
    // The runner's answer has to travel back through the hand-over to the worker that called
    // ShowModal.
    EXPECT_EQ(result, 7);
    EXPECT_TRUE(runner.OnGuiThread);
    OnWorker([&] { FreeForm(dialog); });
    // The form is already gone when OnWorker returns; FreeForm needs no separate round of deferred
    // deletes.
    EXPECT_TRUE(guard.isNull());
    // One hand-over each for making, showing and freeing the form. Work on the GUI thread itself
    // adds none.
    EXPECT_EQ(host.Frame.Count(hostlib::MsgCallInMainThread), 3);
}

TEST(CustomDlgNewTest, WithoutAFrameAWorkerIsRefused) {
    TFakeHost host(false);
    TAnswerRunner runner(1);
    // A pointer that is not null and is never followed, so that the null below must come from
    // CreateForm and not from the starting value.
    Tfrm_CustomDlgNew* dialog = reinterpret_cast<Tfrm_CustomDlgNew*>(1);
    OnWorker([&] { dialog = CreateForm<Tfrm_CustomDlgNew>(); });
    EXPECT_EQ(dialog, nullptr);
    // Made on the GUI thread, which needs no frame, so that the refusal of ShowModal can be tried
    // on its own.
    Tfrm_CustomDlgNew made;
    int result = 0;
    OnWorker([&] { result = made.ShowModal(); });
    // -1 marks the refusal; the runner would have answered 1, and its count of 0 confirms that it
    // was not reached.
    EXPECT_EQ(result, -1);
    EXPECT_EQ(runner.Runs, 0);
    // On the GUI thread it works without a frame.
    EXPECT_EQ(made.ShowModal(), 1);
}

TEST(CustomDlgNewTest, SkinAgainOnMessage1303InTheMainWindowBuild) {
    TFakeHost host;
    Tfrm_CustomDlgNew admin(nullptr, TDlgBuild::MainWindow);
    EXPECT_EQ(admin.pnl_Titile->height(), 35);
    // isHidden reports the widget's own state, so it can be checked on a dialog that was never
    // shown; isVisible would be false for every child of it.
    EXPECT_FALSE(admin.btn_SysTitile->isHidden());
    EXPECT_TRUE(admin.lblSysTitle->font().bold());
    EXPECT_EQ(admin.pnl_bottom->Color(), QColor(0xF5, 0xF5, 0xF5));
    host.SkinValue.FormBottomBarColor = 0xE0E8F0;
    host.SkinValue.FormTitleFontColor = 0xFFFF00;
    // Messages are sent to registry handles, so the dialog is registered here to get one.
    const host::THandle h = host.Windows.RegisterWindow(&admin);
    host.Windows.SendMessage(h, hostlib::MsgPageSkin, 0, 0);
    EXPECT_EQ(admin.pnl_bottom->Color(), QColor(0xE0, 0xE8, 0xF0));
    EXPECT_EQ(admin.lblSysTitle->palette().color(QPalette::WindowText), QColor(0xFF, 0xFF, 0));
    // The entry build keeps its own look.
    Tfrm_CustomDlgNew entry;
    // Made while the host still holds the changed skin, yet its title text stays at 51, 51, 51:
    // this build does not take the skin's title colour.
    EXPECT_EQ(entry.pnl_Titile->height(), 44);
    EXPECT_TRUE(entry.btn_SysTitile->isHidden());
    EXPECT_EQ(entry.pnl_bottom->height(), 50);
    EXPECT_EQ(entry.lblSysTitle->palette().color(QPalette::WindowText), QColor(51, 51, 51));
}

TEST(CustomDlgNewTest, TitlePictureOfTheSkin) {
    QTemporaryDir dir;
    // The trailing slash matters, since the expected path is the folder and the skin's relative
    // name simply put together.
    const QString app = dir.path() + "/";
    QDir().mkpath(app + "Skin");
    QImage img(40, 35, QImage::Format_RGB32);
    img.fill(QColor(30, 90, 170));
    ASSERT_TRUE(img.save(app + "Skin/title.png"));
    const std::string absolute = (app + "Skin/title.png").toStdString();
    // An absolute name is returned as it is; the folder passed with it does not exist and plays no
    // part. Relative names are looked up below the given folder, and a missing file or an empty
    // name gives an empty string.
    EXPECT_EQ(ResolveSkinFile(absolute, "/nowhere/"), absolute);
    EXPECT_EQ(ResolveSkinFile("Skin/title.png", app.toStdString()), absolute);
    EXPECT_EQ(ResolveSkinFile("Skin/none.png", app.toStdString()), "");
    EXPECT_EQ(ResolveSkinFile("", app.toStdString()), "");

    struct Case {
        std::string name;
        bool loaded;
    };
    for (const Case& c : {Case{"Skin/title.png", true}, Case{"Skin/none.png", false}}) {
        TFakeHost host;
        host.AppPathValue = app.toStdString();
        host.SkinValue.FormTitleBarBackImg = c.name;
        host.SkinValue.FormTitleBarBackImgStretch = true;
        Tfrm_CustomDlgNew dialog(nullptr, TDlgBuild::MainWindow);
        // A picture that cannot be found leaves the title without one and does not stop the dialog
        // from being made. The stretch flag is taken over in both cases.
        EXPECT_EQ(!dialog.pnl_Titile->BackgroundPicture().isNull(), c.loaded) << c.name;
        EXPECT_TRUE(dialog.pnl_Titile->StretchPicture());
    }
}

TEST(CustomDlgNewTest, FitToWorkAreaAndForeground) {
    QWidget w;
    w.setGeometry(10, 10, 100, 100);
    FitDialogToWorkArea(w);
    EXPECT_EQ(w.geometry(), w.screen()->availableGeometry());
    EXPECT_FALSE(ForceForeground(nullptr));
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // Whether a window may come to the front is up to the window system, so no fixed answer is
    // expected, only one that agrees with the window's real state.
    EXPECT_EQ(Tfrm_CustomDlgNew::ForceForeground(&w), w.isActiveWindow());
}

TEST(DUDICustomDlgTest, FreesItselfAfterItsModalLoopAndSetsInputMethods) {
    TFakeHost host;
    TAnswerRunner runner(QDialog::Accepted);
    auto* dialog = new Tfrm_DUDICustomDlg;
    QPointer<Tfrm_DUDICustomDlg> guard(dialog);
    EXPECT_EQ(dialog->Build(), TDlgBuild::MainWindow);
    EXPECT_EQ(dialog->ShowModal(), QDialog::Accepted);
    EXPECT_FALSE(guard.isNull());  // its results can still be read
    // The dialog queues its own deletion after the modal loop, which leaves the caller time to
    // read it. This call carries the deletion out.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());

    // This one is not run modally, so it does not free itself and is deleted at the end of the
    // test.
    Tfrm_DUDICustomDlg* d = new Tfrm_DUDICustomDlg;
    struct Case {
        const char* mode;
        const char* name;
        bool latin;
    };
    // "imChinese" and "imOpen" keep the Chinese input method name and leave all characters
    // allowed. "imClose" and an empty mode give the English name and restrict input to Latin.
    const Case cases[] = {{"imChinese", "-请选择-", false},
                          {"imOpen", "-请选择-", false},
                          {"imClose", "英语", true},
                          {"", "英语", true}};
    for (const Case& c : cases) {
        QComboBox combo;
        combo.setProperty("ImeMode", QString::fromUtf8(c.mode));
        d->SetComboImeMode(&combo);
        EXPECT_EQ(combo.property("ImeName").toString(), QString::fromUtf8(c.name)) << c.mode;
        // Only the Latin bit is tested, so other hints on the combo box do not matter.
        EXPECT_EQ((combo.inputMethodHints() & Qt::ImhLatinOnly) != 0, c.latin) << c.mode;
    }
    delete d;
}

TEST(CustomDlgTest, BorderedDialogSkinsAndAsksForHelp) {
    TFakeHost host;
    host.SkinValue.TopBarColor = 0x2E7D32;
    Tfrm_CustomDlg dialog;
    EXPECT_EQ(dialog.pnlTop->Color(), QColor(0x2E, 0x7D, 0x32));
    EXPECT_EQ(dialog.lbBusinessName->text(), "模块名称");
    EXPECT_EQ(dialog.sBtnClose->text(), "关闭");
    host.SkinValue.TopBarColor = 0x123456;
    const host::THandle h = host.Windows.RegisterWindow(&dialog);
    host.Windows.SendMessage(h, hostlib::MsgPageSkin, 0, 0);
    // The top bar follows the skin twice: once at construction, and again here when the message
    // makes the dialog read the changed colour.
    EXPECT_EQ(dialog.pnlTop->Color(), QColor(0x12, 0x34, 0x56));
    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_F1);
    EXPECT_EQ(host.Frame.Count(hostlib::MsgHelp), 1);

    Tfrm_CustomDlgEx ex;
    ex.show();
    // The derived dialog replaces the coloured top bar with its brand label, so one must be hidden
    // and the other not.
    EXPECT_TRUE(ex.pnlTop->isHidden());
    EXPECT_FALSE(ex.lblBrand->isHidden());
}

// --- the main window's page

class TFakeHelp : public rtl::TInterfacedObject<admincore::IOnlineHelpManager> {
public:
    // Four methods write to this one list with their own prefix, so a single comparison checks
    // which calls came, with what code and in what order.
    std::vector<std::string> Calls;
    void ShowYWZY(std::string_view key, std::string&) override {
        Calls.push_back("YWZY " + std::string(key));
    }
    void ShowCJWT(std::string_view key, std::string&) override {
        Calls.push_back("CJWT " + std::string(key));
    }
    void ShowOnlineHelps(std::string_view code, std::string&) override {
        Calls.push_back("show " + std::string(code));
    }
    void CloseOnlineHelps(std::string&) override { Calls.push_back("close"); }
    void OpenCenterStudy(std::string_view) override {}
    bool OpenClassroomByParam(std::string_view) override { return false; }
    void OpenCenterStudyContent(std::string_view) override {}
};

TEST(DUDICustomFormTest, OnlineHelpOnShowCloseAndTheHelpStrip) {
    TFakeHost host;
    host.FuncCode = "M0401";
    // The test keeps its own counted reference, so the list can still be read after the page has
    // gone and released its reference.
    auto help = rtl::MakeRef<TFakeHelp>();
    auto* page = new Tfrm_DUDICustomForm(nullptr, help);
    page->resize(800, 500);
    EXPECT_TRUE(page->pnlRight1->isHidden());
    page->pnlRight1->show();
    page->show();
    EXPECT_EQ(page->pnlRight1->geometry().width(), 34);
    // QRect::right is the last pixel inside, so a strip 34 wide in a page of 800 covers 766 to
    // 799.
    EXPECT_EQ(page->pnlRight1->geometry().right(), 799);
    host.FuncCode = "M0402";  // the page's own code goes to the strip's images
    QTest::mouseClick(page->imgYWZY, Qt::LeftButton);
    QTest::mouseClick(page->imgCJWT, Qt::LeftButton);
    page->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Every code is M0401 although the host had moved on to M0402 before the clicks, and "close"
    // comes last, sent when the page closes.
    EXPECT_EQ(help->Calls,
              (std::vector<std::string>{"show M0401", "YWZY M0401", "CJWT M0401", "close"}));
}

TEST(DUDICustomFormTest, SkinSetsFontsAndOwnerDrawnMenus) {
    TFakeHost host;
    auto* page = new Tfrm_DUDICustomForm(nullptr, rtl::MakeRef<TFakeHelp>());
    // Added after the page was built, so the label and the menu can get their look only from the
    // skin message sent below.
    auto* label = new QLabel("纳税人名称", page);
    auto* menu = new QMenu(page);
    label->setFont(QFont("宋体"));
    const host::THandle h = page->Handle();
    host.Windows.SendMessage(h, hostlib::MsgPageSkin, 0, 0);
    // The label was given another font first, so this family proves that the skin goes down to
    // child widgets and replaces fonts they already have.
    EXPECT_EQ(label->font().family(), "微软雅黑");
    EXPECT_NE(dynamic_cast<TOwnerDrawMenuStyle*>(menu->style()), nullptr);
    delete page;
}

TEST(MenuItemPaintTest, Table) {
    const QRect r(0, 10, 200, 24);
    struct Case {
        const char* name;
        TMenuItemState s;
        QColor fill;
        bool gutter;
    };
    // Selection gives the highlight fill and drops the left gutter, for separators too. A grayed
    // item ignores the selection and is painted like a plain one.
    const Case cases[] = {
        {"plain", {}, Qt::white, true},
        {"selected", {.Selected = true}, QColor(193, 210, 238), false},
        {"grayed and selected", {.Selected = true, .Grayed = true}, Qt::white, true},
        {"selected separator", {.Selected = true, .Separator = true}, QColor(193, 210, 238), false},
    };
    for (const Case& c : cases) {
        const TMenuItemPaint m = MenuItemPaint(r, c.s);
        EXPECT_EQ(m.Fill, c.fill) << c.name;
        EXPECT_EQ(!m.Gutter.isEmpty(), c.gutter) << c.name;
        // The gutter is the leftmost 30 pixels over the full height of the row.
        if (c.gutter) EXPECT_EQ(m.Gutter, QRect(0, 10, 30, 24)) << c.name;
    }
    // A separator is a line and nothing else, even when checked.
    const TMenuItemPaint sep = MenuItemPaint(r, {.Separator = true, .Checked = true});
    EXPECT_TRUE(sep.SeparatorLine);
    // The line runs through the middle: top 10 plus half of the height 24, less 1, is y 21. It
    // starts at x 33, clear of the gutter, and ends at 198, just short of the row's last pixel at
    // 199.
    EXPECT_EQ(sep.LineFrom, QPoint(33, 10 + 12 - 1));
    EXPECT_EQ(sep.LineTo, QPoint(198, 21));
    EXPECT_EQ(sep.LineColor, QColor(212, 208, 200));
    EXPECT_TRUE(sep.CheckText.isEmpty());
    EXPECT_TRUE(sep.Caption.isNull());

    const TMenuItemPaint item = MenuItemPaint(r, {.Checked = true, .HasImages = true});
    EXPECT_EQ(item.Caption.topLeft(), QPoint(34, 13));
    // The row's last pixel is 199, so the shortcut text ends at 189.
    EXPECT_EQ(item.Shortcut.right(), r.right() - 10);
    EXPECT_EQ(item.CheckAt, QPoint(2, 10));
    EXPECT_EQ(item.CheckFontPixels, 16);
    EXPECT_EQ(item.ImageAt, QPoint(3, 13));
    const TMenuItemPaint radio =
        MenuItemPaint(r, {.Selected = true, .Checked = true, .Radio = true, .HasImages = true});
    // Against the item before, this one is also selected and a radio item: its mark moves from x 2
    // to 4, and its image from 3, 13 to 2, 12.
    EXPECT_EQ(radio.CheckAt, QPoint(4, 10));
    EXPECT_EQ(radio.ImageAt, QPoint(2, 12));
    EXPECT_TRUE(MenuItemPaint(r, {.Grayed = true}).GrayText);
}

}  // namespace
}  // namespace shellview::forms
