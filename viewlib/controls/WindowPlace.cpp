#include "viewlib/controls/WindowPlace.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#if defined(ULV_WITH_XCB) && QT_CONFIG(xcb)
#include <xcb/xcb.h>

#include <cstdlib>
#define ULV_HAVE_XCB 1
#endif

namespace viewlib {

void SyncWindowPlace(const QWidget* w) {
#ifdef ULV_HAVE_XCB
    if (!w || QGuiApplication::platformName() != QLatin1String("xcb")) return;
    // A place the program asked for is Qt's to keep: the window manager may still be on its way
    // there. Only where the window manager chose the place, and has shown the window there, is
    // the X server's word the one to take.
    const QWidget* top = w->window();
    if (top->testAttribute(Qt::WA_Moved)) return;
    QWindow* window = top->windowHandle();
    if (!window || !window->isExposed() || window->parent()) return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c) return;
    const auto id = static_cast<xcb_window_t>(window->winId());
    // A failed request answers its error here rather than in Qt's event queue.
    xcb_generic_error_t* error = nullptr;
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(c, xcb_get_geometry(c, id), &error);
    std::free(error);
    if (!geometry) return;
    error = nullptr;
    xcb_translate_coordinates_reply_t* at = xcb_translate_coordinates_reply(
        c, xcb_translate_coordinates(c, id, geometry->root, 0, 0), &error);
    std::free(error);
    std::free(geometry);
    if (!at) return;
    const QPoint real(at->dst_x, at->dst_y);
    std::free(at);
    // Asking for the place it has moves nothing; Qt takes the place at once.
    if (real != window->position()) window->setPosition(real);
#else
    (void)w;
#endif
}

namespace {

// Lives as a child of the widget it watches the native window of.
class TPlaceOnExpose : public QObject {
public:
    static constexpr const char* Name = "PlaceOnExpose";
    explicit TPlaceOnExpose(QWidget* window) : QObject(window), FWindow(window) {
        setObjectName(QLatin1String(Name));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Expose) {
            auto* window = static_cast<QWindow*>(watched);
            if (window->isExposed()) SyncWindowPlace(FWindow);
        }
        return false;
    }

private:
    QWidget* FWindow;
};

}  // namespace

void SyncWindowPlaceWhenShown(QWidget* window) {
    QWindow* handle = window ? window->windowHandle() : nullptr;
    // Once a window (the class has no meta-object of its own: found by name).
    if (!handle || window->findChild<QObject*>(QLatin1String(TPlaceOnExpose::Name),
                                               Qt::FindDirectChildrenOnly))
        return;
    handle->installEventFilter(new TPlaceOnExpose(window));
}

bool StartWindowDrag(QWidget* w) {
    QWindow* window = w ? w->window()->windowHandle() : nullptr;
    if (!window) return false;
    SyncWindowPlace(w);
    return window->startSystemMove();
}

QPoint PointOnScreen(const QWidget* w, const QPoint& local) {
    SyncWindowPlace(w);
    return w->mapToGlobal(local);
}

QRect RectOnScreen(const QWidget* w) { return QRect(PointOnScreen(w, QPoint(0, 0)), w->size()); }

QRect AvailableScreenOf(const QWidget* w) {
    const QScreen* s = w && w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect(0, 0, 1366, 768);
}

QRect KeptWithin(QRect r, const QRect& area) {
    if (r.right() > area.right()) r.moveRight(area.right());
    if (r.bottom() > area.bottom()) r.moveBottom(area.bottom());
    if (r.left() < area.left()) r.moveLeft(area.left());
    if (r.top() < area.top()) r.moveTop(area.top());
    return r;
}

}  // namespace viewlib
