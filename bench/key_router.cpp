// Note editor key router: the line context and body ranges at the end of a 10,000-line note
// on the live document, against one QString::lastIndexOf over its text (the baseline); and a
// screenful of that note painted with misspelt-word underlines, against the same paint
// without them.
#include "Platform/Spelling/SpellChecker.h"
#include "TevMac/Editor/MacEditorKeyRouter.h"
#include "TevMac/Kit/MacSpellingMarks.h"
#include "TevMac/RichText/RichTextDocumentRenderer.h"

#include <QApplication>
#include <QPixmap>
#include <QScrollBar>
#include <QTextEdit>
#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>

using namespace tev;
namespace K = tev::MacEditorKeyRouter;

namespace {

const QColor routerInk(31, 35, 72);
constexpr int routerLines = 10000;

std::unique_ptr<QTextDocument> routerNote()
{
    return RichTextDocumentRenderer::render(bench::mixedNote(routerLines).blocks, routerInk);
}

void BM_LastIndexOfBaseline(benchmark::State& state)
{
    const auto doc = routerNote();
    QStringList lines;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        lines << b.text();
    const QString text = lines.join(QLatin1Char('\n'));
    for (auto _ : state)
        benchmark::DoNotOptimize(text.lastIndexOf(QLatin1Char('\n'), text.size() - 1));
}
BENCHMARK(BM_LastIndexOfBaseline)->Unit(benchmark::kNanosecond);

void BM_LineContextAtEnd(benchmark::State& state)
{
    const auto doc = routerNote();
    const int end = doc->characterCount() - 1;
    for (auto _ : state)
        benchmark::DoNotOptimize(K::lineContext(*doc, end));
}
BENCHMARK(BM_LineContextAtEnd)->Unit(benchmark::kNanosecond);

void BM_BodyRangesAtEnd(benchmark::State& state)
{
    const auto doc = routerNote();
    const int end = doc->characterCount() - 1;
    for (auto _ : state)
        benchmark::DoNotOptimize(K::bodyRanges(*doc, {end - 200, 200}));
}
BENCHMARK(BM_BodyRangesAtEnd)->Unit(benchmark::kNanosecond);

// Paints the screenful at the note's end; with marks, every visible line has a misspelt word.
void paintScreenful(benchmark::State& state, bool marked)
{
    QTextEdit view;
    view.resize(900, 700);
    auto doc = routerNote();
    doc->setParent(&view);
    view.setDocument(doc.release());
    FakeSpellChecker checker({QStringLiteral("ordinary")});
    MacSpellingMarks marks(&view, &checker);
    marks.setSpellingEnabled(marked);
    view.show();
    QApplication::processEvents();
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
    QApplication::processEvents();
    QPixmap canvas(view.size());
    for (auto _ : state)
        view.render(&canvas);
    state.counters["linesChecked"] = marks.blocksChecked();
}
void BM_PaintScreenfulPlain(benchmark::State& state) { paintScreenful(state, false); }
void BM_PaintScreenfulMarked(benchmark::State& state) { paintScreenful(state, true); }
BENCHMARK(BM_PaintScreenfulPlain)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaintScreenfulMarked)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("XCTestConfigurationFilePath", QByteArrayLiteral("bench"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
