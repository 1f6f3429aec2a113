// Popups and drags of dialogs that a window manager places, on a busy machine: the window
// manager's place comes late there, and what Qt believes of a dialog's place until then is not
// where the dialog is. Only a real X desktop shows it (scripts/with-x11); offscreen the cases
// are skipped.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QListView>
#include <QTest>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "viewlib/controls/IntelligentSearch.h"
#include "viewlib/controls/MsgHint.h"
#include "viewlib/controls/UlvComboBox.h"
#include "viewlib/controls/UlvEdit.h"
#include "viewlib/forms/DlgBase.h"
#include "viewlib/panel/VornPanel.h"

#if defined(ULV_WITH_XCB) && QT_CONFIG(xcb)
#include <xcb/xcb.h>
#include <xcb/xcbext.h>
#define ULV_PLACEMENT_XCB 1
#endif

namespace viewlib {
namespace {

// Spinning children on every core while it lives; they are killed and reaped at its end, die
// with the test program, and end themselves after two minutes whatever happens.
class TBusyMachine {
public:
    TBusyMachine() {
        const unsigned n = std::max(2u, std::thread::hardware_concurrency()) * 2;
        for (unsigned i = 0; i < n; ++i) {
            const pid_t pid = fork();
            if (pid == 0) {
                prctl(PR_SET_PDEATHSIG, SIGKILL);
                alarm(120);
                for (volatile unsigned long spin = 0;; spin = spin + 1) {
                }
            }
            if (pid > 0) FChildren.push_back(pid);
        }
    }
    ~TBusyMachine() {
        for (pid_t pid : FChildren) kill(pid, SIGKILL);
        for (pid_t pid : FChildren) waitpid(pid, nullptr, 0);
    }
    TBusyMachine(const TBusyMachine&) = delete;
    TBusyMachine& operator=(const TBusyMachine&) = delete;
    bool Busy() const { return !FChildren.empty(); }

private:
    std::vector<pid_t> FChildren;
};

#ifdef ULV_PLACEMENT_XCB
// A connection of the test's own to the X server: where windows really are, and a real pointer
// (the XTEST extension), as a clerk's hand moves it.
class TXDesktop {
public:
    TXDesktop() {
        FConn = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(FConn)) return;
        FRoot = xcb_setup_roots_iterator(xcb_get_setup(FConn)).data->root;
        const xcb_query_extension_reply_t* ext = xcb_get_extension_data(FConn, &XTest);
        FPointer = ext && ext->present;
    }
    ~TXDesktop() { xcb_disconnect(FConn); }
    TXDesktop(const TXDesktop&) = delete;
    TXDesktop& operator=(const TXDesktop&) = delete;

    bool Usable() const { return !xcb_connection_has_error(FConn) && FPointer; }

    // The top-left corner of `w` on the screen as the X server has it.
    std::optional<QPoint> Place(QWidget* w) const {
        QWidget* top = w->window();
        const QPoint in = w->mapTo(top, QPoint(0, 0));
        xcb_generic_error_t* err = nullptr;
        xcb_translate_coordinates_reply_t* r = xcb_translate_coordinates_reply(
            FConn,
            xcb_translate_coordinates(FConn, static_cast<xcb_window_t>(top->winId()), FRoot,
                                      static_cast<int16_t>(in.x()), static_cast<int16_t>(in.y())),
            &err);
        std::free(err);
        if (!r) return std::nullopt;
        const QPoint at(r->dst_x, r->dst_y);
        std::free(r);
        return at;
    }
    std::optional<QRect> Rect(QWidget* w) const {
        const std::optional<QPoint> at = Place(w);
        if (!at) return std::nullopt;
        return QRect(*at, w->size());
    }

    void MoveTo(QPoint at) { Fake(XCB_MOTION_NOTIFY, 0, at); }
    void Press(QPoint at) { Fake(XCB_BUTTON_PRESS, 1, at); }
    void Release(QPoint at) { Fake(XCB_BUTTON_RELEASE, 1, at); }

private:
    // XTEST's FakeInput request.
    struct TFakeInput {
        uint8_t Major = 0;
        uint8_t Minor = 0;
        uint16_t Length = 0;
        uint8_t Type = 0;
        uint8_t Detail = 0;
        uint16_t Pad0 = 0;
        uint32_t Time = 0;
        uint32_t Root = 0;
        uint8_t Pad1[8] = {};
        int16_t RootX = 0;
        int16_t RootY = 0;
        uint8_t Pad2[7] = {};
        uint8_t DeviceId = 0;
    };
    static_assert(sizeof(TFakeInput) == 36);

    void Fake(uint8_t type, uint8_t detail, QPoint at) {
        TFakeInput req;
        req.Type = type;
        req.Detail = detail;
        req.Root = FRoot;
        req.RootX = static_cast<int16_t>(at.x());
        req.RootY = static_cast<int16_t>(at.y());
        iovec parts[3] = {};
        parts[2].iov_base = &req;
        parts[2].iov_len = sizeof req;
        const xcb_protocol_request_t proto = {1, &XTest, 2, 1};
        xcb_send_request(FConn, 0, parts + 2, &proto);
        xcb_flush(FConn);
        QTest::qWait(30);
    }

    static inline xcb_extension_t XTest = {"XTEST", 0};
    xcb_connection_t* FConn = nullptr;
    xcb_window_t FRoot = 0;
    bool FPointer = false;
};
#endif

// A dialog as the editors make it, with a name search, a drop-down and a checked field.
struct TEditorLike {
    std::unique_ptr<Tfrm_CustomedDlg> Dlg = std::make_unique<Tfrm_CustomedDlg>();
    TIntelligentSearch* Search = new TIntelligentSearch(Dlg->pnlBody);
    TUlvComboBox* Combo = new TUlvComboBox(Dlg->pnlBody);
    TUlvEdit* Edit = new TUlvEdit(Dlg->pnlBody);
    // A drop-down of Qt's own, placed by Qt alone.
    QComboBox* Plain = new QComboBox(Dlg->pnlBody);

    TEditorLike() {
        Dlg->SetTitle(QString::fromUtf8("人员信息"));
        Search->setGeometry(40, 20, 220, 32);
        Search->AddItem(QString::fromUtf8("李建国"), 1);
        Search->AddItem(QString::fromUtf8("王芳"), 2);
        Combo->setGeometry(40, 80, 220, 32);
        Combo->addItems({QString::fromUtf8("数字证书（CA）"), QString::fromUtf8("申报密码")});
        Edit->setGeometry(40, 140, 220, 32);
        Edit->SetCustomedHintText(QString::fromUtf8("证照号码不正确。"));
        Plain->setGeometry(40, 200, 220, 32);
        Plain->addItems({QString::fromUtf8("是"), QString::fromUtf8("否")});
    }
};

#ifdef ULV_PLACEMENT_XCB
// Openings of each kind.
constexpr int Openings = 20;
constexpr int Slack = 3;

// Waits (bounded) until `w` stays where the X server has it for a few rounds.
std::optional<QPoint> SettledPlace(const TXDesktop& x, QWidget* w) {
    std::optional<QPoint> last = x.Place(w);
    for (int i = 0, same = 0; i < 200 && same < 5; ++i) {
        QTest::qWait(20);
        const std::optional<QPoint> now = x.Place(w);
        same = now == last ? same + 1 : 0;
        last = now;
    }
    return last;
}


// A real X desktop with a window manager, and the machine busy on every core.
class BusyDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "a window manager's places are seen on a real X desktop only";
        ASSERT_TRUE(x.Usable()) << "the X server lends no pointer (XTEST)";
        Busy = std::make_unique<TBusyMachine>();
        ASSERT_TRUE(Busy->Busy());
    }
    TXDesktop x;
    std::unique_ptr<TBusyMachine> Busy;
};

// Each kind of popup is opened first thing in dialogs of its own: once anything has set Qt right
// about a dialog's place, the next popup of that dialog would be right anyway.
TEST_F(BusyDesktop, PopupsOpenAtTheirFields) {
    enum TKind { PlainDropDown, DropDown, SearchList, Balloon };
    const struct {
        TKind Kind;
        const char* Name;
    } kinds[] = {{PlainDropDown, "Qt's own drop-down"},
                 {DropDown, "drop-down"},
                 {SearchList, "name search list"},
                 {Balloon, "balloon"}};
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.Name);
        for (int i = 0; i < Openings; ++i) {
            SCOPED_TRACE(i);
            TEditorLike e;
            e.Dlg->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(e.Dlg.get()));
            QWidget* field = nullptr;
            QWidget* popup = nullptr;
            switch (kind.Kind) {
                case PlainDropDown:
                case DropDown: {
                    QComboBox* combo = kind.Kind == DropDown ? e.Combo : e.Plain;
                    QTest::mouseClick(combo, Qt::LeftButton, {}, QPoint(100, 16));
                    field = combo;
                    popup = combo->view()->window();
                    break;
                }
                case SearchList:
                    QTest::mouseClick(e.Search, Qt::LeftButton, {}, QPoint(10, 15));
                    field = e.Search;
                    popup = e.Search->Popup();
                    break;
                case Balloon:
                    // The field takes the focus in an active window only.
                    e.Dlg->activateWindow();
                    ASSERT_TRUE(QTest::qWaitForWindowActive(e.Dlg.get()));
                    QTest::mouseClick(e.Edit, Qt::LeftButton, {}, QPoint(10, 16));
                    for (int n = 0; n < 250 && !(e.Edit->Balloon() && e.Edit->Balloon()->isVisible());
                         ++n)
                        QTest::qWait(20);
                    field = e.Edit;
                    popup = e.Edit->Balloon();
                    break;
            }
            ASSERT_TRUE(popup && popup->isVisible());
            // A balloon lies where it asks to (no window manager places it).
            const std::optional<QRect> box = x.Rect(field),
                                       list = kind.Kind == Balloon ? popup->geometry()
                                                                   : x.Rect(popup);
            ASSERT_TRUE(box && list);
            EXPECT_NEAR(list->left(), box->left(), Slack);
            if (kind.Kind == Balloon) {
                EXPECT_NEAR(list->top(), box->bottom() + 1, Slack);
            } else if (kind.Kind == SearchList) {
                // Right below the box, or right above it.
                EXPECT_TRUE(std::abs(list->top() - box->bottom() - 1) <= Slack ||
                            std::abs(list->bottom() - box->top() + 1) <= Slack)
                    << "list at " << list->top() << ", box " << box->top() << "-"
                    << box->bottom();
            } else {
                // Over the box or beside it.
                EXPECT_TRUE(list->top() <= box->bottom() + Slack &&
                            list->bottom() >= box->top() - Slack)
                    << "list at " << list->top() << "-" << list->bottom() << ", box "
                    << box->top() << "-" << box->bottom();
            }
        }
    }
}

TEST_F(BusyDesktop, FirstDragOfTheTitleMovesByTheDrag) {
    const QPoint drag(70, 45);
    for (int i = 0; i < Openings; ++i) {
        SCOPED_TRACE(i);
        TEditorLike e;
        e.Dlg->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(e.Dlg.get()));
        const std::optional<QPoint> start = x.Place(e.Dlg.get());
        ASSERT_TRUE(start);
        const QPoint grip = *start + QPoint(300, 22);
        // The hand moves on until the window manager has taken the drag and the dialog follows;
        // a press it missed is made again, as a clerk would.
        const QPoint nudge(2, 1);
        for (int press = 0; press < 3 && x.Place(e.Dlg.get()) == start; ++press) {
            if (press > 0) x.Release(grip + nudge);
            x.MoveTo(grip);
            x.Press(grip);
            for (int n = 0; n < 100 && x.Place(e.Dlg.get()) == start; ++n) x.MoveTo(grip + nudge);
        }
        ASSERT_NE(x.Place(e.Dlg.get()), start) << "the window manager took no drag";
        x.MoveTo(grip + drag);
        SettledPlace(x, e.Dlg.get());
        x.Release(grip + drag);
        const std::optional<QPoint> end = SettledPlace(x, e.Dlg.get());
        ASSERT_TRUE(end);
        EXPECT_NEAR(end->x(), start->x() + drag.x(), Slack);
        EXPECT_NEAR(end->y(), start->y() + drag.y(), Slack);
    }
}
#endif

}  // namespace
}  // namespace viewlib
