#include "Platform/Desktop/GlobalKeyGrab.h"

#include "Platform/Desktop/DesktopKeys.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <cstdlib>
#include <vector>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

namespace tev {

XcbKeyGrab::XcbKeyGrab(xcb_connection_t* connection, QObject* parent) : GlobalKeyGrab(parent), m_connection(connection)
{
#if QT_CONFIG(xcb)
    if (!m_connection && qGuiApp)
        if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
            m_connection = x11->connection();
#endif
    if (m_connection && !xcb_connection_has_error(m_connection)) {
        if (const xcb_setup_t* setup = xcb_get_setup(m_connection)) {
            xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
            if (it.rem > 0)
                m_root = it.data->root;
        }
    }
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installNativeEventFilter(this);
}

XcbKeyGrab::~XcbKeyGrab()
{
    release();
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeNativeEventFilter(this);
}

std::uint16_t XcbKeyGrab::numLockMask() const
{
    // The modifier that carries Num_Lock in the server's current mapping.
    std::uint16_t mask = 0;
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(m_connection);
    xcb_keycode_t* numLock = symbols ? xcb_key_symbols_get_keycode(symbols, 0xff7f) : nullptr;
    auto* reply = xcb_get_modifier_mapping_reply(m_connection, xcb_get_modifier_mapping(m_connection), nullptr);
    if (reply && numLock) {
        const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(reply);
        const int perModifier = reply->keycodes_per_modifier;
        for (int modifier = 0; modifier < 8 && !mask; ++modifier)
            for (int i = 0; i < perModifier; ++i)
                for (const xcb_keycode_t* n = numLock; *n != XCB_NO_SYMBOL; ++n)
                    if (codes[modifier * perModifier + i] == *n && *n != 0)
                        mask = std::uint16_t(1u << modifier);
    }
    std::free(reply);
    std::free(numLock);
    if (symbols)
        xcb_key_symbols_free(symbols);
    return mask ? mask : DesktopKeys::xNumLockDefault;
}

int XcbKeyGrab::grab(std::uint32_t keyCode, std::uint64_t modifierBits)
{
    release();
    if (!m_connection || !m_root || xcb_connection_has_error(m_connection))
        return noDisplay;
    const auto keysym = DesktopKeys::keysymOf(keyCode);
    if (!keysym)
        return noKey;
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(m_connection);
    xcb_keycode_t* codes = symbols ? xcb_key_symbols_get_keycode(symbols, *keysym) : nullptr;
    const xcb_keycode_t keycode = codes ? codes[0] : 0;
    std::free(codes);
    if (symbols)
        xcb_key_symbols_free(symbols);
    if (keycode == 0 || keycode == XCB_NO_SYMBOL)
        return noKey;

    const std::uint16_t modifiers = DesktopKeys::xModifiers(modifierBits);
    const std::uint16_t numLock = numLockMask();
    // The grab must hold whatever the lock keys are, so each variant is grabbed.
    const std::uint16_t variants[4] = { 0, DesktopKeys::xLock, numLock, std::uint16_t(DesktopKeys::xLock | numLock) };
    std::vector<xcb_void_cookie_t> cookies;
    for (std::uint16_t extra : variants)
        cookies.push_back(xcb_grab_key_checked(m_connection, 1, m_root, std::uint16_t(modifiers | extra), keycode,
                                               XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    int status = ok;
    for (xcb_void_cookie_t cookie : cookies) {
        if (xcb_generic_error_t* error = xcb_request_check(m_connection, cookie)) {
            if (status == ok)
                status = error->error_code;
            std::free(error);
        }
    }
    if (status != ok) {
        for (std::uint16_t extra : variants)
            xcb_ungrab_key(m_connection, keycode, m_root, std::uint16_t(modifiers | extra));
        xcb_flush(m_connection);
        return status;
    }
    m_keycode = keycode;
    m_modifiers = modifiers;
    m_numLock = numLock;
    return ok;
}

void XcbKeyGrab::release()
{
    if (!m_keycode || !m_connection)
        return;
    const std::uint16_t variants[4] = { 0, DesktopKeys::xLock, m_numLock, std::uint16_t(DesktopKeys::xLock | m_numLock) };
    for (std::uint16_t extra : variants)
        xcb_ungrab_key(m_connection, m_keycode, m_root, std::uint16_t(m_modifiers | extra));
    // A round trip: once this returns the server has let go, so another client may take it.
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    m_keycode = 0;
}

bool XcbKeyGrab::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (!m_keycode || eventType != "xcb_generic_event_t")
        return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_KEY_PRESS)
        return false;
    auto* press = reinterpret_cast<xcb_key_press_event_t*>(event);
    const std::uint16_t relevant = DesktopKeys::xShift | DesktopKeys::xControl | DesktopKeys::xAlt | DesktopKeys::xSuper;
    if (press->detail != m_keycode || (press->state & relevant) != m_modifiers || press->event != m_root)
        return false;
    m_lastPressTime = press->time;
    emit pressed();
    return true;
}

} // namespace tev
