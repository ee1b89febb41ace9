#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <benchmark/benchmark.h>

namespace tev::bench {

// The main of a benchmark that needs a Qt application object (stores, timers, defaults).
inline int runWithApplication(int argc, char** argv)
{
    // Keeps defaults, telemetry and the store away from the person's data.
    qputenv("XCTestConfigurationFilePath", QByteArrayLiteral("bench"));
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The main of a benchmark that needs a GUI application object (text documents, fonts),
// on the offscreen platform.
inline int runWithGuiApplication(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace tev::bench
