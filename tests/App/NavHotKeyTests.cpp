// The Quick Entry hot key on a fake grab: registration follows the store's switch, chord and
// recording, failures reach the store, presses reach the handler.

#include "Platform/Desktop/GlobalKeyGrab.h"
#include "Platform/Foundation/UserDefaults.h"
#include "TevMac/App/MacQuickEntryChord.h"
#include "TevMac/App/MacQuickEntryHotKey.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace NavHotKeyTests {
using namespace tev;

class FakeGrab final : public GlobalKeyGrab {
public:
    int status = 0;
    QList<std::pair<std::uint32_t, std::uint64_t>> grabs;
    int releases = 0;
    std::optional<std::pair<std::uint32_t, std::uint64_t>> held;

    int grab(std::uint32_t keyCode, std::uint64_t bits) override
    {
        grabs.append({ keyCode, bits });
        if (status == 0)
            held = std::pair { keyCode, bits };
        return status;
    }
    void release() override
    {
        ++releases;
        held.reset();
    }
    void press() { emit pressed(); }
};

struct NavHotKeyTest : ::testing::Test {
    QTemporaryDir dir;
    std::shared_ptr<UserDefaults> defaults = UserDefaults::atPath(dir.filePath(QStringLiteral("d.json")));
    MacQuickEntryChord store { *defaults, [] { return QVariantMap {}; } };
    FakeGrab* grab = new FakeGrab;
    MacQuickEntryHotKey hotKey { store, std::unique_ptr<GlobalKeyGrab>(grab) };
    int presses = 0;

    static void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
};

TEST_F(NavHotKeyTest, InstallingTwiceRegistersOnceAndKeepsTheFirstHandler)
{
    EXPECT_EQ(hotKey.install([this] { ++presses; }), 0);
    int second = 0;
    hotKey.install([&] { ++second; });
    EXPECT_EQ(grab->grabs.size(), 1);
    EXPECT_EQ(grab->held, (std::pair<std::uint32_t, std::uint64_t> { 49, 0xC0000 }));
    grab->press();
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(second, 0);
}

TEST_F(NavHotKeyTest, SwitchOffUnregistersAndClearsTheWarning)
{
    hotKey.install([] {});
    store.setRegistrationFailed(true);
    store.setEnabled(false);
    settle();
    EXPECT_FALSE(grab->held);
    EXPECT_FALSE(store.registrationFailed());
    store.setEnabled(true);
    settle();
    EXPECT_TRUE(grab->held);
}

TEST_F(NavHotKeyTest, AFailedRegistrationKeepsTheWarningUntilTheNextAttempt)
{
    grab->status = 10; // BadAccess: another client holds the chord
    EXPECT_EQ(hotKey.install([] {}), 10);
    EXPECT_TRUE(store.registrationFailed());
    store.setEnabled(false);
    settle();
    EXPECT_TRUE(store.registrationFailed()); // nothing was registered to take back
    grab->status = 0;
    store.setEnabled(true);
    store.setChord(MacChord { 96, 0x40000, QString(QChar(0xF708)) });
    settle();
    EXPECT_FALSE(store.registrationFailed());
    EXPECT_EQ(grab->held->first, 96u);
}

TEST_F(NavHotKeyTest, RecordingLetsGoAndKeepsTheWarning)
{
    hotKey.install([] {});
    store.setRegistrationFailed(true);
    store.setRecording(true);
    settle();
    EXPECT_FALSE(grab->held);
    EXPECT_TRUE(store.registrationFailed());
    store.setRecording(false);
    settle();
    EXPECT_TRUE(grab->held);
}

TEST_F(NavHotKeyTest, SameChordIsNotRegisteredAgainButOtherCharactersAre)
{
    hotKey.install([] {});
    EXPECT_EQ(hotKey.registerWith(store), 0);
    EXPECT_EQ(grab->grabs.size(), 1);
    store.setChord(MacChord { 49, 0xC0000, QStringLiteral("\u00a0") });
    settle();
    EXPECT_EQ(grab->grabs.size(), 2);
}

TEST_F(NavHotKeyTest, AfterUninstallPressesDoNothing)
{
    hotKey.install([this] { ++presses; });
    hotKey.uninstall();
    EXPECT_FALSE(hotKey.isInstalled());
    EXPECT_FALSE(grab->held);
    grab->press();
    EXPECT_EQ(presses, 0);
    store.setChord(std::nullopt);
    settle();
    EXPECT_EQ(grab->grabs.size(), 1);
}

TEST(NavHotKey, WithoutAnX11DisplayTheGrabReportsFailure)
{
    // Offscreen (as on Wayland) there is no X connection: a reported failure, never a crash.
    XcbKeyGrab grab;
    EXPECT_EQ(grab.grab(49, 0xC0000), GlobalKeyGrab::noDisplay);
    grab.release();
}

} // namespace NavHotKeyTests
