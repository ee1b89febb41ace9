// The Quick Entry grab on a real X server (a private Xvfb): a second client cannot take the
// held chord (BadAccess), a chord held by another client fails our grab, and an XTest press
// of the chord reaches `pressed` whatever the lock keys.

#include "Platform/Desktop/GlobalKeyGrab.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QThread>
#include <cstdlib>
#include <gtest/gtest.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

namespace HotKeyOnX11Test {
using namespace tev;

// A private X server for this process, stopped at exit.
class PrivateXServer {
public:
    bool start()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            return false;
        for (int attempt = 0; attempt < 20; ++attempt) {
            const int display = 100 + (int(::getpid()) + attempt * 7) % 400;
            const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(display);
            if (QFileInfo::exists(socket) || QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(display)))
                continue;
            m_process.start(xvfb, { QStringLiteral(":%1").arg(display), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                                    QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("640x480x24") });
            if (!m_process.waitForStarted(5000))
                return false;
            for (int wait = 0; wait < 100 && !QFileInfo::exists(socket); ++wait) {
                if (m_process.state() != QProcess::Running)
                    break;
                QThread::msleep(100);
            }
            if (QFileInfo::exists(socket)) {
                m_display = QStringLiteral(":%1").arg(display).toUtf8();
                return true;
            }
            m_process.kill();
            m_process.waitForFinished();
        }
        return false;
    }
    ~PrivateXServer()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(3000))
                m_process.kill();
            m_process.waitForFinished();
        }
    }
    const QByteArray& display() const { return m_display; }

private:
    QProcess m_process;
    QByteArray m_display;
};

xcb_keycode_t keycodeOf(xcb_connection_t* c, xcb_keysym_t keysym)
{
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(c);
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, keysym);
    const xcb_keycode_t code = codes ? codes[0] : 0;
    std::free(codes);
    xcb_key_symbols_free(symbols);
    return code;
}

void fake(xcb_connection_t* c, std::uint8_t type, xcb_keycode_t code)
{
    xcb_test_fake_input(c, type, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
}

// Super+Alt+Space pressed and released.
void pressChord(xcb_connection_t* c, xcb_keycode_t super, xcb_keycode_t alt, xcb_keycode_t space)
{
    for (xcb_keycode_t code : { super, alt, space })
        fake(c, XCB_KEY_PRESS, code);
    for (xcb_keycode_t code : { space, alt, super })
        fake(c, XCB_KEY_RELEASE, code);
    xcb_flush(c);
}

TEST(HotKeyOnX11, GrabConflictsAndAnXTestPress)
{
    static PrivateXServer server;
    if (!server.start())
        GTEST_SKIP() << "Xvfb is not installed or did not start";
    qputenv("DISPLAY", server.display());
    static int argc = 3;
    static char arg0[] = "test_e2e_hotkey", arg1[] = "-platform", arg2[] = "xcb";
    static char* argv[] = { arg0, arg1, arg2, nullptr };
    static QGuiApplication app(argc, argv);

    XcbKeyGrab grab;
    QSignalSpy presses(&grab, &GlobalKeyGrab::pressed);
    // ⌃⌥Space: Super+Alt+Space on this desktop.
    ASSERT_EQ(grab.grab(49, 0xC0000), 0);

    xcb_connection_t* other = xcb_connect(server.display().constData(), nullptr);
    ASSERT_FALSE(xcb_connection_has_error(other));
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
    const xcb_keycode_t space = keycodeOf(other, 0x20);
    xcb_generic_error_t* error = xcb_request_check(
        other, xcb_grab_key_checked(other, 1, root, 0x40 | 0x08, space, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->error_code, 10); // BadAccess
    std::free(error);

    const xcb_keycode_t super = keycodeOf(other, 0xffeb), alt = keycodeOf(other, 0xffe9);
    ASSERT_TRUE(super && alt && space);
    pressChord(other, super, alt, space);
    ASSERT_TRUE(presses.wait(10000));
    EXPECT_EQ(presses.size(), 1);

    // Space alone is not the chord: after it, the next chord, with Caps Lock on, is the
    // second press heard (the server delivers in order).
    const xcb_keycode_t capsLock = keycodeOf(other, 0xffe5);
    fake(other, XCB_KEY_PRESS, space);
    fake(other, XCB_KEY_RELEASE, space);
    fake(other, XCB_KEY_PRESS, capsLock);
    fake(other, XCB_KEY_RELEASE, capsLock);
    pressChord(other, super, alt, space);
    ASSERT_TRUE(presses.wait(10000));
    EXPECT_EQ(presses.size(), 2);

    // Once released, another client can hold the chord and our grab reports BadAccess.
    grab.release();
    error = xcb_request_check(
        other, xcb_grab_key_checked(other, 1, root, 0x40 | 0x08, space, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    EXPECT_EQ(error, nullptr);
    std::free(error);
    EXPECT_EQ(grab.grab(49, 0xC0000), 10);
    xcb_disconnect(other);
}

} // namespace HotKeyOnX11Test

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
