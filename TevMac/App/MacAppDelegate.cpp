#include "TevMac/App/MacAppDelegate.h"

#include "Platform/Foundation/BuildConfiguration.h"
#include "Platform/Lifecycle/HandOverLine.h"
#include "Platform/Lifecycle/TerminationRequests.h"

#include <QApplication>
#include <QMenu>
#include <QUrl>
#include <QWidget>

namespace tev {

namespace {

bool isDesktopAction(const QString& name)
{
    for (const char* action : HandOverLine::desktopActions)
        if (name == QLatin1String(action))
            return true;
    return false;
}

} // namespace

void MacAppDelegate::applicationDidFinishLaunching()
{
    if (m_quitHandlerInstalled)
        return;
    m_quitHandlerInstalled = true;
    auto* requests = new TerminationRequests(this);
    connect(requests, &TerminationRequests::requested, this, [this] {
        if (m_hooks.handleQuitRequest)
            m_hooks.handleQuitRequest();
        else
            QCoreApplication::quit();
    });
}

bool MacAppDelegate::anyWindowVisible() const
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->isWindow())
            return true;
    return false;
}

bool MacAppDelegate::applicationShouldHandleReopen(bool hasVisibleWindows)
{
    if (hasVisibleWindows && !call(m_hooks.mainWindowShowing))
        run(m_hooks.showMainWindow);
    return true;
}

std::unique_ptr<QMenu> MacAppDelegate::dockMenu()
{
    const bool storeAvailable = !call(m_hooks.storeUnavailable);
    const bool live = call(m_hooks.shellCommandsAreLive);
    auto menu = std::make_unique<QMenu>();
    const auto add = [&](const QString& title, void (MacAppDelegate::*action)(), bool enabled) {
        QAction* item = menu->addAction(title);
        item->setEnabled(enabled);
        connect(item, &QAction::triggered, this, action);
    };
    add(tr("New To-Do", "Menu item (title case): make a new to-do. Replaces 'New To-do' in every menu."),
        &MacAppDelegate::newTodo, live && storeAvailable);
    add(tr("New Note"), &MacAppDelegate::newNote, live && storeAvailable);
    add(tr("New Journal Entry"), &MacAppDelegate::newJournalEntry, live && storeAvailable);
    menu->addSeparator();
    add(tr("Quick Entry…"), &MacAppDelegate::quickEntry, storeAvailable);
    return menu;
}

void MacAppDelegate::openFromDock(const std::function<void()>& request)
{
    run(m_hooks.activate);
    run(m_hooks.showMainWindow);
    if (!call(m_hooks.shellCommandsAreLive) || call(m_hooks.mainWindowHoldsSheet)) {
        run(m_hooks.beep);
        return;
    }
    run(request);
}

void MacAppDelegate::newTodo()
{
    openFromDock(m_hooks.requestNewTodo);
}

void MacAppDelegate::newNote()
{
    openFromDock(m_hooks.requestNewNote);
}

void MacAppDelegate::newJournalEntry()
{
    openFromDock(m_hooks.requestJournalEntry);
}

void MacAppDelegate::quickEntry()
{
    run(m_hooks.activate);
    run(m_hooks.showQuickEntry);
}

bool MacAppDelegate::handleInstanceMessage(const QString& message)
{
    if (message == QStringLiteral("reopen")) {
        run(m_hooks.activate);
        if (anyWindowVisible())
            applicationShouldHandleReopen(true);
        else
            run(m_hooks.showMainWindow); // what the desktop's own reopen would do
        return true;
    }
    if (message.startsWith(QStringLiteral("action "))) {
        const QString action = message.mid(7);
        if (action == QStringLiteral("newTodo"))
            newTodo();
        else if (action == QStringLiteral("newNote"))
            newNote();
        else if (action == QStringLiteral("newJournalEntry"))
            newJournalEntry();
        else if (action == QStringLiteral("quickEntry"))
            quickEntry();
        else
            return false;
        return true;
    }
    if (message.startsWith(QStringLiteral("open "))) {
        const QUrl url(message.mid(5), QUrl::StrictMode);
        // Only the program's own links: anything else handed over is not opened.
        if (!url.isValid() || url.scheme().compare(customURLScheme(), Qt::CaseInsensitive) != 0)
            return false;
        run(m_hooks.activate);
        run(m_hooks.showMainWindow);
        if (m_hooks.openURL)
            m_hooks.openURL(message.mid(5)); // as written: a parsed URL lower-cases its host
        return true;
    }
    return false;
}

QString MacAppDelegate::instanceMessage(const QStringList& arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QStringLiteral("--action") && i + 1 < arguments.size()
            && isDesktopAction(arguments[i + 1]))
            return QStringLiteral("action ") + arguments[i + 1];
        const QUrl url(argument, QUrl::StrictMode);
        if (url.isValid() && url.scheme().compare(customURLScheme(), Qt::CaseInsensitive) == 0)
            return QStringLiteral("open ") + argument;
    }
    return QStringLiteral("reopen");
}

} // namespace tev
