#pragma once

#include "Platform/Telemetry/TelemetrySink.h"

#include <QMap>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tev {

enum class CrashLevel { Debug, Info, Warning, Error, Fatal };
QString crashLevelName(CrashLevel level); // "debug", "info", "warning", "error", "fatal"

struct CrashFrame {
    std::optional<QString> package; // image (package) path of the frame
    std::optional<QString> function;
};

struct CrashStackTrace {
    std::vector<CrashFrame> frames; // outermost frame first
};

struct CrashMechanism {
    QString type; // e.g. "AppHang", "mx_hang_diagnostic"
};

struct CrashException {
    QString type;
    QString value;
    std::optional<CrashMechanism> mechanism;
    std::optional<CrashStackTrace> stacktrace;
};

struct CrashThread {
    std::optional<bool> isMain;
    std::optional<CrashStackTrace> stacktrace;
};

struct CrashDebugImage {
    std::optional<QString> codeFile;
    std::optional<QString> debugId;
};

// One crash-reporter event, built by the caller.
struct CrashEvent {
    CrashLevel level = CrashLevel::Error;
    QString message;
    QMap<QString, QString> tags;
    QStringList fingerprint;
    QVariantMap extra;
    std::vector<CrashException> exceptions;
    std::vector<CrashThread> threads;
    std::vector<CrashDebugImage> debugImages;
};

struct Breadcrumb {
    CrashLevel level = CrashLevel::Info;
    QString category; // "network", "encryption", "install", "core-data", ...
    QString message;
    QVariantMap data;
};

struct CrashUser {
    QString id;
    QString email;
    QVariantMap data;
};

struct SamplingContext {
    QString name;      // the transaction's name, e.g. "sync.cycle"
    QString operation;
};

// The reporter's settings; defaults are the reporter's own (everything automatic on).
struct CrashReporterOptions {
    QString dsn;
    QString release;
    QString environment;
    bool sendDefaultPii = true;
    std::function<double(const SamplingContext&)> tracesSampler; // wins over tracesSampleRate
    std::optional<double> tracesSampleRate;
    double profilesSampleRate = 0;
    bool profileManualStart = false;
    bool enableLogs = true;
    bool enableNetworkBreadcrumbs = true;
    bool enableCaptureFailedRequests = true;
    bool enableNetworkTracking = true;
    bool enableCoreDataTracing = true;
    bool enableMetricKit = false;
    bool enableAppHangTracking = true;
    bool enableAutoPerformanceTracing = true;
    bool enableCrashHandler = true;
    // Returns the event to send (possibly changed) or nothing to drop it.
    std::function<std::optional<CrashEvent>(CrashEvent)> beforeSend;
    int maxBreadcrumbs = 100;
};

class CrashReporter;

// A span of work inside a transaction. Finishing records it when its transaction was
// sampled. Finishing twice records once.
class Span {
public:
    Span() = default;
    Span startChild(const QString& operation, const QString& description = {}) const;
    void setData(const QString& key, const QVariant& value);
    void setTag(const QString& key, const QString& value);
    void finish(const QString& status = QStringLiteral("ok"));
    bool isSampled() const;
    QString operation() const;
    QString name() const; // a transaction's name; a child's description

private:
    friend class CrashReporter;
    struct State;
    std::shared_ptr<State> m_state;
};

// The crash and error reporter facade. Records go to the installed sink as JSON objects;
// with no sink installed nothing is recorded. `start` installs a JSON-lines sink in the
// log folder unless this is a unit-test run or a sink is already installed. Thread-safe.
class CrashReporter {
public:
    static CrashReporter& shared();

    CrashReporter();

    // Applies `configure` to default options, then starts. A start without a DSN, or a
    // second start, is ignored (returns false).
    bool start(const std::function<void(CrashReporterOptions&)>& configure);
    bool isStarted() const;
    CrashReporterOptions options() const;
    // Stops recording; breadcrumbs, user and tags are kept for a later start.
    void close();

    // Null removes the sink (nothing is recorded).
    void setSink(std::shared_ptr<TelemetrySink> sink);
    std::shared_ptr<TelemetrySink> sink() const;
    // The random source of trace sampling, in [0, 1); tests pin it.
    void setRandomSource(std::function<double()> random);

    // Sends an event (through beforeSend) with the scope's tags, user and breadcrumbs.
    // Returns false when not started or dropped.
    bool capture(CrashEvent event);
    bool captureMessage(const QString& message, CrashLevel level = CrashLevel::Info);
    void addBreadcrumb(Breadcrumb breadcrumb);
    void setUser(std::optional<CrashUser> user);
    void setTag(const QString& key, const QString& value);
    void removeTag(const QString& key);

    // A transaction: sampled by the options' sampler (or rate; none = 0). Unsampled
    // transactions and their spans record nothing.
    Span startTransaction(const QString& name, const QString& operation);
    // The sample rate the options give a transaction (0 when not started).
    double sampleRate(const SamplingContext& context) const;

    // Drops scope and options (tests).
    void resetForTesting();

private:
    friend class Span;
    void record(QJsonObject record);

    mutable QMutex m_mutex;
    bool m_started = false;
    CrashReporterOptions m_options;
    std::shared_ptr<TelemetrySink> m_sink;
    std::function<double()> m_random;
    std::vector<Breadcrumb> m_breadcrumbs;
    std::optional<CrashUser> m_user;
    QMap<QString, QString> m_tags;
};

} // namespace tev
