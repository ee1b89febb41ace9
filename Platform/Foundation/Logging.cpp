#include "Platform/Foundation/Logging.h"

namespace tev {

Q_LOGGING_CATEGORY(lcApp, "tev.app")
Q_LOGGING_CATEGORY(lcStore, "tev.store")
Q_LOGGING_CATEGORY(lcSync, "tev.sync")
Q_LOGGING_CATEGORY(lcBackend, "tev.backend")
Q_LOGGING_CATEGORY(lcCrypto, "tev.crypto")
Q_LOGGING_CATEGORY(lcAccount, "tev.account")
Q_LOGGING_CATEGORY(lcCalendar, "tev.calendar")
Q_LOGGING_CATEGORY(lcNotes, "tev.notes")
Q_LOGGING_CATEGORY(lcRichText, "tev.richtext")
Q_LOGGING_CATEGORY(lcTelemetry, "tev.telemetry")
Q_LOGGING_CATEGORY(lcWidgets, "tev.widgets")
Q_LOGGING_CATEGORY(lcLock, "tev.lock")
Q_LOGGING_CATEGORY(lcUpdates, "tev.updates")
Q_LOGGING_CATEGORY(lcUI, "tev.ui")
Q_LOGGING_CATEGORY(lcUndo, "tev.undo")
Q_LOGGING_CATEGORY(lcPerf, "tev.perf")

SignpostInterval::SignpostInterval(const QLoggingCategory& category, QString name)
    : m_category(category), m_name(std::move(name))
{
    m_timer.start();
}

double SignpostInterval::elapsedMilliseconds() const
{
    if (m_ended)
        return m_endedAt;
    return static_cast<double>(m_timer.nsecsElapsed()) / 1e6;
}

double SignpostInterval::end()
{
    if (m_ended)
        return m_endedAt;
    m_endedAt = elapsedMilliseconds();
    m_ended = true;
    qCDebug(m_category).noquote() << m_name << "took" << m_endedAt << "ms";
    return m_endedAt;
}

} // namespace tev
