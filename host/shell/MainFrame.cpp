#include "MainFrame.h"

#include "host/InstallLayout.h"

#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCloseEvent>
#include <QFont>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QThread>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>

#include "FunctionTable.h"
#include "HostProgressView.h"
#include "hostlib/ParamString.h"

#if defined(ULV_WITH_XCB) && QT_CONFIG(xcb)
#include <xcb/xcb.h>

#include <cstdlib>
#define ULV_HAVE_XCB 1
#endif

namespace host {

// A window manager's close (the title bar's button, a pager, the desktop's "close window") is a
// WM_DELETE_WINDOW message. While a modal window is open (a dialog, a progress window of work in
// the GUI thread) Qt drops it for the windows the modal one blocks, so the clerk's close would be
// lost; the frame holds it instead.
class TDesktopCloseFilter : public QAbstractNativeEventFilter {
public:
    explicit TDesktopCloseFilter(TMainFrame& frame) : FFrame(frame) {}

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
#ifdef ULV_HAVE_XCB
        if (type != "xcb_generic_event_t" || !QGuiApplication::modalWindow()) return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
        const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(event);
        if (m->format != 32 || m->window != FFrame.internalWinId() || !KnowAtoms()) return false;
        if (m->type != FProtocols || m->data.data32[0] != FDeleteWindow) return false;
        FFrame.HoldClose();
        return true;
#else
        (void)type;
        (void)message;
        return false;
#endif
    }

private:
#ifdef ULV_HAVE_XCB
    bool KnowAtoms() {
        if (FProtocols != XCB_NONE) return true;
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        xcb_connection_t* c = x11 ? x11->connection() : nullptr;
        if (!c) return false;
        const auto intern = [c](std::string_view name) -> xcb_atom_t {
            xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
                c, xcb_intern_atom(c, 1, static_cast<uint16_t>(name.size()), name.data()), nullptr);
            const xcb_atom_t atom = reply ? reply->atom : XCB_NONE;
            std::free(reply);
            return atom;
        };
        FDeleteWindow = intern("WM_DELETE_WINDOW");
        FProtocols = intern("WM_PROTOCOLS");
        return FProtocols != XCB_NONE && FDeleteWindow != XCB_NONE;
    }

    xcb_atom_t FProtocols = XCB_NONE;
    xcb_atom_t FDeleteWindow = XCB_NONE;
#endif
    TMainFrame& FFrame;
};

namespace {

// A heading's group name; an entry under a heading carries the same name under EntryGroupRole.
constexpr int HeadingRole = Qt::UserRole + 1;
constexpr int EntryGroupRole = Qt::UserRole + 2;

bool IsHeading(const QListWidgetItem* item) { return !item->data(HeadingRole).toString().isEmpty(); }

}  // namespace

QSize FrameSizeFor(const QSize& workArea) {
    // The widest page (the report fill's tool bar) beside the navigation, inside the smallest
    // screen a clerk uses (1366x768 with a taskbar) together with a window manager's frame.
    QSize size(1340, 680);
    if (workArea.isValid()) size = size.boundedTo(workArea - QSize(8, 32));
    return size;
}

namespace {

}  // namespace

TMainFrame::TMainFrame(THostWindows& windows, TFrameHandlers handlers, QWidget* parent)
    : QMainWindow(parent), FWindows(windows), FHandlers(std::move(handlers)) {
    setObjectName(hostlib::MainFrameClass);
    // A close held for a page's work runs from the outermost event loop at rest: a dialog's own
    // loop may be waiting inside the work.
    if (auto* dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
            if (!FCloseWaiting || MustWaitToClose()) return;
            FCloseWaiting = false;
            QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        });
    FDesktopClose = std::make_unique<TDesktopCloseFilter>(*this);
    if (auto* app = QCoreApplication::instance())
        app->installNativeEventFilter(FDesktopClose.get());
    setWindowTitle(QString::fromLatin1(ProductCode));
    auto* central = new QWidget(this);
    auto* outer = new QVBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    FCaption = new QLabel(central);
    FCaption->setObjectName("Caption");
    FCaption->setStyleSheet("background:#1d5fa8;color:white;padding:8px;font-size:15px;");
    outer->addWidget(FCaption);
    auto* body = new QHBoxLayout();
    body->setSpacing(0);
    FNavigation = new QListWidget(central);
    FNavigation->setObjectName("Navigation");
    FNavigation->setFixedWidth(180);
    FNavigation->setStyleSheet("QListWidget{background:#eef3f9;border:none;font-size:13px;}"
                               "QListWidget::item{padding:8px;}");
    // A page wider or higher than the frame scrolls inside it: the frame keeps its size and
    // place whichever page is shown.
    auto* pages = new QScrollArea(central);
    pages->setObjectName("PageScroller");
    pages->setFrameShape(QFrame::NoFrame);
    pages->setWidgetResizable(true);
    FContainer = new QStackedWidget();
    FContainer->setObjectName("PageContainer");
    auto* empty = new QWidget(FContainer);
    FContainer->addWidget(empty);
    pages->setWidget(FContainer);
    body->addWidget(FNavigation);
    body->addWidget(pages, 1);
    outer->addLayout(body, 1);
    setCentralWidget(central);
    resize(FrameSizeFor(screen() ? screen()->availableGeometry().size() : QSize()));
    FHandle = FWindows.RegisterWindow(this);
    FContainerHandle = FWindows.RegisterWindow(FContainer);
    FContainer->installEventFilter(this);
    auto open = [this](QListWidgetItem* item) {
        // A heading names its entries and opens nothing itself; the press made it current,
        // the mark goes back to the page shown.
        if (IsHeading(item)) return RestoreMark();
        if (FHandlers.Open) FHandlers.Open(item->data(Qt::UserRole).toString().toStdString());
        RestoreMark();
    };
    connect(FNavigation, &QListWidget::itemActivated, this, open);
    connect(FNavigation, &QListWidget::itemClicked, this, open);
}

// The filter takes itself out of the application as it goes.
TMainFrame::~TMainFrame() = default;

QWidget* TMainFrame::Container() const { return FContainer; }

void TMainFrame::SetNavigation(const std::vector<TNavEntry>& entries) {
    FNavigation->clear();
    FMarked = nullptr;
    // The entries under a heading stand in from it by a blank icon's width.
    QPixmap indent(14, 14);
    indent.fill(Qt::transparent);
    std::string group;
    for (const TNavEntry& e : entries) {
        if (!e.Group.empty() && e.Group != group) {
            auto* heading = new QListWidgetItem(QString::fromStdString(e.Group), FNavigation);
            heading->setData(HeadingRole, QString::fromStdString(e.Group));
            heading->setFlags(Qt::ItemIsEnabled);
            QFont bold = heading->font();
            bold.setBold(true);
            heading->setFont(bold);
        }
        group = e.Group;
        auto* item = new QListWidgetItem(QString::fromStdString(e.Name), FNavigation);
        item->setData(Qt::UserRole, QString::fromStdString(e.Code));
        if (!e.Group.empty()) {
            item->setData(EntryGroupRole, QString::fromStdString(e.Group));
            item->setIcon(QIcon(indent));
        }
    }
}

void TMainFrame::SetCaption(const std::string& caption) {
    FCaption->setText(QString::fromStdString(caption));
}

std::string TMainFrame::Caption() const { return FCaption->text().toStdString(); }

std::vector<std::string> TMainFrame::MenuCodes() const {
    std::vector<std::string> codes;
    for (int i = 0; i < FNavigation->count(); ++i)
        if (!IsHeading(FNavigation->item(i)))
            codes.push_back(FNavigation->item(i)->data(Qt::UserRole).toString().toStdString());
    return codes;
}

void TMainFrame::SetMenuVisible(const std::string& code, bool visible) {
    for (int i = 0; i < FNavigation->count(); ++i)
        if (!IsHeading(FNavigation->item(i)) &&
            FNavigation->item(i)->data(Qt::UserRole).toString().toStdString() == code)
            FNavigation->item(i)->setHidden(!visible);
    UpdateHeadings();
}

void TMainFrame::UpdateHeadings() {
    for (int i = 0; i < FNavigation->count(); ++i) {
        QListWidgetItem* heading = FNavigation->item(i);
        if (!IsHeading(heading)) continue;
        bool shown = false;
        for (int j = i + 1; j < FNavigation->count(); ++j) {
            QListWidgetItem* entry = FNavigation->item(j);
            if (entry->data(EntryGroupRole) != heading->data(HeadingRole)) break;
            shown = shown || !entry->isHidden();
        }
        heading->setHidden(!shown);
    }
}

bool TMainFrame::MenuVisible(const std::string& code) const {
    for (int i = 0; i < FNavigation->count(); ++i)
        if (!IsHeading(FNavigation->item(i)) &&
            FNavigation->item(i)->data(Qt::UserRole).toString().toStdString() == code)
            return !FNavigation->item(i)->isHidden();
    return false;
}

THandle TMainFrame::ShowPage(QWidget* page, const std::string& funcCode) {
    if (FContainer->indexOf(page) < 0) FContainer->addWidget(page);
    FContainer->setCurrentWidget(page);
    std::erase_if(FShownOrder, [page](const QPointer<QWidget>& p) { return !p || p == page; });
    FShownOrder.emplace_back(page);
    MarkNavigation(funcCode);
    const THandle handle = FWindows.RegisterWindow(page);
    FPages[handle] = funcCode;
    FCurrentFunc = funcCode;
    return handle;
}

bool TMainFrame::EmbedView(THandle view, const std::string& funcCode) {
    QWidget* widget = FWindows.FindWindow(view);
    if (!widget) return false;
    FWindows.SendMessage(view, CONST_UI_MSG_AttachView,
                         MakeSizeParam(FContainer->width(), FContainer->height()),
                         FContainerHandle);
    // The view may have been released while attaching.
    if (!(widget = FWindows.FindWindow(view))) return false;
    ShowPage(widget, funcCode);
    return true;
}

THandle TMainFrame::PageOf(const std::string& funcCode) {
    for (const auto& [handle, code] : FPages)
        if (SameFunction(code, funcCode) && FWindows.IsWindow(handle)) return handle;
    return NoWindow;
}

void TMainFrame::DestroyPages() {
    // Taken first: a page going away may report itself to the frame.
    std::map<THandle, std::string> pages;
    pages.swap(FPages);
    for (const auto& [handle, code] : pages) delete FWindows.FindWindow(handle);
}

bool TMainFrame::PageBusy() {
    for (const auto& [handle, code] : FPages)
        if (QWidget* page = FWindows.FindWindow(handle);
            page && page->property(hostlib::PageBusyProperty).toBool())
            return true;
    return false;
}

bool TMainFrame::CloseOtherPages(THandle keep) {
    // Taken first: a view closing reports itself, and the frame forgets it there.
    std::vector<THandle> pages;
    for (const auto& [handle, code] : FPages)
        if (handle != keep) pages.push_back(handle);
    // The page shown first: it is the one an edit in progress most likely stands in.
    const THandle shown = FContainer->currentIndex() == 0
                              ? NoWindow
                              : FWindows.RegisterWindow(FContainer->currentWidget());
    std::stable_partition(pages.begin(), pages.end(), [shown](THandle h) { return h == shown; });
    for (THandle handle : pages) {
        if (!ClosePage(handle)) {
            auto it = FPages.find(handle);
            if (QWidget* page = FWindows.FindWindow(handle); page && it != FPages.end())
                ShowPage(page, it->second);
            return false;
        }
        FPages.erase(handle);
    }
    // A page of the base forms goes later, by itself: the page shown is one still open.
    QWidget* current = FContainer->currentWidget();
    if (FContainer->currentIndex() != 0 && !FPages.contains(FWindows.RegisterWindow(current)))
        ShowPreviousPage(current);
    return true;
}

bool TMainFrame::ClosePage(THandle handle) {
    const QPointer<QWidget> page = FWindows.FindWindow(handle);
    if (!page) return true;
    FClosing = page;
    // The base forms answer 1 closed, -1 refused; a view that does not know the message is
    // closed as a window.
    intptr_t answer = FWindows.SendMessage(handle, hostlib::MsgPageClose, 0, 0);
    if (answer == 0 && page) answer = page->close() ? 1 : -1;
    FClosing = nullptr;
    return answer > 0;
}

void TMainFrame::BroadcastToPages(uint32_t msg, intptr_t wParam, intptr_t lParam) {
    for (const auto& [handle, code] : FPages) FWindows.SendMessage(handle, msg, wParam, lParam);
}

bool TMainFrame::NavigationVisible() const { return !FNavigation->isHidden(); }

std::string TMainFrame::TakeReply(const std::string& key, bool& found) {
    auto it = FReplies.find(key);
    found = it != FReplies.end();
    if (!found) return {};
    std::string reply = std::move(it->second);
    FReplies.erase(it);
    return reply;
}

void TMainFrame::MarkNavigation(const std::string& funcCode) {
    // The navigation marks the function shown, however it was opened (a view opening another
    // hands over its own code for it).
    const std::string menu = MenuCodeOf(funcCode);
    for (int i = 0; i < FNavigation->count(); ++i)
        if (!IsHeading(FNavigation->item(i)) &&
            FNavigation->item(i)->data(Qt::UserRole).toString().toStdString() == menu) {
            FNavigation->setCurrentRow(i);
            FMarked = FNavigation->item(i);
        }
}

void TMainFrame::RestoreMark() {
    // The press made its entry current: whatever the entry did (a page, a dialog, a refusal),
    // the mark goes back to the entry of the page shown, and to none without a page.
    if (FCurrentFunc.empty()) FMarked = nullptr;
    MarkNavigation(FCurrentFunc);
    if (FMarked) {
        FNavigation->setCurrentItem(FMarked);
    } else {
        FNavigation->setCurrentRow(-1);
        FNavigation->clearSelection();
    }
}

void TMainFrame::ShowPreviousPage(QWidget* closing) {
    std::erase_if(FShownOrder,
                  [closing](const QPointer<QWidget>& p) { return !p || p == closing; });
    while (!FShownOrder.empty()) {
        QWidget* previous = FShownOrder.back();
        auto it = FPages.find(FWindows.RegisterWindow(previous));
        if (it != FPages.end() && FContainer->indexOf(previous) >= 0) {
            FContainer->setCurrentWidget(previous);
            FCurrentFunc = it->second;
            MarkNavigation(it->second);
            if (FHandlers.Shown) FHandlers.Shown(FCurrentFunc);
            return;
        }
        FShownOrder.pop_back();
    }
    FContainer->setCurrentIndex(0);
    FCurrentFunc.clear();
    if (FHandlers.Shown) FHandlers.Shown(FCurrentFunc);
}

bool TMainFrame::Working() {
    if (PageBusy()) return true;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(THostProgressView::WindowName) && w->isVisible())
            return true;
    return false;
}

bool TMainFrame::MustWaitToClose() {
    return Working() || QGuiApplication::modalWindow() || QThread::currentThread()->loopLevel() > 1;
}

void TMainFrame::closeEvent(QCloseEvent* e) {
    // Closed from the events a page's work pumps, the page would be freed under the work's feet
    // (a page's deferred delete runs at the next pump of the work); so would the page a dialog
    // waits in. The close waits for the event loop to be about to wait with no page at work and
    // no dialog open: only a loop at rest waits, a pump inside work does not.
    if (FCloseWaiting || MustWaitToClose()) {
        e->ignore();
        FCloseWaiting = true;
        return;
    }
    // The entry's home page stays: it goes with its entry, as on a company switch.
    THandle home = NoWindow;
    for (const auto& [handle, code] : FPages)
        if (code == HomePageCode) home = handle;
    if (!CloseOtherPages(home)) {
        e->ignore();
        return;
    }
    QMainWindow::closeEvent(e);
}

bool TMainFrame::eventFilter(QObject* watched, QEvent* e) {
    if (watched != FContainer || e->type() != TWindowMessageEvent::EventType())
        return QMainWindow::eventFilter(watched, e);
    auto* m = static_cast<TWindowMessageEvent*>(e);
    // The view that closes (the one shown, unless the frame is closing another) is forgotten and
    // released once its close has run to its end; opening the function again makes a new one.
    if (m->Msg == CONST_UI_MSG_ViewClosed) {
        QWidget* page = FClosing ? FClosing.data() : FContainer->currentWidget();
        const THandle handle = FWindows.RegisterWindow(page);
        if (FPages.erase(handle) > 0) {
            ShowPreviousPage(page);
            page->deleteLater();
        }
    }
    // Handles outlive a widget's native window: a changed handle is never reported here.
    return true;
}

bool TMainFrame::event(QEvent* e) {
    if (e->type() != TWindowMessageEvent::EventType()) return QMainWindow::event(e);
    auto* m = static_cast<TWindowMessageEvent*>(e);
    switch (m->Msg) {
    case hostlib::MsgHelp:
        if (FHandlers.Help) FHandlers.Help(FCurrentFunc);
        break;
    case hostlib::MsgCallInMainThread: {
        const auto* call = reinterpret_cast<const hostlib::TMainThreadCall*>(m->WParam);
        m->Result = call && *call ? (*call)() : -1;
        break;
    }
    case hostlib::WM_COPYDATA:
        if (m->LParam) m->Result = HandleCopyData(*reinterpret_cast<hostlib::TCopyData*>(m->LParam));
        break;
    default:
        return QMainWindow::event(e);
    }
    return true;
}

intptr_t TMainFrame::HandleCopyData(const hostlib::TCopyData& data) {
    // The text is bounded by its announced size, whatever its terminator says.
    const std::string text(data.Data ? data.Data : "",
                           data.Data && data.Size > 0 ? strnlen(data.Data, data.Size - 1) : 0);
    switch (data.Code) {
    case hostlib::CopyPageDestroyed: {
        // "<function code>|<page handle>": the page goes out of the frame's list.
        const size_t bar = text.rfind('|');
        if (bar == std::string::npos) return 0;
        try {
            FPages.erase(static_cast<THandle>(std::stol(text.substr(bar + 1))));
        } catch (const std::exception&) {
            return 0;
        }
        return 1;
    }
    case hostlib::CopyFrameFunction:
        // A frame-level function opens over the pages.
        ++FFrameFunctionNotices;
        return 1;
    case hostlib::CopyPageArea:
        if (text == "max") FNavigation->hide();
        if (text == "reset") FNavigation->show();
        return 1;
    case hostlib::CopyInnerEnable: {
        const std::string key = shellview::GetParamValue(text, hostlib::InnerReplyKey);
        if (key.empty()) return 0;
        const std::string request = shellview::DeleteParamValue(text, hostlib::InnerReplyKey);
        std::string reply = FHandlers.Inner ? FHandlers.Inner(data.Code, request) : std::string();
        // The reply carries the key back; the sender strips it.
        StoreReply(key, shellview::SetParamValue(reply, hostlib::InnerReplyKey, key));
        return 1;
    }
    default:
        return 0;
    }
}

}  // namespace host
