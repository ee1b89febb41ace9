#pragma once

#include "Platform/Telemetry/CrashReporter.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace tev {

class EncryptionManager;

// Starts the crash reporter with the program's settings and filters, sends the events
// reported before it ran, and outside unit tests connects the encryption core's diagnostics,
// sets up the analytics client and bootstraps the analytics identity. Once per process,
// before the store loads.
struct MacObservabilityOptions {
    // Null: isRunningUnitTests().
    std::optional<bool> underUnitTests;
    // Its diagnostics go to the crash reporter; none leaves its telemetry as it is.
    EncryptionManager* encryption = nullptr;
    // Registers the person properties once the analytics client is set up (the analytics
    // identity's bootstrap); none does nothing.
    std::function<void()> bootstrapAnalyticsIdentity;
};
void startObservability(const MacObservabilityOptions& options = {});

// bundle id "@" short version "+" build, from the build configuration with its fallbacks.
QString crashReporterReleaseName(const QVariantMap& info);
void configureCrashReporterOptions(CrashReporterOptions& options, const QString& release, const QString& environment,
                                   bool underUnitTests);
// 0.05 for "sync.cycle", 0.5 for every other transaction.
double crashReporterTracesSampleRate(const SamplingContext& context);

// Sends an event, holding it until the reporter has started; nothing under unit tests.
void reportToCrashReporter(CrashEvent event);
void flushEarlyCrashEvents();

// The early buffer behind reportToCrashReporter, with its capture and test flag injectable.
class MacEarlyCrashEvents {
public:
    using Capture = std::function<void(CrashEvent)>;
    explicit MacEarlyCrashEvents(Capture capture, bool underUnitTests)
        : m_capture(std::move(capture)), m_underUnitTests(underUnitTests) {}

    void report(CrashEvent event);
    void flush();
    bool isStarted() const { return m_started; }
    qsizetype pendingCount() const { return qsizetype(m_pending.size()); }

private:
    Capture m_capture;
    bool m_underUnitTests;
    bool m_started = false;
    std::vector<CrashEvent> m_pending;
};

// ---- The before-send filters

// Drops fatal "AppHang" reports whose main thread was only waiting in the event loop, and
// every non-fatal one.
bool keepsAppHangEvent(const CrashEvent& event);
// Frame image names, outermost first: innermost the C library's wait, then GLib's main loop,
// then Qt's event dispatcher.
bool isIdleRunLoopStack(const QStringList& imageNames);
// Drops a diagnostic report that names this executable but none of whose images carries
// this build's id (a report left over from another build).
bool keepsMetricKitEvent(const CrashEvent& event);
bool namesOtherBuildOfExecutable(const std::vector<CrashDebugImage>& images, const QString& executableName,
                                 const QString& executableUUID);
const QSet<QString>& metricKitMechanismTypes();
// The running executable's file name, and its build id as upper-case UUID text (the first
// 16 bytes of the ELF build-id note); none when it has none.
const std::optional<QString>& mainExecutableName();
const std::optional<QString>& mainExecutableUUID();

} // namespace tev
