#include "Platform/Telemetry/TelemetrySink.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

namespace tev {

namespace {

QString normalizedKey(const QString& key)
{
    QString n;
    n.reserve(key.size());
    for (const QChar c : key)
        if (c != u'_' && c != u'-' && c != u'.' && c != u' ')
            n.append(c.toLower());
    return n;
}

QVariant scrubValue(const QVariant& value);

QVariantList scrubList(const QVariantList& list)
{
    QVariantList scrubbed;
    scrubbed.reserve(list.size());
    for (const auto& element : list)
        scrubbed.append(scrubValue(element));
    return scrubbed;
}

QVariant scrubValue(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QVariantMap:
        return scrubSecrets(value.toMap());
    case QMetaType::QVariantHash:
        return scrubSecrets(value.toMap());
    case QMetaType::QVariantList:
        return scrubList(value.toList());
    default:
        return value;
    }
}

QJsonValue scrubJson(const QJsonValue& value)
{
    if (value.isObject())
        return scrubSecrets(value.toObject());
    if (value.isArray()) {
        QJsonArray scrubbed;
        for (const auto& element : value.toArray())
            scrubbed.append(scrubJson(element));
        return scrubbed;
    }
    return value;
}

} // namespace

bool isSecretKey(const QString& key)
{
    static const char* const fragments[] = {
        "password", "passwd",    "passphrase", "secret",      "token",       "authorization", "cookie",   "apikey",
        "privatekey", "credential", "dsn",     "recoverykey", "recoverycode", "mnemonic",     "sessionkey", "masterkey",
        "signingkey", "bearer",
    };
    const QString n = normalizedKey(key);
    for (const char* fragment : fragments)
        if (n.contains(QLatin1String(fragment)))
            return true;
    // The master encryption key travels as "mek" ("wrappedMek", "mek_b64"), not inside other words.
    return n == u"mek" || n.endsWith(u"mek") || n.startsWith(u"mekb64") || n == u"prf" || n.endsWith(u"prfoutput");
}

QVariantMap scrubSecrets(const QVariantMap& values)
{
    QVariantMap scrubbed;
    for (auto it = values.begin(); it != values.end(); ++it)
        scrubbed.insert(it.key(), isSecretKey(it.key()) ? QVariant(QString::fromLatin1(scrubbedValue)) : scrubValue(it.value()));
    return scrubbed;
}

QJsonObject scrubSecrets(const QJsonObject& values)
{
    QJsonObject scrubbed;
    for (auto it = values.begin(); it != values.end(); ++it)
        scrubbed.insert(it.key(), isSecretKey(it.key()) ? QJsonValue(QString::fromLatin1(scrubbedValue)) : scrubJson(it.value()));
    return scrubbed;
}

JsonLinesSink::JsonLinesSink(QString filePath, qint64 maxBytes)
    : m_filePath(std::move(filePath))
    , m_maxBytes(maxBytes)
{
}

void JsonLinesSink::write(const QJsonObject& record)
{
    QMutexLocker locker(&m_mutex);
    QDir().mkpath(QFileInfo(m_filePath).absolutePath());
    if (QFileInfo(m_filePath).size() > m_maxBytes) {
        const QString previous = m_filePath + QStringLiteral(".1");
        QFile::remove(previous);
        QFile::rename(m_filePath, previous);
    }
    QFile file(m_filePath);
    const bool existed = file.exists();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    if (!existed)
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    file.write(QJsonDocument(record).toJson(QJsonDocument::Compact) + '\n');
}

void RecordingSink::write(const QJsonObject& record)
{
    QMutexLocker locker(&m_mutex);
    m_records.push_back(record);
}

std::vector<QJsonObject> RecordingSink::records() const
{
    QMutexLocker locker(&m_mutex);
    return m_records;
}

std::vector<QJsonObject> RecordingSink::records(const QString& kind) const
{
    QMutexLocker locker(&m_mutex);
    std::vector<QJsonObject> matching;
    for (const auto& r : m_records)
        if (r.value(u"kind").toString() == kind)
            matching.push_back(r);
    return matching;
}

void RecordingSink::clear()
{
    QMutexLocker locker(&m_mutex);
    m_records.clear();
}

} // namespace tev
