// Small X11 requests the scenarios need and xdotool does not make:
//   tev_e2e_x grab-held <keysym hex> <X modifier mask hex>
//       exit 0 when another client holds that chord on the root window (our own grab of
//       it is refused), 1 when it is free;
//   tev_e2e_x close <window id>
//       asks the window to close as a window manager's close button does
//       (WM_DELETE_WINDOW), which hides the program's window without quitting it.
// Exit status 2 when the display, key or window cannot be reached.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

namespace {

xcb_atom_t x11ProbeAtom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* reply
        = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

int x11ProbeGrabHeld(xcb_connection_t* c, xcb_window_t root, const char* keysymText, const char* modifierText)
{
    const auto keysym = static_cast<xcb_keysym_t>(std::strtoul(keysymText, nullptr, 16));
    const auto modifiers = static_cast<std::uint16_t>(std::strtoul(modifierText, nullptr, 16));
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(c);
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, keysym);
    const xcb_keycode_t keycode = codes ? codes[0] : 0;
    std::free(codes);
    xcb_key_symbols_free(symbols);
    if (keycode == 0)
        return 2;
    xcb_generic_error_t* error = xcb_request_check(
        c, xcb_grab_key_checked(c, 1, root, modifiers, keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    const bool held = error && error->error_code == 10; // BadAccess
    std::free(error);
    std::printf("%s\n", held ? "held by another client" : "free");
    return held ? 0 : 1; // our own grab, if we got it, goes with the connection
}

int x11ProbeClose(xcb_connection_t* c, const char* windowText)
{
    const auto window = static_cast<xcb_window_t>(std::stoul(windowText, nullptr, 0));
    xcb_client_message_event_t event {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = x11ProbeAtom(c, "WM_PROTOCOLS");
    event.data.data32[0] = x11ProbeAtom(c, "WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_generic_error_t* error = xcb_request_check(
        c, xcb_send_event_checked(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event)));
    const bool sent = error == nullptr;
    std::free(error);
    return sent ? 0 : 2;
}

} // namespace

int main(int argc, char** argv)
{
    const bool grab = argc == 4 && std::strcmp(argv[1], "grab-held") == 0;
    const bool close = argc == 3 && std::strcmp(argv[1], "close") == 0;
    if (!grab && !close) {
        std::fprintf(stderr, "usage: %s grab-held <keysym> <modifiers> | close <window>\n", argv[0]);
        return 2;
    }
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const int status = grab ? x11ProbeGrabHeld(c, root, argv[2], argv[3]) : x11ProbeClose(c, argv[2]);
    xcb_disconnect(c);
    return status;
}
