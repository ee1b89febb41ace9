#pragma once

#include "Platform/Desktop/GlobalKeyGrab.h"
#include "TevMac/Kit/MacPageTabs.h"

#include <QObject>
#include <memory>

namespace tev {

class DesktopAppearance;
class MacBand;
class MacInstallLocation;
class MacMainWindow;
class MacMainWindowAskWatch;
class MacMenuKeyGuard;
class MacNavContext;
class MacNavModel;
class MacQuickEntryChord;
class MacQuickEntryHotKey;
class MacWindowColumns;
class ThemeEnvironment;
class UserDefaults;

// The process-wide services of moving through the main window: the navigation model, the
// main window's holder and ask watch, its columns, the Quick Entry chord store and hot key,
// the menu key guard, the appearance band and the install location. Made once by the app's
// services; while it lives, each type's shared accessor answers with its instance.
class MacNavigation : public QObject {
    Q_OBJECT
public:
    struct Options {
        // None: the app's defaults store.
        UserDefaults* defaults = nullptr;
        // None: the shared theme environment.
        ThemeEnvironment* theme = nullptr;
        // None: the desktop portal (a source with no preference under unit tests).
        DesktopAppearance* appearance = nullptr;
        // None: the X11 grab of the running application.
        std::unique_ptr<GlobalKeyGrab> grab;
    };

    explicit MacNavigation(Options options, QObject* parent = nullptr);
    ~MacNavigation() override;

    MacNavModel& model() const { return *m_model; }
    MacMainWindow& mainWindow() const { return *m_mainWindow; }
    MacMainWindowAskWatch& askWatch() const { return *m_askWatch; }
    MacWindowColumns& columns() const { return *m_columns; }
    MacQuickEntryChord& quickEntryChord() const { return *m_quickEntryChord; }
    MacQuickEntryHotKey& hotKey() const { return *m_hotKey; }
    MacMenuKeyGuard& keyGuard() const { return *m_keyGuard; }
    MacBand& band() const { return *m_band; }
    MacInstallLocation& installLocation() const { return *m_installLocation; }

private:
    std::unique_ptr<MacMainWindow> m_mainWindow;
    std::unique_ptr<MacNavModel> m_model;
    std::unique_ptr<MacMainWindowAskWatch> m_askWatch;
    std::unique_ptr<MacWindowColumns> m_columns;
    std::unique_ptr<MacQuickEntryChord> m_quickEntryChord;
    std::unique_ptr<MacQuickEntryHotKey> m_hotKey;
    std::unique_ptr<MacMenuKeyGuard> m_keyGuard;
    std::unique_ptr<MacBand> m_band;
    std::unique_ptr<MacInstallLocation> m_installLocation;
    // What page heads' tabs read and move: the model above.
    MacPageTabsNav m_tabsNav;
};

} // namespace tev
