// Observability start: the reporter's settings, the before-send filters and the early buffer.

#include "TevMac/App/MacObservability.h"

#include <gtest/gtest.h>

namespace MacObservabilityTests {
using namespace tev;

TEST(ObservabilitySettings, ReleaseNameFallsBackAndSamplingFavoursNothingButTheSyncCycle)
{
    EXPECT_EQ(crashReporterReleaseName({}), QStringLiteral("com.brindlewharf.tev@0.0.0+0"));
    EXPECT_EQ(crashReporterReleaseName({{"CFBundleIdentifier", "org.example.tev"},
                                        {"CFBundleShortVersionString", "2.1.0"},
                                        {"CFBundleVersion", 7}}), // not a text
              QStringLiteral("org.example.tev@2.1.0+0"));
    EXPECT_DOUBLE_EQ(crashReporterTracesSampleRate({QStringLiteral("sync.cycle"), {}}), 0.05);
    EXPECT_DOUBLE_EQ(crashReporterTracesSampleRate({QStringLiteral("sync.pull"), {}}), 0.5);

    CrashReporterOptions live;
    configureCrashReporterOptions(live, QStringLiteral("r"), QStringLiteral("production"), false);
    EXPECT_FALSE(live.sendDefaultPii);
    EXPECT_TRUE(live.enableMetricKit);
    EXPECT_TRUE(live.enableCrashHandler);
    EXPECT_DOUBLE_EQ(live.tracesSampler({QStringLiteral("sync.cycle"), {}}), 0.05);
    EXPECT_TRUE(live.dsn.contains(QLatin1Char('@')));

    CrashReporterOptions test;
    configureCrashReporterOptions(test, QStringLiteral("r"), QStringLiteral("production"), true);
    EXPECT_FALSE(test.tracesSampler);
    EXPECT_EQ(test.tracesSampleRate, 0.0);
    EXPECT_FALSE(test.enableMetricKit);
    EXPECT_FALSE(test.enableAppHangTracking);
    EXPECT_FALSE(test.enableCrashHandler);
}

CrashEvent hangEvent(CrashLevel level, std::vector<const char*> mainFrames, bool onMainThread = true)
{
    CrashEvent event;
    event.level = level;
    CrashStackTrace stack;
    for (const char* image : mainFrames)
        stack.frames.push_back({image ? std::optional<QString>(QStringLiteral("/usr/lib/x86_64-linux-gnu/") + image) : std::nullopt, {}});
    CrashException exception;
    exception.mechanism = CrashMechanism {QStringLiteral("AppHang")};
    if (onMainThread)
        event.threads.push_back({true, stack});
    else
        exception.stacktrace = stack;
    event.exceptions.push_back(exception);
    return event;
}

TEST(ObservabilityFilters, HangReportsOfAnIdleEventLoopAreDropped)
{
    // Frames outermost first.
    const std::vector<const char*> idle {"TevMac", "libQt6Core.so.6", "libglib-2.0.so.0", "libglib-2.0.so.0", "libc.so.6"};
    const std::vector<const char*> busy {"TevMac", "libQt6Core.so.6", "libglib-2.0.so.0", "libc.so.6", "TevMac"};
    struct Case {
        const char* name;
        CrashEvent event;
        bool kept;
    };
    const std::vector<Case> cases {
        {"non-fatal hang", hangEvent(CrashLevel::Error, busy), false},
        {"fatal idle hang", hangEvent(CrashLevel::Fatal, idle), false},
        {"fatal hang inside the program", hangEvent(CrashLevel::Fatal, busy), true},
        {"fatal idle hang on the exception's stack", hangEvent(CrashLevel::Fatal, idle, false), false},
        {"fatal hang without any stack", [] {
             CrashEvent e = hangEvent(CrashLevel::Fatal, {}, false);
             e.exceptions[0].stacktrace.reset();
             return e;
         }(), true},
        {"no exception", CrashEvent {}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(keepsAppHangEvent(c.event), c.kept) << c.name;

    EXPECT_FALSE(isIdleRunLoopStack({QStringLiteral("libQt6Core.so.6"), QStringLiteral("libc.so.6")}));
    EXPECT_FALSE(isIdleRunLoopStack({QStringLiteral("libglib-2.0.so.0"), QStringLiteral("libc.so.6")}));
}

TEST(ObservabilityFilters, DiagnosticsOfAnotherBuildOfThisExecutableAreDropped)
{
    const QString name = QStringLiteral("TevMac");
    const QString uuid = QStringLiteral("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    const auto image = [](const char* file, const char* id) {
        return CrashDebugImage {file ? std::optional<QString>(QString::fromLatin1(file)) : std::nullopt,
                                id ? std::optional<QString>(QString::fromLatin1(id)) : std::nullopt};
    };
    EXPECT_TRUE(namesOtherBuildOfExecutable({image("/opt/tev/TevMac", "00000000-0000-0000-0000-000000000001")}, name, uuid));
    EXPECT_FALSE(namesOtherBuildOfExecutable({image("/opt/tev/TevMac", "00000000-0000-0000-0000-000000000001"),
                                              image(nullptr, "e621e1f8-c36c-495a-93fc-0c247a3e6e5f")}, name, uuid));
    EXPECT_FALSE(namesOtherBuildOfExecutable({image("/usr/lib/libc.so.6", nullptr)}, name, uuid));

    // The running test program has a build id; a report naming it under another id is dropped.
    ASSERT_TRUE(mainExecutableName());
    ASSERT_TRUE(mainExecutableUUID());
    CrashEvent report;
    CrashException exception;
    exception.mechanism = CrashMechanism {QStringLiteral("MXCrashDiagnostic")};
    report.exceptions.push_back(exception);
    report.debugImages.push_back(image(("/x/" + mainExecutableName()->toStdString()).c_str(), "00000000-0000-0000-0000-000000000001"));
    EXPECT_FALSE(keepsMetricKitEvent(report));
    report.debugImages.push_back({std::nullopt, mainExecutableUUID()->toLower()});
    EXPECT_TRUE(keepsMetricKitEvent(report));
    report.exceptions[0].mechanism->type = QStringLiteral("signal");
    report.debugImages.erase(report.debugImages.begin() + 1);
    EXPECT_TRUE(keepsMetricKitEvent(report));
}

TEST(ObservabilityEarlyEvents, EventsBeforeTheStartAreSentInOrderRightAfterIt)
{
    QStringList sent;
    MacEarlyCrashEvents events([&](CrashEvent event) { sent << event.message; }, false);
    CrashEvent first, second, third;
    first.message = QStringLiteral("first");
    second.message = QStringLiteral("second");
    third.message = QStringLiteral("third");
    events.report(first);
    events.report(second);
    EXPECT_TRUE(sent.isEmpty());
    events.flush();
    EXPECT_EQ(sent, (QStringList {"first", "second"}));
    events.report(third);
    EXPECT_EQ(sent, (QStringList {"first", "second", "third"}));

    QStringList none;
    MacEarlyCrashEvents underTests([&](CrashEvent event) { none << event.message; }, true);
    underTests.report(first);
    underTests.flush();
    underTests.report(second);
    EXPECT_TRUE(none.isEmpty());
    EXPECT_EQ(underTests.pendingCount(), 0);
}

} // namespace MacObservabilityTests
