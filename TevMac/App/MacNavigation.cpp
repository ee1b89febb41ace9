#include "TevMac/App/MacNavigation.h"

#include "Platform/Desktop/DesktopAppearance.h"
#include "Platform/Desktop/GlobalKeyGrab.h"
#include "Platform/Foundation/AppDefaults.h"
#include "TevMac/App/MacInstallLocation.h"
#include "TevMac/App/MacMainWindow.h"
#include "TevMac/App/MacMenuKeyGuard.h"
#include "TevMac/App/MacNavModel.h"
#include "TevMac/App/MacQuickEntryChord.h"
#include "TevMac/App/MacQuickEntryHotKey.h"
#include "TevMac/App/MacWindowBand.h"
#include "TevMac/Kit/MacWindowColumns.h"
#include "TevMac/Theme/ThemeEnvironment.h"

namespace tev {

namespace {

// Unit tests never ask the desktop for its appearance.
class NavigationNoAppearance final : public DesktopAppearance {
public:
    using DesktopAppearance::DesktopAppearance;
    std::optional<bool> prefersDark() const override { return std::nullopt; }
};

} // namespace

MacNavigation::MacNavigation(Options options, QObject* parent) : QObject(parent)
{
    UserDefaults& defaults = options.defaults ? *options.defaults : appDefaults();
    ThemeEnvironment& theme = options.theme ? *options.theme : ThemeEnvironment::shared();
    DesktopAppearance* appearance = options.appearance;
    if (!appearance && isRunningUnitTests())
        appearance = new NavigationNoAppearance(this);

    m_mainWindow = std::make_unique<MacMainWindow>();
    m_model = std::make_unique<MacNavModel>();
    m_askWatch = std::make_unique<MacMainWindowAskWatch>(*m_mainWindow);
    m_columns = std::make_unique<MacWindowColumns>(QStringLiteral("main"), defaults);
    m_model->setWindowColumns(m_columns.get());
    // The desktop's shortcuts are read once the launch painted its window (TevMacApp).
    m_quickEntryChord = std::make_unique<MacQuickEntryChord>(defaults, systemSymbolicHotKeys, nullptr,
                                                             MacQuickEntryChord::SystemRead::whenAsked);
    m_hotKey = std::make_unique<MacQuickEntryHotKey>(*m_quickEntryChord, std::move(options.grab));
    m_keyGuard = std::make_unique<MacMenuKeyGuard>(*m_mainWindow, m_quickEntryChord.get());
    m_band = std::make_unique<MacBand>(theme, appearance);
    m_installLocation = std::make_unique<MacInstallLocation>(defaults, &MacInstallEnvironment::current);

    MacMainWindow::setShared(m_mainWindow.get());
    MacNavModel::setShared(m_model.get());
    MacNavModel* model = m_model.get();
    m_tabsNav.place = [model] { return MacPlaces::rawValue(model->place()); };
    m_tabsNav.placeJustLeft = [model](MacTabSection section) -> std::optional<QString> {
        const MacRailItem item = section == MacTabSection::calendar ? MacRailItem::calendar
                                 : section == MacTabSection::habits ? MacRailItem::habits
                                                                    : MacRailItem::notes;
        if (const auto left = model->placeJustLeft(item))
            return MacPlaces::rawValue(*left);
        return std::nullopt;
    };
    m_tabsNav.go = [model](const QString& raw) {
        if (const auto place = MacPlaces::fromRawValue(raw))
            model->go(*place);
    };
    m_tabsNav.isPlace = [](const QString& raw) { return MacPlaces::fromRawValue(raw).has_value(); };
    m_tabsNav.watch = [model](QObject* context, std::function<void()> changed) {
        QObject::connect(model, &MacNavModel::changed, context, [changed = std::move(changed)](MacNavModel::Field field) {
            if (field == MacNavModel::Field::place)
                changed();
        });
    };
    macInstallPageTabsNav(&m_tabsNav);
    MacQuickEntryChord::setShared(m_quickEntryChord.get());
    MacQuickEntryHotKey::setShared(m_hotKey.get());
    MacMenuKeyGuard::setShared(m_keyGuard.get());
    MacInstallLocation::setShared(m_installLocation.get());
}

MacNavigation::~MacNavigation()
{
    // Each shared registration is dropped by its owner as it goes.
    if (macInstalledPageTabsNav() == &m_tabsNav)
        macInstallPageTabsNav(nullptr);
    if (MacInstallLocation::sharedIfAny() == m_installLocation.get())
        MacInstallLocation::setShared(nullptr);
}

} // namespace tev
