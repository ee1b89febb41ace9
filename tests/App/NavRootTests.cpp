// The navigation services as the app builds them: the shared accessors answer with the root's
// instances while it lives, and the start-up hooks act on them.

#include "Platform/Foundation/UserDefaults.h"
#include "TevMac/App/MacMainWindow.h"
#include "TevMac/App/MacMenuKeyGuard.h"
#include "TevMac/App/MacNavModel.h"
#include "TevMac/App/MacNavigation.h"
#include "TevMac/App/MacQuickEntryChord.h"
#include "TevMac/App/MacQuickEntryHotKey.h"
#include "TevMac/Theme/ThemeEnvironment.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace NavRootTests {
using namespace tev;

TEST(NavRoot, SharedAccessorsAndStartUpHooks)
{
    QTemporaryDir dir;
    auto defaults = UserDefaults::atPath(dir.filePath(QStringLiteral("d.json")));
    ThemeEnvironment theme;
    {
        MacNavigation::Options options;
        options.defaults = defaults.get();
        options.theme = &theme;
        MacNavigation navigation(std::move(options));
        EXPECT_EQ(&MacNavModel::shared(), &navigation.model());
        EXPECT_EQ(&MacMainWindow::shared(), &navigation.mainWindow());
        EXPECT_EQ(&MacQuickEntryChord::shared(), &navigation.quickEntryChord());

        MacMenuKeyGuard::install();
        EXPECT_TRUE(navigation.keyGuard().isInstalled());
        // Offscreen there is no X11 display: the hot key reports the failure to the store.
        EXPECT_NE(installQuickEntryHotKey([] {}), 0);
        EXPECT_TRUE(navigation.quickEntryChord().registrationFailed());
        EXPECT_TRUE(navigation.hotKey().isInstalled());

        // The model's sheet test reads the root's main window.
        QWidget window;
        QWidget* overlay = new QWidget(&window);
        markSheetOverlay(overlay);
        navigation.mainWindow().setWindow(&window);
        EXPECT_FALSE(navigation.model().windowIsOpen());
    }
    EXPECT_EQ(MacMainWindow::sharedIfAny(), nullptr);
    EXPECT_EQ(MacQuickEntryChord::sharedIfAny(), nullptr);
    EXPECT_EQ(MacMenuKeyGuard::sharedIfAny(), nullptr);
    EXPECT_EQ(installQuickEntryHotKey([] {}), -1);
}

} // namespace NavRootTests
