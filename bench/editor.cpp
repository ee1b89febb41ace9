// Editor engine: a keystroke from typing to the parsed document and its re-rendered
// neighbourhood, a partial re-render after a model edit, and full renders, on notes of
// 1k, 10k and 50k blocks (the full render of 5,000 blocks is the reference figure).
#include "TevMac/RichText/AttributedStringParser.h"
#include "TevMac/RichText/RichTextDocumentRenderer.h"

#include <QGuiApplication>
#include <QTextBlock>
#include <QTextCursor>
#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>

using namespace tev;

namespace {

const QColor benchInk(31, 35, 72);

// Type one character in the middle block, read the line back, re-render around it.
void BM_KeystrokeToParse(benchmark::State& state)
{
    RichTextDocument doc = bench::mixedNote(int(state.range(0)));
    auto text = RichTextDocumentRenderer::render(doc.blocks, benchInk);
    const int line = int(doc.blocks.size() / 2);
    for (auto _ : state) {
        QTextCursor cursor(text.get());
        const QTextBlock b = text->findBlockByNumber(line);
        cursor.setPosition(b.position() + b.length() - 1);
        cursor.insertText(QStringLiteral("x"));
        auto parsed = AttributedStringParser::reparse(*text, line, doc);
        if (!parsed)
            state.SkipWithError("fast path refused");
        if (auto splice = RichTextDocumentRenderer::patch(*text, doc.blocks, parsed->blocks, benchInk))
            splice->apply(*text);
        doc = std::move(*parsed);
    }
}
BENCHMARK(BM_KeystrokeToParse)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMicrosecond);

// A block changed in the model (a command): splice the shown text.
void BM_PartialRerender(benchmark::State& state)
{
    RichTextDocument doc = bench::mixedNote(int(state.range(0)));
    auto text = RichTextDocumentRenderer::render(doc.blocks, benchInk);
    const int line = int(doc.blocks.size() / 2);
    int round = 0;
    for (auto _ : state) {
        QList<Block> edited = doc.blocks;
        edited[line].spans.front().text = QStringLiteral("Edited %1 ").arg(++round);
        auto splice = RichTextDocumentRenderer::patch(*text, doc.blocks, edited, benchInk);
        if (!splice)
            state.SkipWithError("no splice");
        splice->apply(*text);
        doc.blocks = std::move(edited);
    }
}
BENCHMARK(BM_PartialRerender)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMicrosecond);

void BM_FullRender(benchmark::State& state)
{
    const RichTextDocument doc = bench::mixedNote(int(state.range(0)));
    for (auto _ : state) {
        auto text = RichTextDocumentRenderer::render(doc.blocks, benchInk);
        benchmark::DoNotOptimize(text->characterCount());
    }
}
BENCHMARK(BM_FullRender)->Arg(1000)->Arg(5000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("XCTestConfigurationFilePath", QByteArrayLiteral("bench"));
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
