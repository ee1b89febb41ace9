#pragma once

#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Security/InMemoryKeychainStore.h"
#include "TevMac/App/AppServices.h"
#include "TevMac/RichText/RichTextDocument.h"
#include "TevMac/Store/CoreDataManager.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QApplication>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace tev::bench {

// The size of a benchmark's data set: `full`, or a hundredth of it (at least `least`) when
// TEV_BENCH_QUICK is set, as the check that every benchmark starts runs them.
inline int sized(int full, int least = 1)
{
    return qEnvironmentVariableIsSet("TEV_BENCH_QUICK") ? std::max(least, full / 100) : full;
}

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

// The main of a benchmark of widgets, on the offscreen platform unless another is named;
// `atEnd` lets go of what the benchmarks kept while the application still stands.
inline int runWithWidgetApplication(int argc, char** argv, const std::function<void()>& atEnd = {})
{
    qputenv("XCTestConfigurationFilePath", QByteArrayLiteral("bench"));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (atEnd)
        atEnd();
    return 0;
}

// Where the services of a benchmark keep their secrets.
enum class BenchKeychain { system, inMemory };

// The app's services over a store in a temporary folder, with defaults of their own; the
// benchmark's data goes in through `manager`.
struct ServicesOnDisk {
    QTemporaryDir dir;
    std::shared_ptr<UserDefaults> defaults = UserDefaults::atPath(dir.filePath(QStringLiteral("defaults.json")));
    std::unique_ptr<AppServices> services;
    CoreDataManager* manager = nullptr;

    explicit ServicesOnDisk(BenchKeychain keychain = BenchKeychain::system)
    {
        AppServices::Options options;
        options.store.storeFolder = dir.filePath(QStringLiteral("store"));
        options.store.defaults = defaults.get();
        if (keychain == BenchKeychain::inMemory)
            options.keychain = std::make_shared<InMemoryKeychainStore>();
        services = std::make_unique<AppServices>(std::move(options));
        manager = &services->store();
    }
};

// A note of `blocks` blocks cycling through the block types, with bold, plain and linked
// words on every line.
inline RichTextDocument mixedNote(int blocks)
{
    RichTextDocument doc;
    const BlockType types[] = {BlockType::paragraph, BlockType::checklist, BlockType::bulletList, BlockType::numberedList,
                               BlockType::blockQuote, BlockType::codeBlock, BlockType::paragraph};
    for (int i = 0; i < blocks; ++i) {
        Block b = Block::make(types[i % 7]);
        b.indent = (b.type == BlockType::bulletList || b.type == BlockType::numberedList) ? i % 3 : 0;
        if (b.type == BlockType::checklist)
            b.metadata.isChecked = i % 2 == 0;
        InlineSpan bold(QStringLiteral("Line %1 ").arg(i), {InlineStyle::bold});
        InlineSpan plain(QStringLiteral("with some ordinary words to read, and a few more to make it a line "));
        InlineSpan link(QStringLiteral("link"), {InlineStyle::link});
        link.linkURL = Url::parse(QStringLiteral("https://example.com/%1").arg(i));
        b.spans = {bold, plain, link};
        doc.blocks.append(b);
    }
    return doc;
}

} // namespace tev::bench
