/*
 * Keeps a table from integer handles to guarded widget pointers and carries window messages
 * between widgets as Qt events. The main window registers its container there, hands that handle
 * to a view when attaching it, and learns of the view's later handle changes and closing through
 * an event filter on the container. Messages find their widget through the handle, so one that is
 * gone yields 0 or false.
 */
#include "host/window/HostWindows.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QStatusBar>
#include <QVBoxLayout>

namespace host {

THandle THostWindows::RegisterWindow(QWidget* widget) {
    if (!widget) return NoWindow;
    // The search also drops dead entries it passes, and stops as soon as it meets the widget.
    for (auto it = FWindows.begin(); it != FWindows.end();) {
        if (it->second.isNull()) {
            it = FWindows.erase(it);  // ids of destroyed widgets are never given out again
        } else if (it->second == widget) {
            return it->first;
        } else {
            ++it;
        }
    }
    const THandle h = FNext++;
    FWindows.emplace(h, widget);
    return h;
}

QWidget* THostWindows::FindWindow(THandle handle) {
    auto it = FWindows.find(handle);
    return it == FWindows.end() ? nullptr : it->second.data();
}

intptr_t THostWindows::SendMessage(THandle handle, uint32_t msg, intptr_t wParam, intptr_t lParam) {
    QWidget* w = FindWindow(handle);
    if (!w) return 0;
    // The event can live on the stack because sendEvent returns only after it is handled; Result
    // is then ready to read.
    TWindowMessageEvent e(msg, wParam, lParam);
    QCoreApplication::sendEvent(w, &e);
    return e.Result;
}

bool THostWindows::PostMessage(THandle handle, uint32_t msg, intptr_t wParam, intptr_t lParam) {
    QWidget* w = FindWindow(handle);
    if (!w) return false;
    // Qt's queue takes ownership of the event and deletes it after delivery, so it must come from
    // the heap.
    QCoreApplication::postEvent(w, new TWindowMessageEvent(msg, wParam, lParam));
    return true;
}

THostMainWindow::THostMainWindow(THostWindows& windows, QWidget* parent)
    : QMainWindow(parent), FWindows(windows) {
    setObjectName(QStringLiteral("HostMainWindow"));
    setWindowTitle(QStringLiteral("ulvkhd"));
    FContainer = new QWidget(this);
    FContainer->setObjectName(QStringLiteral("ViewContainer"));
    setCentralWidget(FContainer);
    FContainer->installEventFilter(this);
    FContainerHandle = FWindows.RegisterWindow(FContainer);
    resize(1024, 700);
}

THostMainWindow::~THostMainWindow() {
    // The container is a child, deleted only in the base destructor, so its last events must no
    // longer be filtered through this window.
    if (FContainer) FContainer->removeEventFilter(this);
}

bool THostMainWindow::EmbedView(THandle view) {
    if (!FWindows.IsWindow(view)) return false;
    // Set before sending, so that a report made while the view attaches already concerns this
    // view.
    FView = view;
    FWindows.SendMessage(view, CONST_UI_MSG_AttachView,
                         MakeSizeParam(FContainer->width(), FContainer->height()),
                         FContainerHandle);
    return true;
}

void THostMainWindow::CloseView() {
    // Ids start at 1, so NoWindow finds nothing and closing without a view does nothing.
    if (QWidget* v = FWindows.FindWindow(FView)) v->close();
}

bool THostMainWindow::eventFilter(QObject* watched, QEvent* e) {
    if (watched == FContainer) {
        if (e->type() == TWindowMessageEvent::EventType()) {
            auto* m = static_cast<TWindowMessageEvent*>(e);
            if (m->Msg == CONST_UI_MSG_ViewHandleChanged) {
                ++FHandleChanges;
                FView = static_cast<THandle>(m->LParam);
            } else if (m->Msg == CONST_UI_MSG_ViewClosed) {
                ++FClosedReports;
                // Released once the view's close has run to its end.
                if (QWidget* v = FWindows.FindWindow(FView)) v->deleteLater();
                FView = NoWindow;
            }
            // Every window message to the container ends here, including numbers not handled
            // above.
            return true;
        }
        if (e->type() == QEvent::Resize) {
            // A view that has not been made a child of the container keeps its own geometry.
            if (QWidget* v = FWindows.FindWindow(FView); v && v->parentWidget() == FContainer)
                v->setGeometry(FContainer->rect());
        }
    }
    return QMainWindow::eventFilter(watched, e);
}

void THostMainWindow::closeEvent(QCloseEvent* e) {
    CloseView();
    QMainWindow::closeEvent(e);
}

}  // namespace host
