#pragma once

#include <QByteArray>
#include <QCoreApplication>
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

} // namespace tev::bench
