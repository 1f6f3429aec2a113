/*
 * Decides whether translucent windows can be shown as such, and cuts a window to a mask where they
 * cannot. The path and image overloads only turn their shape into a region and pass it to the
 * region overload, which asks TranslucentWindowsShown on each call.
 */
#include "viewlib/controls/Compositing.h"

#include <QBitmap>
#include <QGuiApplication>
#include <QImage>
#include <QPainterPath>
#include <QRegion>
#include <QWidget>

#if defined(ULV_WITH_XCB) && QT_CONFIG(xcb)
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#define ULV_HAVE_XCB 1
#endif

namespace viewlib {

namespace {

#ifdef ULV_HAVE_XCB
// A compositing manager owns the selection _NET_WM_CM_S<screen> while it runs.
bool X11CompositorRunning() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c) return false;
    static constexpr const char* Name = "_NET_WM_CM_S0";
    // The 0 lets the server create the atom if it does not exist yet, so a missing compositor
    // shows up below as a selection without an owner.
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(Name), Name), nullptr);
    if (!atom) return false;
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr);
    const bool running = owner && owner->owner != XCB_NONE;
    // Replies of xcb belong to the caller; `owner` may be null here, which free accepts.
    std::free(owner);
    std::free(atom);
    return running;
}
#endif

}  // namespace

bool TranslucentWindowsShown() {
#ifdef ULV_HAVE_XCB
    // A build with xcb can still run on another platform plugin, so the platform is checked at run
    // time.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) return X11CompositorRunning();
#endif
    return true;
}

void ShapeTranslucentWindow(QWidget* window, const QRegion& shape) {
    if (!window) return;
    if (TranslucentWindowsShown()) {
        // Removes a mask left from a time when no compositor was running.
        if (!window->mask().isEmpty()) window->clearMask();
        return;
    }
    // Painting calls this each time: setting an equal mask again would paint once more.
    if (window->mask() != shape) window->setMask(shape);
}

void ShapeTranslucentWindow(QWidget* window, const QPainterPath& shape) {
    ShapeTranslucentWindow(window, QRegion(shape.toFillPolygon().toPolygon(), Qt::WindingFill));
}

void ShapeTranslucentWindow(QWidget* window, const QImage& picture) {
    // A null picture leaves the present mask alone.
    if (picture.isNull()) return;
    ShapeTranslucentWindow(window, QRegion(QBitmap::fromImage(picture.createAlphaMask())));
}

}  // namespace viewlib
