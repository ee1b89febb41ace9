// Encoding and decoding a note-sized document: the path every save and fingerprint takes.
#include "Platform/Foundation/Json.h"

#include <QJsonDocument>

#include <benchmark/benchmark.h>

namespace {

QJsonObject sampleDocument(int blocks)
{
    QJsonArray array;
    for (int i = 0; i < blocks; ++i) {
        array.append(QJsonObject{
            {"id", QStringLiteral("E621E1F8-C36C-495A-93FC-0C247A3E%1").arg(i, 4, 10, QLatin1Char('0'))},
            {"type", "paragraph"},
            {"indent", i % 3},
            {"checked", i % 2 == 0},
            {"text", QStringLiteral("Line %1 with some words, a link https://example.com/a/b and ünïcødé").arg(i)},
            {"spans", QJsonArray{QJsonObject{{"start", 0}, {"length", 4}, {"bold", true}}}},
            {"modifiedAt", 726000000.5 + i},
        });
    }
    return QJsonObject{{"schemaVersion", 3}, {"blocks", array}, {"metadata", QJsonObject{{"sortChecked", true}}}};
}

void encodeSorted(benchmark::State& state)
{
    const QJsonObject document = sampleDocument(static_cast<int>(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto encoded = tev::Json::encode(document, {.sortedKeys = true});
        bytes = static_cast<std::size_t>(encoded->size());
        benchmark::DoNotOptimize(encoded);
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes * state.iterations()));
}

void decode(benchmark::State& state)
{
    const QByteArray text = *tev::Json::encode(sampleDocument(static_cast<int>(state.range(0))), {.sortedKeys = true});
    for (auto _ : state)
        benchmark::DoNotOptimize(tev::Json::decode(text));
    state.SetBytesProcessed(static_cast<int64_t>(text.size() * state.iterations()));
}

// Qt's own parser, for comparison (alone it accepts text decode() refuses).
void decodeWithQt(benchmark::State& state)
{
    const QByteArray text = *tev::Json::encode(sampleDocument(static_cast<int>(state.range(0))), {.sortedKeys = true});
    for (auto _ : state)
        benchmark::DoNotOptimize(QJsonDocument::fromJson(text));
    state.SetBytesProcessed(static_cast<int64_t>(text.size() * state.iterations()));
}

} // namespace

BENCHMARK(encodeSorted)->Arg(10)->Arg(1000);
BENCHMARK(decode)->Arg(10)->Arg(1000);
BENCHMARK(decodeWithQt)->Arg(10)->Arg(1000);

BENCHMARK_MAIN();
