#include "TevMac/Models/MacWeekStartSignal.h"

#include "Platform/Foundation/AppDefaults.h"

#include <QCoreApplication>

namespace tev {

MacWeekStartSignal& MacWeekStartSignal::shared()
{
    static MacWeekStartSignal* instance = [] {
        auto* signal = new MacWeekStartSignal(appDefaults());
        // Changes are announced on the main thread, where views re-read the setting.
        if (QCoreApplication* app = QCoreApplication::instance())
            signal->moveToThread(app->thread());
        return signal;
    }();
    return *instance;
}

MacWeekStartSignal::MacWeekStartSignal(UserDefaults& defaults, QObject* parent)
    : QObject(parent), m_defaults(defaults)
{
    // Queued: a write from any thread reaches readers on this object's thread.
    connect(&defaults, &UserDefaults::valueChanged, this, [this](const QString& key) {
        if (key == QLatin1String(WeekStarts::defaultsKey))
            emit weekStartChanged();
    }, Qt::QueuedConnection);
}

WeekStart MacWeekStartSignal::weekStart() const { return WeekStarts::read(m_defaults); }

} // namespace tev
