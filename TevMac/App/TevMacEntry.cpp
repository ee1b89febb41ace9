#include "TevMac/App/TevMacEntry.h"

#include "Platform/Foundation/BuildConfiguration.h"
#include "Platform/Lifecycle/ClockChangeWatcher.h"
#include "Platform/Lifecycle/SingleInstance.h"
#include "Platform/Lifecycle/SystemEventSource.h"
#include "TevMac/App/MacAppDelegate.h"
#include "TevMac/App/MacInstallMover.h"
#include "TevMac/App/MacInstallSurvey.h"
#include "TevMac/App/MacLaunchGuardRule.h"
#include "TevMac/App/MacMenuKeyGuard.h"
#include "TevMac/App/MacQuickEntryHotKey.h"
#include "TevMac/App/MacQuickEntryWiring.h"
#include "TevMac/App/TevMacApp.h"

#include <QApplication>
#include <QTimer>

namespace tev::TevMacEntry {

int main(int argc, char** argv, const std::function<void(TevMacApp&)>& afterInit)
{
    // A second launch while a copy runs hands its request over before setting up a GUI; a
    // copy started from a read-only place goes the whole way (it offers to move itself first).
    if (!MacInstallSurvey::runsFromInstallerPlace(MacInstallEnvironment::current())) {
        QStringList arguments;
        for (int i = 0; i < argc; ++i)
            arguments.push_back(QString::fromLocal8Bit(argv[i]));
        MacLaunchGuardRule::handOverEarly(MacAppDelegate::instanceMessage(arguments));
    }

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tev"));
    QApplication::setDesktopFileName(bundleIdentifier());
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/tev/app/tev.svg")));
    // Closing the last window leaves the program running; quitting is asked for.
    QApplication::setQuitOnLastWindowClosed(MacAppDelegate::applicationShouldTerminateAfterLastWindowClosed());

    // A copy started from a read-only place (a mounted image) offers to move itself first;
    // then the guard: a running copy takes this launch's request and we end.
    MacInstallMover::relocateAtLaunch();
    const QString request = MacAppDelegate::instanceMessage(QApplication::arguments());
    std::unique_ptr<SingleInstanceServer> instance = MacLaunchGuardRule::enforceSingleInstance(request);

    TevMacApp app({});
    app.installMenuKeyGuard = [] { MacMenuKeyGuard::install(); };
    app.installQuickEntryHotKey = [](std::function<void()> onPress) { installQuickEntryHotKey(std::move(onPress)); };
    // Quick Entry is made when first asked for: the launch's first paint does not wait for it.
    std::unique_ptr<MacQuickEntryController> quickEntry;
    app.showQuickEntry = [&app, &quickEntry] {
        if (!quickEntry)
            quickEntry = std::make_unique<MacQuickEntryController>(macQuickEntryDependencies(app));
        quickEntry->show();
    };
    app.init();
    if (afterInit)
        afterInit(app);
    if (instance)
        QObject::connect(instance.get(), &SingleInstanceServer::messageReceived, &app,
                         [&app](const QString& message) { app.delegate().handleInstanceMessage(message); });
    app.loadLaunchContent();
    app.showMainWindow();
    QTimer::singleShot(0, &app, [&app, request] {
        app.finishLaunching();
        if (request != QStringLiteral("reopen"))
            app.delegate().handleInstanceMessage(request);
    });
    return QApplication::exec();
}

} // namespace tev::TevMacEntry
