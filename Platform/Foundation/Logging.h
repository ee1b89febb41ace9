#pragma once

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QString>

// Log categories, one per subsystem, named "tev.<area>". Enable with QT_LOGGING_RULES,
// e.g. "tev.sync.debug=true". Secrets (tokens, keys, passwords) are never logged.
namespace tev {
Q_DECLARE_LOGGING_CATEGORY(lcApp)       // "tev.app": start-up, lifecycle, windows
Q_DECLARE_LOGGING_CATEGORY(lcStore)     // "tev.store": the local store
Q_DECLARE_LOGGING_CATEGORY(lcSync)      // "tev.sync": commit, pull, push channel
Q_DECLARE_LOGGING_CATEGORY(lcBackend)   // "tev.backend": HTTP client
Q_DECLARE_LOGGING_CATEGORY(lcCrypto)    // "tev.crypto": encryption, key derivation
Q_DECLARE_LOGGING_CATEGORY(lcAccount)   // "tev.account": session, sign-in, keychain
Q_DECLARE_LOGGING_CATEGORY(lcCalendar)  // "tev.calendar": calendar access and events
Q_DECLARE_LOGGING_CATEGORY(lcNotes)     // "tev.notes": notes store and editor
Q_DECLARE_LOGGING_CATEGORY(lcRichText)  // "tev.richtext": document model and formats
Q_DECLARE_LOGGING_CATEGORY(lcTelemetry) // "tev.telemetry": crash reports, analytics
Q_DECLARE_LOGGING_CATEGORY(lcWidgets)   // "tev.widgets": widget bridge
Q_DECLARE_LOGGING_CATEGORY(lcLock)      // "tev.lock": app lock
Q_DECLARE_LOGGING_CATEGORY(lcUpdates)   // "tev.updates": software updates
Q_DECLARE_LOGGING_CATEGORY(lcUI)        // "tev.ui": views and commands
Q_DECLARE_LOGGING_CATEGORY(lcUndo)      // "tev.undo": undo manager
Q_DECLARE_LOGGING_CATEGORY(lcPerf)      // "tev.perf": signpost intervals

// A timed interval (the signposts of the original): starts on construction; end() logs
// "<name> took <ms> ms" to the category at debug level, once, and returns the elapsed
// milliseconds. An interval never ended logs nothing.
class SignpostInterval {
public:
    SignpostInterval(const QLoggingCategory& category, QString name);

    // Milliseconds since the start (fractional); once ended, the length of the interval.
    double elapsedMilliseconds() const;
    // Ends the interval; later calls return the first result and log nothing.
    double end();
    bool isEnded() const { return m_ended; }
    const QString& name() const { return m_name; }

private:
    const QLoggingCategory& m_category;
    QString m_name;
    QElapsedTimer m_timer;
    double m_endedAt = 0;
    bool m_ended = false;
};

} // namespace tev
