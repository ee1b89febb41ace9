#include "Platform/Desktop/DesktopWindows.h"

#include <QGuiApplication>
#include <QWindow>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace tev::DesktopWindows {

namespace {

xcb_connection_t* desktopWindowsConnection()
{
    if (auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr)
        return x11->connection();
    return nullptr;
}

xcb_atom_t desktopWindowsAtom(xcb_connection_t* connection, const char* name)
{
    const auto cookie = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// A client message to the root window, the way EWMH window managers expect it.
bool desktopWindowsSend(QWindow* window, const char* name, std::uint32_t d0, std::uint32_t d1, std::uint32_t d2)
{
    xcb_connection_t* connection = desktopWindowsConnection();
    if (!connection || !window)
        return false;
    const xcb_atom_t atom = desktopWindowsAtom(connection, name);
    if (atom == XCB_ATOM_NONE)
        return false;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen)
        return false;
    xcb_client_message_event_t event {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = static_cast<xcb_window_t>(window->winId());
    event.type = atom;
    event.data.data32[0] = d0;
    event.data.data32[1] = d1;
    event.data.data32[2] = d2;
    xcb_send_event(connection, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(connection);
    return true;
}

} // namespace

bool showOnAllWorkspaces(QWindow* window)
{
    xcb_connection_t* connection = desktopWindowsConnection();
    if (!connection || !window)
        return false;
    const std::uint32_t all = 0xFFFFFFFF;
    const xcb_atom_t atom = desktopWindowsAtom(connection, "_NET_WM_DESKTOP");
    if (atom == XCB_ATOM_NONE)
        return false;
    // The property covers a window not yet mapped; the message one already shown.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window->winId()), atom,
                        XCB_ATOM_CARDINAL, 32, 1, &all);
    return desktopWindowsSend(window, "_NET_WM_DESKTOP", all, 1, 0);
}

bool activate(QWindow* window, std::uint32_t timestamp)
{
    // Source 1: an application acting on a user's request.
    return desktopWindowsSend(window, "_NET_ACTIVE_WINDOW", 1, timestamp, 0);
}

} // namespace tev::DesktopWindows
