#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <cstdint>

struct xcb_connection_t;

namespace tev {

// A system-wide key chord: while held, presses of the chord anywhere on the desktop reach
// `pressed` on the main thread. One chord at a time.
class GlobalKeyGrab : public QObject {
    Q_OBJECT
public:
    // Statuses beside the display server's own error codes (BadAccess is 10).
    enum Status : int { ok = 0, noDisplay = -1, noKey = -2 };

    using QObject::QObject;
    // Takes the chord (virtual key code and chord bits); 0 on success, else a status. A
    // failed grab holds nothing.
    virtual int grab(std::uint32_t keyCode, std::uint64_t modifierBits) = 0;
    // Releases the chord held, if any.
    virtual void release() = 0;
    // The display server's time of the last press (0: none), for activating a window in
    // answer to it.
    std::uint32_t lastPressTime() const { return m_lastPressTime; }

signals:
    void pressed();

protected:
    std::uint32_t m_lastPressTime = 0;
};

// The grab on X11: a passive key grab on the root window, once per Lock/NumLock variant, on
// the application's own display connection; presses come through a native event filter.
// Without an X11 display (Wayland, offscreen) every grab reports `noDisplay`.
class XcbKeyGrab final : public GlobalKeyGrab, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    // `connection` null: the X11 connection of the running Qt application, if any.
    explicit XcbKeyGrab(xcb_connection_t* connection = nullptr, QObject* parent = nullptr);
    ~XcbKeyGrab() override;

    int grab(std::uint32_t keyCode, std::uint64_t modifierBits) override;
    void release() override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    std::uint16_t numLockMask() const;

    xcb_connection_t* m_connection = nullptr;
    std::uint32_t m_root = 0;
    std::uint8_t m_keycode = 0; // 0 while nothing is held
    std::uint16_t m_modifiers = 0;
    std::uint16_t m_numLock = 0;
};

} // namespace tev
