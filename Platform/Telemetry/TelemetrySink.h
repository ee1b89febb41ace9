#pragma once

#include <QJsonObject>
#include <QMutex>
#include <QString>
#include <QVariantMap>
#include <memory>
#include <vector>

namespace tev {

// Where telemetry records go: one JSON object per record. Every record carries "kind"
// ("event", "breadcrumb", "transaction", "span", "user", "analytics", ...) and "time"
// (ISO 8601, UTC). Records reach a sink already scrubbed of secrets.
class TelemetrySink {
public:
    virtual ~TelemetrySink() = default;
    virtual void write(const QJsonObject& record) = 0;
};

// Appends one compact JSON line per record to a file (created with mode 0600). When the
// file has grown past `maxBytes` it becomes "<file>.1" (replacing an older one) and a new
// file is started, so logs never grow without bound.
class JsonLinesSink final : public TelemetrySink {
public:
    explicit JsonLinesSink(QString filePath, qint64 maxBytes = 4 * 1024 * 1024);
    void write(const QJsonObject& record) override;
    QString filePath() const { return m_filePath; }

private:
    QMutex m_mutex;
    QString m_filePath;
    qint64 m_maxBytes;
};

// Keeps records in memory for tests.
class RecordingSink final : public TelemetrySink {
public:
    void write(const QJsonObject& record) override;
    std::vector<QJsonObject> records() const;
    // The records of one kind, in order.
    std::vector<QJsonObject> records(const QString& kind) const;
    void clear();

private:
    mutable QMutex m_mutex;
    std::vector<QJsonObject> m_records;
};

// Secret scrubbing: values under secret-named keys (password, passphrase, secret, token,
// authorization, cookie, api key, private key, credential, DSN, recovery key, mnemonic,
// MEK, ...; compared without case, "_", "-" and ".") become "[Filtered]", in nested maps
// and lists too.
inline constexpr char scrubbedValue[] = "[Filtered]";
bool isSecretKey(const QString& key);
QVariantMap scrubSecrets(const QVariantMap& values);
QJsonObject scrubSecrets(const QJsonObject& values);

} // namespace tev
