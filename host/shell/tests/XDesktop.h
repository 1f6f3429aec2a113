#pragma once

// What a test asks of the X server itself under scripts/with-x11: whether a window is really on
// the screen, and the window manager's close of a window, as a clerk's click on its title bar's
// close button makes it. Without an X server (offscreen) neither is there.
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

// Asks the window manager to close `window` (_NET_CLOSE_WINDOW from a pager, the clerk's own
// request): the manager sends the window WM_DELETE_WINDOW, as for the title bar's close button.
// False without an X server.
inline bool CloseByWindowManager(const QWidget& window) {
#ifdef ULV_TEST_XCB
    xcb_connection_t* c = XConnection();
    if (!c || !window.internalWinId()) return false;
    static constexpr const char* Name = "_NET_CLOSE_WINDOW";
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(Name)), Name), nullptr);
    if (!atom) return false;
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = static_cast<xcb_window_t>(window.internalWinId());
    event.type = atom->atom;
    event.data.data32[0] = XCB_CURRENT_TIME;
    // The request's source: a pager, which stands for the user.
    event.data.data32[1] = 2;
    std::free(atom);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_send_event(c, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(c);
    return true;
#else
    (void)window;
    return false;
#endif
}

}  // namespace host::qttest
