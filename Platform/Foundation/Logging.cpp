#include "Platform/Foundation/Logging.h"

namespace tev {

// Debug lines are off unless QT_LOGGING_RULES turns them on: a first sync would otherwise
// write two lines per request to the terminal.
Q_LOGGING_CATEGORY(lcApp, "tev.app", QtInfoMsg)
Q_LOGGING_CATEGORY(lcStore, "tev.store", QtInfoMsg)
Q_LOGGING_CATEGORY(lcSync, "tev.sync", QtInfoMsg)
Q_LOGGING_CATEGORY(lcBackend, "tev.backend", QtInfoMsg)
Q_LOGGING_CATEGORY(lcCrypto, "tev.crypto", QtInfoMsg)
Q_LOGGING_CATEGORY(lcAccount, "tev.account", QtInfoMsg)
Q_LOGGING_CATEGORY(lcCalendar, "tev.calendar", QtInfoMsg)
Q_LOGGING_CATEGORY(lcNotes, "tev.notes", QtInfoMsg)
Q_LOGGING_CATEGORY(lcRichText, "tev.richtext", QtInfoMsg)
Q_LOGGING_CATEGORY(lcTelemetry, "tev.telemetry", QtInfoMsg)
Q_LOGGING_CATEGORY(lcWidgets, "tev.widgets", QtInfoMsg)
Q_LOGGING_CATEGORY(lcLock, "tev.lock", QtInfoMsg)
Q_LOGGING_CATEGORY(lcUpdates, "tev.updates", QtInfoMsg)
Q_LOGGING_CATEGORY(lcUI, "tev.ui", QtInfoMsg)
Q_LOGGING_CATEGORY(lcUndo, "tev.undo", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPerf, "tev.perf", QtInfoMsg)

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
