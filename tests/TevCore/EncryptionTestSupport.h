#pragma once

#include "Platform/Foundation/NotificationCenter.h"
#include "TevCore/EncryptionError.h"
#include "TevCore/EncryptionTelemetry.h"

#include <QObject>
#include <QStringList>
#include <memory>

namespace tev::encryptiontest {

// Records what the encryption manager reports, and the MEK-change notifications, in one
// ordered list such as "warning:MEK store in Keychain failed{status=-25308}".
class EncryptionEventLog {
public:
    EncryptionEventLog()
    {
        NotificationCenter::defaultCenter().addObserver(QString::fromLatin1(TevCoreMEKDidChange), &m_context,
                                                        [this](const Notification&) { events->append(QStringLiteral("notification")); });
    }

    class Sink : public EncryptionTelemetry {
    public:
        explicit Sink(std::shared_ptr<QStringList> events) : m_events(std::move(events)) {}
        void log(const QString& message, EncryptionTelemetryLevel level, const Metadata& metadata) override
        {
            QStringList pairs;
            for (auto it = metadata.begin(); it != metadata.end(); ++it)
                pairs.append(it.key() + QLatin1Char('=') + it.value());
            m_events->append((level == EncryptionTelemetryLevel::info ? QStringLiteral("info:") : QStringLiteral("warning:"))
                             + message + (pairs.isEmpty() ? QString() : QLatin1Char('{') + pairs.join(QLatin1Char(',')) + QLatin1Char('}')));
        }
        void recordError(const Error& error, const QString& event) override
        {
            m_events->append(QStringLiteral("error:") + event + QLatin1Char('/') + error.code);
        }

    private:
        std::shared_ptr<QStringList> m_events;
    };

    std::shared_ptr<EncryptionTelemetry> sink() { return std::make_shared<Sink>(events); }
    qsizetype count(const QString& event) const { return events->count(event); }

    std::shared_ptr<QStringList> events = std::make_shared<QStringList>();

private:
    QObject m_context;
};

} // namespace tev::encryptiontest
