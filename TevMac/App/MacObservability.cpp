#include "TevMac/App/MacObservability.h"

#include "Platform/Foundation/AppDefaults.h"
#include "Platform/Foundation/BuildConfiguration.h"
#include "Platform/Foundation/Uuid.h"
#include "Platform/Telemetry/Analytics.h"
#include "TevCore/EncryptionManager.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstring>
#include <elf.h>
#include <link.h>

namespace tev {

namespace {

const QString observabilityEnvironment = QStringLiteral("production");
// The analytics service; the client keeps its records local unless a delivery is configured.
const QString observabilityAnalyticsHost = QStringLiteral("https://analytics.tev.invalid");

MacEarlyCrashEvents& observabilityEarlyEvents()
{
    static MacEarlyCrashEvents events([](CrashEvent event) { CrashReporter::shared().capture(std::move(event)); },
                                      false);
    return events;
}

// The encryption core's breadcrumbs and errors, as crash-reporter breadcrumbs and messages.
class ObservabilityEncryptionTelemetry final : public EncryptionTelemetry {
public:
    void log(const QString& message, EncryptionTelemetryLevel level, const Metadata& metadata) override
    {
        Breadcrumb crumb;
        crumb.level = level == EncryptionTelemetryLevel::warning ? CrashLevel::Warning : CrashLevel::Info;
        crumb.category = QStringLiteral("encryption");
        crumb.message = message;
        for (auto it = metadata.begin(); it != metadata.end(); ++it)
            crumb.data.insert(it.key(), it.value());
        CrashReporter::shared().addBreadcrumb(std::move(crumb));
    }
    void recordError(const Error& error, const QString& event) override
    {
        CrashEvent report;
        report.level = CrashLevel::Warning;
        report.message = error.message;
        report.tags.insert(QStringLiteral("code"), error.code);
        report.tags.insert(QStringLiteral("encryption_event"), event);
        CrashReporter::shared().capture(std::move(report));
    }
};

std::optional<const CrashException*> observabilityFirstMechanism(const CrashEvent& event)
{
    if (event.exceptions.empty() || !event.exceptions.front().mechanism)
        return std::nullopt;
    return &event.exceptions.front();
}

QString observabilityLastComponent(const QString& path)
{
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return parts.isEmpty() ? path : parts.last();
}

int observabilityBuildIdOf(dl_phdr_info* info, size_t, void* data)
{
    // The first object is the executable itself.
    auto* out = static_cast<std::optional<QString>*>(data);
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        if (header.p_type != PT_NOTE)
            continue;
        const char* cursor = reinterpret_cast<const char*>(info->dlpi_addr + header.p_vaddr);
        const char* end = cursor + header.p_memsz;
        while (cursor + sizeof(ElfW(Nhdr)) <= end) {
            const auto* note = reinterpret_cast<const ElfW(Nhdr)*>(cursor);
            const char* name = cursor + sizeof(ElfW(Nhdr));
            const char* desc = name + ((note->n_namesz + 3) & ~3u);
            if (note->n_type == NT_GNU_BUILD_ID && note->n_namesz == 4 && std::memcmp(name, "GNU", 4) == 0
                && note->n_descsz >= 16 && desc + note->n_descsz <= end) {
                Uuid::Bytes bytes {};
                std::memcpy(bytes.data(), desc, 16);
                *out = Uuid(bytes).uuidString();
                return 1;
            }
            cursor = desc + ((note->n_descsz + 3) & ~3u);
        }
    }
    return 1;
}

} // namespace

QString crashReporterReleaseName(const QVariantMap& info)
{
    const auto text = [&](const char* key, const QString& fallback) {
        const QVariant value = info.value(QString::fromLatin1(key));
        return value.typeId() == QMetaType::QString ? value.toString() : fallback;
    };
    return text(BuildConfiguration::bundleIdentifierKey, QString::fromLatin1(BuildConfiguration::defaultBundleIdentifier))
        + QLatin1Char('@') + text(BuildConfiguration::shortVersionKey, QStringLiteral("0.0.0")) + QLatin1Char('+')
        + text(BuildConfiguration::bundleVersionKey, QStringLiteral("0"));
}

double crashReporterTracesSampleRate(const SamplingContext& context)
{
    return context.name == QStringLiteral("sync.cycle") ? 0.05 : 0.5;
}

void configureCrashReporterOptions(CrashReporterOptions& options, const QString& release, const QString& environment,
                                   bool underUnitTests)
{
    options.dsn = crashReporterDSN();
    options.release = release;
    options.environment = environment;
    options.sendDefaultPii = false;
    options.tracesSampler = crashReporterTracesSampleRate;
    options.profilesSampleRate = 0;
    options.profileManualStart = true;
    options.enableLogs = false;
    options.enableNetworkBreadcrumbs = false;
    options.enableCaptureFailedRequests = false;
    options.enableNetworkTracking = false;
    options.enableCoreDataTracing = false;
    options.enableMetricKit = true;
    options.beforeSend = [](CrashEvent event) -> std::optional<CrashEvent> {
        if (keepsAppHangEvent(event) && keepsMetricKitEvent(event))
            return event;
        return std::nullopt;
    };
    if (underUnitTests) {
        options.enableAppHangTracking = false;
        options.enableMetricKit = false;
        options.enableAutoPerformanceTracing = false;
        options.tracesSampler = nullptr;
        options.tracesSampleRate = 0;
        options.enableCrashHandler = false;
    }
}

void startObservability(const MacObservabilityOptions& options)
{
    const bool underUnitTests = options.underUnitTests.value_or(isRunningUnitTests());
    const QString release = crashReporterReleaseName(BuildConfiguration::infoDictionary());
    CrashReporter::shared().start([&](CrashReporterOptions& reporter) {
        configureCrashReporterOptions(reporter, release, observabilityEnvironment, underUnitTests);
    });
    flushEarlyCrashEvents();
    if (underUnitTests)
        return;
    if (EncryptionManager* encryption = options.encryption)
        encryption->setTelemetry(std::make_shared<ObservabilityEncryptionTelemetry>());
    AnalyticsConfiguration analytics;
    analytics.apiKey = analyticsAPIKey();
    analytics.host = observabilityAnalyticsHost;
    analytics.captureScreenViews = false;
    analytics.preloadFeatureFlags = false;
    analytics.captureApplicationLifecycleEvents = false;
    Analytics::shared().setup(analytics);
    if (options.bootstrapAnalyticsIdentity)
        options.bootstrapAnalyticsIdentity();
}

void MacEarlyCrashEvents::report(CrashEvent event)
{
    if (m_underUnitTests)
        return;
    if (m_started)
        m_capture(std::move(event));
    else
        m_pending.push_back(std::move(event));
}

void MacEarlyCrashEvents::flush()
{
    m_started = true;
    std::vector<CrashEvent> pending;
    pending.swap(m_pending);
    for (CrashEvent& event : pending)
        m_capture(std::move(event));
}

void reportToCrashReporter(CrashEvent event)
{
    if (isRunningUnitTests())
        return;
    observabilityEarlyEvents().report(std::move(event));
}

void flushEarlyCrashEvents()
{
    observabilityEarlyEvents().flush();
}

bool keepsAppHangEvent(const CrashEvent& event)
{
    const auto exception = observabilityFirstMechanism(event);
    if (!exception || (*exception)->mechanism->type != QStringLiteral("AppHang"))
        return true;
    if (event.level != CrashLevel::Fatal)
        return false;
    const CrashStackTrace* stack = nullptr;
    for (const CrashThread& thread : event.threads) {
        if (thread.isMain.value_or(false)) {
            if (thread.stacktrace)
                stack = &*thread.stacktrace;
            break;
        }
    }
    if (!stack && (*exception)->stacktrace)
        stack = &*(*exception)->stacktrace;
    QStringList names;
    if (stack)
        for (const CrashFrame& frame : stack->frames)
            names << (frame.package ? observabilityLastComponent(*frame.package) : QString());
    return !isIdleRunLoopStack(names);
}

bool isIdleRunLoopStack(const QStringList& imageNames)
{
    qsizetype i = imageNames.size() - 1; // innermost first
    const auto skip = [&](const QString& name) {
        qsizetype skipped = 0;
        while (i >= 0 && imageNames[i] == name) {
            --i;
            ++skipped;
        }
        return skipped > 0;
    };
    if (!skip(QStringLiteral("libc.so.6")) || !skip(QStringLiteral("libglib-2.0.so.0")))
        return false;
    return i >= 0 && imageNames[i] == QStringLiteral("libQt6Core.so.6");
}

const QSet<QString>& metricKitMechanismTypes()
{
    static const QSet<QString> types {QStringLiteral("mx_cpu_exception"), QStringLiteral("mx_disk_write_exception"),
                                      QStringLiteral("mx_hang_diagnostic"), QStringLiteral("MXCrashDiagnostic")};
    return types;
}

const std::optional<QString>& mainExecutableName()
{
    static const std::optional<QString> name = []() -> std::optional<QString> {
        const QString path = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
        if (path.isEmpty())
            return std::nullopt;
        return QFileInfo(path).fileName();
    }();
    return name;
}

const std::optional<QString>& mainExecutableUUID()
{
    static const std::optional<QString> uuid = [] {
        std::optional<QString> found;
        dl_iterate_phdr(observabilityBuildIdOf, &found);
        return found;
    }();
    return uuid;
}

bool keepsMetricKitEvent(const CrashEvent& event)
{
    const auto exception = observabilityFirstMechanism(event);
    if (!exception || !metricKitMechanismTypes().contains((*exception)->mechanism->type))
        return true;
    if (!mainExecutableName() || !mainExecutableUUID())
        return true;
    return !namesOtherBuildOfExecutable(event.debugImages, *mainExecutableName(), *mainExecutableUUID());
}

bool namesOtherBuildOfExecutable(const std::vector<CrashDebugImage>& images, const QString& executableName,
                                 const QString& executableUUID)
{
    bool found = false;
    for (const CrashDebugImage& image : images) {
        if (image.debugId && image.debugId->compare(executableUUID, Qt::CaseInsensitive) == 0)
            return false;
        if (image.codeFile && observabilityLastComponent(*image.codeFile) == executableName)
            found = true;
    }
    return found;
}

} // namespace tev
