// The Markdown and HTML readers on 1 MB inputs: an ordinary document beside one-line and
// unclosed-markup shapes that once made them quadratic. Each shape is compared with the
// ordinary document of the same size; a reader that stays linear keeps the ratio small.
// The size is the benchmark's argument (bytes).
#include "bench/BenchSupport.h"
#include "TevMac/RichText/HTMLPasteImporter.h"
#include "TevMac/RichText/MarkdownParser.h"

#include <benchmark/benchmark.h>

using namespace tev;

namespace {

QString repeatedTo(const QString& unit, qsizetype size)
{
    QString out;
    out.reserve(size + unit.size());
    while (out.size() < size)
        out += unit;
    return out;
}

QString ordinaryMarkdown(qsizetype size)
{
    return repeatedTo(QStringLiteral("- An item with **bold** words, a [link](https://example.com/a) and `code`\n"
                                     "Some ordinary prose that runs on for a while, *now and then* with ~~marks~~.\n"),
                      size);
}

QString ordinaryHtml(qsizetype size)
{
    return repeatedTo(QStringLiteral("<p>Line <b>bold</b> with <a href=\"https://example.com/a\">a link</a> &amp; words</p>\n"), size);
}

void runMarkdown(benchmark::State& state, const QString& text)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(MarkdownParser::parse(text, false));
    state.SetBytesProcessed(state.iterations() * text.size());
}

void runHtml(benchmark::State& state, const QString& html)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(HTMLPasteImporter::blocks(html));
    state.SetBytesProcessed(state.iterations() * html.size());
}

void BM_MarkdownOrdinary(benchmark::State& state) { runMarkdown(state, ordinaryMarkdown(state.range(0))); }
void BM_MarkdownOneLongLine(benchmark::State& state)
{
    runMarkdown(state, repeatedTo(QStringLiteral("plain words with *some* marks and a [link](https://example.com) "), state.range(0)));
}
void BM_MarkdownOpenLinks(benchmark::State& state) { runMarkdown(state, repeatedTo(QStringLiteral("[a]("), state.range(0))); }
void BM_MarkdownSpans(benchmark::State& state) { runMarkdown(state, repeatedTo(QStringLiteral("<span>"), state.range(0))); }
void BM_MarkdownLessThan(benchmark::State& state) { runMarkdown(state, repeatedTo(QStringLiteral("a < b "), state.range(0))); }
void BM_MarkdownOpenComments(benchmark::State& state) { runMarkdown(state, repeatedTo(QStringLiteral("<!-- x "), state.range(0))); }
void BM_MarkdownOpenQuotes(benchmark::State& state) { runMarkdown(state, repeatedTo(QStringLiteral("<a b=\"c "), state.range(0))); }
void BM_MarkdownBackticks(benchmark::State& state) { runMarkdown(state, repeatedTo(QStringLiteral("`a``b"), state.range(0))); }
void BM_MarkdownNestedEmphasis(benchmark::State& state)
{
    const qsizetype half = state.range(0) / 2;
    runMarkdown(state, repeatedTo(QStringLiteral("*a "), half) + repeatedTo(QStringLiteral("b* "), half));
}
void BM_MarkdownAmpersands(benchmark::State& state) { runMarkdown(state, repeatedTo(QStringLiteral("a & b *"), state.range(0))); }

void BM_HtmlOrdinary(benchmark::State& state) { runHtml(state, ordinaryHtml(state.range(0))); }
void BM_HtmlUnclosedParagraphs(benchmark::State& state) { runHtml(state, repeatedTo(QStringLiteral("<p>paragraph "), state.range(0))); }
void BM_HtmlUnclosedTable(benchmark::State& state)
{
    runHtml(state, QStringLiteral("<table>") + repeatedTo(QStringLiteral("<tr><td>cell<td><b>bold"), state.range(0)));
}
void BM_HtmlClosedItems(benchmark::State& state)
{
    runHtml(state, QStringLiteral("<ul>") + repeatedTo(QStringLiteral("<li>item text</li>"), state.range(0)) + QStringLiteral("</ul>"));
}
void BM_HtmlStrayClosings(benchmark::State& state)
{
    runHtml(state, repeatedTo(QStringLiteral("<div><span>"), state.range(0) / 2) + repeatedTo(QStringLiteral("</b>x"), state.range(0) / 2));
}
void BM_HtmlAmpersands(benchmark::State& state) { runHtml(state, repeatedTo(QStringLiteral("a & b "), state.range(0))); }

constexpr int kOneMegabyte = 1 << 20;

} // namespace

#define TEV_READER_BENCH(name) BENCHMARK(name)->Arg(100 << 10)->Arg(kOneMegabyte)->Unit(benchmark::kMillisecond)
TEV_READER_BENCH(BM_MarkdownOrdinary);
TEV_READER_BENCH(BM_MarkdownOneLongLine);
TEV_READER_BENCH(BM_MarkdownOpenLinks);
TEV_READER_BENCH(BM_MarkdownSpans);
TEV_READER_BENCH(BM_MarkdownLessThan);
TEV_READER_BENCH(BM_MarkdownOpenComments);
TEV_READER_BENCH(BM_MarkdownOpenQuotes);
TEV_READER_BENCH(BM_MarkdownBackticks);
TEV_READER_BENCH(BM_MarkdownNestedEmphasis);
TEV_READER_BENCH(BM_MarkdownAmpersands);
TEV_READER_BENCH(BM_HtmlOrdinary);
TEV_READER_BENCH(BM_HtmlUnclosedParagraphs);
TEV_READER_BENCH(BM_HtmlUnclosedTable);
TEV_READER_BENCH(BM_HtmlClosedItems);
TEV_READER_BENCH(BM_HtmlStrayClosings);
TEV_READER_BENCH(BM_HtmlAmpersands);
#undef TEV_READER_BENCH

int main(int argc, char** argv) { return tev::bench::runWithGuiApplication(argc, argv); }
