#include "Platform/Telemetry/CrashReporter.h"

#include "Platform/Foundation/AppDefaults.h"
#include "Platform/Foundation/AppPaths.h"

#include <QDateTime>
#include <QDir>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QUuid>
#include <algorithm>

namespace tev {

namespace {

QString timestamp()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

QJsonObject jsonMap(const QVariantMap& map)
{
    return QJsonObject::fromVariantMap(scrubSecrets(map));
}

QJsonObject jsonTags(const QMap<QString, QString>& tags)
{
    QJsonObject object;
    for (auto it = tags.begin(); it != tags.end(); ++it)
        object.insert(it.key(), isSecretKey(it.key()) ? QString::fromLatin1(scrubbedValue) : it.value());
    return object;
}

QJsonObject breadcrumbJson(const Breadcrumb& b)
{
    return QJsonObject{{QStringLiteral("level"), crashLevelName(b.level)},
                       {QStringLiteral("category"), b.category},
                       {QStringLiteral("message"), b.message},
                       {QStringLiteral("data"), jsonMap(b.data)}};
}

QJsonValue stackJson(const std::optional<CrashStackTrace>& stack)
{
    if (!stack)
        return QJsonValue::Null;
    QJsonArray frames;
    for (const auto& f : stack->frames)
        frames.append(QJsonObject{{QStringLiteral("package"), f.package ? QJsonValue(*f.package) : QJsonValue::Null},
                                  {QStringLiteral("function"), f.function ? QJsonValue(*f.function) : QJsonValue::Null}});
    return frames;
}

} // namespace

QString crashLevelName(CrashLevel level)
{
    switch (level) {
    case CrashLevel::Debug:
        return QStringLiteral("debug");
    case CrashLevel::Info:
        return QStringLiteral("info");
    case CrashLevel::Warning:
        return QStringLiteral("warning");
    case CrashLevel::Error:
        return QStringLiteral("error");
    case CrashLevel::Fatal:
        return QStringLiteral("fatal");
    }
    return QStringLiteral("error");
}

// ---- Spans ----------------------------------------------------------------------

struct Span::State {
    CrashReporter* reporter = nullptr;
    bool sampled = false;
    bool finished = false;
    QString traceId;
    QString spanId;
    QString parentSpanId;
    QString transactionName; // empty for a child span
    QString operation;
    QString description;
    QDateTime start;
    QVariantMap data;
    QMap<QString, QString> tags;
    QMutex mutex;
};

Span Span::startChild(const QString& operation, const QString& description) const
{
    Span child;
    if (!m_state)
        return child;
    child.m_state = std::make_shared<State>();
    child.m_state->reporter = m_state->reporter;
    child.m_state->sampled = m_state->sampled;
    child.m_state->traceId = m_state->traceId;
    child.m_state->spanId = QUuid::createUuid().toString(QUuid::Id128).left(16);
    child.m_state->parentSpanId = m_state->spanId;
    child.m_state->operation = operation;
    child.m_state->description = description;
    child.m_state->start = QDateTime::currentDateTimeUtc();
    return child;
}

void Span::setData(const QString& key, const QVariant& value)
{
    if (!m_state)
        return;
    QMutexLocker locker(&m_state->mutex);
    m_state->data.insert(key, value);
}

void Span::setTag(const QString& key, const QString& value)
{
    if (!m_state)
        return;
    QMutexLocker locker(&m_state->mutex);
    m_state->tags.insert(key, value);
}

void Span::finish(const QString& status)
{
    if (!m_state)
        return;
    QJsonObject record;
    {
        QMutexLocker locker(&m_state->mutex);
        if (m_state->finished)
            return;
        m_state->finished = true;
        if (!m_state->sampled || !m_state->reporter)
            return;
        const auto end = QDateTime::currentDateTimeUtc();
        const bool isTransaction = !m_state->transactionName.isEmpty();
        record = QJsonObject{{QStringLiteral("kind"), isTransaction ? QStringLiteral("transaction") : QStringLiteral("span")},
                             {QStringLiteral("traceId"), m_state->traceId},
                             {QStringLiteral("spanId"), m_state->spanId},
                             {QStringLiteral("operation"), m_state->operation},
                             {QStringLiteral("status"), status},
                             {QStringLiteral("start"), m_state->start.toString(Qt::ISODateWithMs)},
                             {QStringLiteral("durationMs"), double(m_state->start.msecsTo(end))},
                             {QStringLiteral("data"), jsonMap(m_state->data)},
                             {QStringLiteral("tags"), jsonTags(m_state->tags)}};
        if (isTransaction)
            record.insert(u"name", m_state->transactionName);
        else {
            record.insert(u"parentSpanId", m_state->parentSpanId);
            record.insert(u"description", m_state->description);
        }
    }
    m_state->reporter->record(record);
}

bool Span::isSampled() const
{
    return m_state && m_state->sampled;
}

QString Span::operation() const
{
    return m_state ? m_state->operation : QString();
}

QString Span::name() const
{
    if (!m_state)
        return {};
    return m_state->transactionName.isEmpty() ? m_state->description : m_state->transactionName;
}

// ---- Reporter -------------------------------------------------------------------

CrashReporter& CrashReporter::shared()
{
    static auto* reporter = new CrashReporter; // spans may finish during exit
    return *reporter;
}

CrashReporter::CrashReporter()
    : m_random([] { return QRandomGenerator::global()->generateDouble(); })
{
}

bool CrashReporter::start(const std::function<void(CrashReporterOptions&)>& configure)
{
    CrashReporterOptions options;
    if (configure)
        configure(options);
    if (options.dsn.isEmpty())
        return false;
    QMutexLocker locker(&m_mutex);
    if (m_started)
        return false;
    m_options = std::move(options);
    m_started = true;
    if (!m_sink && !isRunningUnitTests())
        m_sink = std::make_shared<JsonLinesSink>(QDir(AppPaths::logFolder()).filePath(QStringLiteral("crash-reporter.jsonl")));
    return true;
}

bool CrashReporter::isStarted() const
{
    QMutexLocker locker(&m_mutex);
    return m_started;
}

CrashReporterOptions CrashReporter::options() const
{
    QMutexLocker locker(&m_mutex);
    return m_options;
}

void CrashReporter::close()
{
    QMutexLocker locker(&m_mutex);
    m_started = false;
}

void CrashReporter::setSink(std::shared_ptr<TelemetrySink> sink)
{
    QMutexLocker locker(&m_mutex);
    m_sink = std::move(sink);
}

std::shared_ptr<TelemetrySink> CrashReporter::sink() const
{
    QMutexLocker locker(&m_mutex);
    return m_sink;
}

void CrashReporter::setRandomSource(std::function<double()> random)
{
    QMutexLocker locker(&m_mutex);
    m_random = std::move(random);
}

void CrashReporter::record(QJsonObject record)
{
    std::shared_ptr<TelemetrySink> sink;
    QString release;
    QString environment;
    {
        QMutexLocker locker(&m_mutex);
        if (!m_started || !m_sink)
            return;
        sink = m_sink;
        release = m_options.release;
        environment = m_options.environment;
    }
    record.insert(u"time", timestamp());
    record.insert(u"release", release);
    record.insert(u"environment", environment);
    sink->write(record);
}

bool CrashReporter::capture(CrashEvent event)
{
    std::function<std::optional<CrashEvent>(CrashEvent)> beforeSend;
    std::vector<Breadcrumb> breadcrumbs;
    std::optional<CrashUser> user;
    {
        QMutexLocker locker(&m_mutex);
        if (!m_started)
            return false;
        beforeSend = m_options.beforeSend;
        breadcrumbs = m_breadcrumbs;
        user = m_user;
        for (auto it = m_tags.begin(); it != m_tags.end(); ++it)
            if (!event.tags.contains(it.key()))
                event.tags.insert(it.key(), it.value());
    }
    if (beforeSend) {
        auto kept = beforeSend(std::move(event));
        if (!kept)
            return false;
        event = std::move(*kept);
    }
    QJsonArray exceptions;
    for (const auto& e : event.exceptions)
        exceptions.append(QJsonObject{{QStringLiteral("type"), e.type},
                                      {QStringLiteral("value"), e.value},
                                      {QStringLiteral("mechanism"), e.mechanism ? QJsonValue(e.mechanism->type) : QJsonValue::Null},
                                      {QStringLiteral("stacktrace"), stackJson(e.stacktrace)}});
    QJsonArray crumbs;
    for (const auto& b : breadcrumbs)
        crumbs.append(breadcrumbJson(b));
    QJsonObject record{{QStringLiteral("kind"), QStringLiteral("event")},
                       {QStringLiteral("eventId"), QUuid::createUuid().toString(QUuid::Id128)},
                       {QStringLiteral("level"), crashLevelName(event.level)},
                       {QStringLiteral("message"), event.message},
                       {QStringLiteral("tags"), jsonTags(event.tags)},
                       {QStringLiteral("fingerprint"), QJsonArray::fromStringList(event.fingerprint)},
                       {QStringLiteral("extra"), jsonMap(event.extra)},
                       {QStringLiteral("exceptions"), exceptions},
                       {QStringLiteral("breadcrumbs"), crumbs}};
    if (user)
        record.insert(u"user", QJsonObject{{QStringLiteral("id"), user->id}, {QStringLiteral("email"), user->email}, {QStringLiteral("data"), jsonMap(user->data)}});
    this->record(record);
    return true;
}

bool CrashReporter::captureMessage(const QString& message, CrashLevel level)
{
    CrashEvent event;
    event.level = level;
    event.message = message;
    return capture(std::move(event));
}

void CrashReporter::addBreadcrumb(Breadcrumb breadcrumb)
{
    {
        QMutexLocker locker(&m_mutex);
        if (!m_started)
            return;
        breadcrumb.data = scrubSecrets(breadcrumb.data);
        m_breadcrumbs.push_back(breadcrumb);
        const auto limit = size_t(std::max(0, m_options.maxBreadcrumbs));
        if (m_breadcrumbs.size() > limit)
            m_breadcrumbs.erase(m_breadcrumbs.begin(), m_breadcrumbs.begin() + (m_breadcrumbs.size() - limit));
    }
    QJsonObject record = breadcrumbJson(breadcrumb);
    record.insert(u"kind", QStringLiteral("breadcrumb"));
    this->record(record);
}

void CrashReporter::setUser(std::optional<CrashUser> user)
{
    QMutexLocker locker(&m_mutex);
    m_user = std::move(user);
}

void CrashReporter::setTag(const QString& key, const QString& value)
{
    QMutexLocker locker(&m_mutex);
    m_tags.insert(key, value);
}

void CrashReporter::removeTag(const QString& key)
{
    QMutexLocker locker(&m_mutex);
    m_tags.remove(key);
}

double CrashReporter::sampleRate(const SamplingContext& context) const
{
    std::function<double(const SamplingContext&)> sampler;
    double rate = 0;
    {
        QMutexLocker locker(&m_mutex);
        if (!m_started)
            return 0;
        sampler = m_options.tracesSampler;
        rate = m_options.tracesSampleRate.value_or(0);
    }
    if (sampler)
        rate = sampler(context);
    return std::clamp(rate, 0.0, 1.0);
}

Span CrashReporter::startTransaction(const QString& name, const QString& operation)
{
    const double rate = sampleRate(SamplingContext{name, operation});
    std::function<double()> random;
    {
        QMutexLocker locker(&m_mutex);
        random = m_random;
    }
    Span span;
    span.m_state = std::make_shared<Span::State>();
    span.m_state->reporter = this;
    span.m_state->sampled = rate > 0 && random && random() < rate;
    span.m_state->traceId = QUuid::createUuid().toString(QUuid::Id128);
    span.m_state->spanId = QUuid::createUuid().toString(QUuid::Id128).left(16);
    span.m_state->transactionName = name;
    span.m_state->operation = operation;
    span.m_state->start = QDateTime::currentDateTimeUtc();
    return span;
}

void CrashReporter::resetForTesting()
{
    QMutexLocker locker(&m_mutex);
    m_started = false;
    m_options = CrashReporterOptions();
    m_sink.reset();
    m_random = [] { return QRandomGenerator::global()->generateDouble(); };
    m_breadcrumbs.clear();
    m_user.reset();
    m_tags.clear();
}

} // namespace tev
