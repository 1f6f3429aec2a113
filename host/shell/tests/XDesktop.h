#pragma once

// What a test asks of the X server itself under scripts/with-x11: whether a window is really on
// the screen, and the window manager's close of a window, as a clerk's click on its title bar's
// close button makes it. Without an X server (offscreen) neither is there.
#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QWidget>

#if defined(ULV_WITH_XCB) && QT_CONFIG(xcb)
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#define ULV_TEST_XCB 1
#endif

namespace host::qttest {

#ifdef ULV_TEST_XCB
inline xcb_connection_t* XConnection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}
#endif

// Whether the X server shows `window`: mapped, inside a window manager's frame that is mapped.
inline bool MappedOnScreen(const QWidget* window) {
#ifdef ULV_TEST_XCB
    xcb_connection_t* c = XConnection();
    if (!c || !window || !window->internalWinId()) return false;
    xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
        c, xcb_get_window_attributes(c, static_cast<xcb_window_t>(window->internalWinId())),
        nullptr);
    const bool mapped = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    return mapped;
#else
    (void)window;
    return false;
#endif
}

#ifdef ULV_TEST_XCB
inline xcb_atom_t XAtom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : XCB_NONE;
    std::free(reply);
    return atom;
}

// Sees the window manager's WM_DELETE_WINDOW come to one window, before the application does
// whatever it does with it.
class TDeleteWindowSeen : public QAbstractNativeEventFilter {
public:
    TDeleteWindowSeen(xcb_connection_t* c, xcb_window_t window)
        : FWindow(window),
          FProtocols(XAtom(c, "WM_PROTOCOLS")),
          FDelete(XAtom(c, "WM_DELETE_WINDOW")) {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    bool Seen() const { return FSeen; }
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
        const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(event);
        FSeen = FSeen ||
                (m->window == FWindow && m->type == FProtocols && m->data.data32[0] == FDelete);
        return false;
    }

private:
    xcb_window_t FWindow;
    xcb_atom_t FProtocols, FDelete;
    bool FSeen = false;
};
#endif

// Asks the window manager to close `window` (_NET_CLOSE_WINDOW from a pager, the clerk's own
// request): the manager sends the window WM_DELETE_WINDOW, as for the title bar's close button.
// The events are pumped here until the window has been sent it (or for `ms`): whatever work the
// caller is in the middle of is still running when it comes. False without an X server or when
// it never came.
inline bool CloseByWindowManager(const QWidget& window, int ms = 10000) {
#ifdef ULV_TEST_XCB
    xcb_connection_t* c = XConnection();
    if (!c || !window.internalWinId()) return false;
    const auto id = static_cast<xcb_window_t>(window.internalWinId());
    TDeleteWindowSeen seen(c, id);
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = id;
    event.type = XAtom(c, "_NET_CLOSE_WINDOW");
    event.data.data32[0] = XCB_CURRENT_TIME;
    // The request's source: a pager, which stands for the user.
    event.data.data32[1] = 2;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_send_event(c, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(c);
    const QDeadlineTimer deadline(ms);
    while (!seen.Seen() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return seen.Seen();
#else
    (void)window;
    (void)ms;
    return false;
#endif
}

}  // namespace host::qttest
