#include "TevMac/App/MacMainWindow.h"

#include "Platform/Foundation/UserDefaults.h"
#include "TevMac/App/MacNavigationShared.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>

namespace tev {

namespace {

MacMainWindow*& sharedMainWindowHolder()
{
    static MacMainWindow* holder = nullptr;
    return holder;
}

} // namespace

MacMainWindow& MacMainWindow::shared() { return macRequireShared(sharedMainWindowHolder(), "MacMainWindow::shared()"); }

MacMainWindow* MacMainWindow::sharedIfAny() { return sharedMainWindowHolder(); }

void MacMainWindow::setShared(MacMainWindow* holder) { sharedMainWindowHolder() = holder; }

MacMainWindow::MacMainWindow(QObject* parent) : QObject(parent)
{
    activateApplication = [this] {
        if (m_window)
            m_window->activateWindow();
    };
}

MacMainWindow::~MacMainWindow()
{
    if (sharedMainWindowHolder() == this)
        sharedMainWindowHolder() = nullptr;
}

void MacMainWindow::setWindow(QWidget* window)
{
    m_window = window;
    if (!window || m_onScreenWaiters.isEmpty())
        return;
    QList<std::function<void()>> waiters;
    waiters.swap(m_onScreenWaiters);
    QTimer::singleShot(0, this, [waiters = std::move(waiters)] {
        for (const auto& work : waiters)
            work();
    });
}

MacMainWindow::WindowState MacMainWindow::windowState() const
{
    if (!m_window)
        return WindowState::none;
    if (m_window->isMinimized())
        return WindowState::miniaturized;
    if (m_window->isVisible())
        return WindowState::visible;
    return WindowState::none;
}

void MacMainWindow::bringForward(QWidget* window)
{
    if (window->isMinimized())
        window->showNormal();
    else if (!window->isVisible())
        window->show();
    window->raise();
    window->activateWindow();
}

void MacMainWindow::show()
{
    if (m_opener) {
        reveal(m_opener);
        return;
    }
    // The window's content never came up in this process: only bring the app forward.
    if (activateApplication)
        activateApplication();
    if (m_window)
        bringForward(m_window);
}

void MacMainWindow::reveal(const Opener& openWindow)
{
    switch (windowState()) {
    case WindowState::none:
        m_wasOpenedByADoor = true;
        if (openWindow)
            openWindow(QStringLiteral("main"));
        break;
    case WindowState::miniaturized:
    case WindowState::visible:
        bringForward(m_window);
        break;
    }
}

void MacMainWindow::whenOnScreen(std::function<void()> work)
{
    if (m_window) {
        QTimer::singleShot(0, this, std::move(work));
        return;
    }
    m_onScreenWaiters.append(std::move(work));
}

MacMainWindowProbe::MacMainWindowProbe(QWidget* window, MacMainWindow& holder, MacMainWindow::Opener opener)
    : QObject(window), m_target(window), m_holder(holder)
{
    holder.setOpener(std::move(opener));
    window->installEventFilter(this);
    if (window->isVisible())
        holder.setWindow(window);
}

bool MacMainWindowProbe::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_target) {
        if (event->type() == QEvent::Show)
            m_holder.setWindow(m_target);
        else if (event->type() == QEvent::Hide && !m_target->isMinimized() && m_holder.window() == m_target)
            m_holder.setWindow(nullptr);
    }
    return QObject::eventFilter(watched, event);
}

void markSheetOverlay(QWidget* overlay, bool isSheet) { overlay->setProperty(macSheetOverlayProperty, isSheet); }

void forgetWindowSelections(UserDefaults& defaults)
{
    for (const char* key : { "macSelectedPlace", "macOpenNoteId", "macSettingsSection" })
        defaults.removeObject(QString::fromLatin1(key));
}

// ---- Ask watch ---------------------------------------------------------------------------

MacMainWindowAskWatch::MacMainWindowAskWatch(MacMainWindow& holder, QObject* parent)
    : QObject(parent), m_holder(holder)
{
    isAppActive = [] { return QGuiApplication::applicationState() == Qt::ApplicationActive; };
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                appDidBecomeActive();
        });
}

void MacMainWindowAskWatch::start()
{
    if (!m_last)
        m_last = readAsks();
}

void MacMainWindowAskWatch::asksMayHaveChanged()
{
    QTimer::singleShot(0, this, &MacMainWindowAskWatch::recheck);
}

bool MacMainWindowAskWatch::windowNeedsForward() const
{
    QWidget* window = m_holder.window();
    return !window || !window->isActiveWindow();
}

void MacMainWindowAskWatch::recheck()
{
    if (!m_last)
        return;
    const MacMainWindowAsks old = *m_last;
    const MacMainWindowAsks now = readAsks();
    m_last = now;
    const bool rose = (now.encryptionKey && !old.encryptionKey) || (now.signInAgain && !old.signInAgain);
    const bool active = isAppActive();
    if (rose && !active)
        m_waitsForReturn = true;
    else if (!now.any())
        m_waitsForReturn = false;
    if (rose && active && !isLocked() && hasCompletedOnboarding() && windowNeedsForward())
        m_holder.show();
}

void MacMainWindowAskWatch::appDidBecomeActive()
{
    if (!m_waitsForReturn || !m_last)
        return;
    const bool locked = isLocked();
    if (!locked)
        m_waitsForReturn = false;
    if (m_last->any() && !locked && hasCompletedOnboarding() && windowNeedsForward())
        m_holder.show();
}

} // namespace tev
