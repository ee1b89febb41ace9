// Rich-text document: parse and serialise a 5,000-block note, and Markdown parse
// throughput beside cmark on the same input.
#include "bench/BenchSupport.h"
#include "TevMac/RichText/AttributedStringParser.h"
#include "TevMac/RichText/EditorAttributes.h"
#include "TevMac/RichText/HTMLPasteImporter.h"
#include "TevMac/RichText/MarkdownParser.h"
#include "TevMac/RichText/RichTextDocumentSerializer.h"
#include "TevMac/RichText/RichTextExporter.h"

#include <QTextCursor>
#include <benchmark/benchmark.h>

#ifdef TEV_HAVE_CMARK
#include <cmark.h>
#endif

using namespace tev;

namespace {

QTextDocument* renderForParse(const RichTextDocument& doc)
{
    auto* text = new QTextDocument;
    QTextCursor c(text);
    bool first = true;
    for (const Block& b : doc.blocks) {
        QTextBlockFormat bf;
        bf.setProperty(EditorProperty::BlockId, uuidString(b.id));
        if (first)
            c.setBlockFormat(bf);
        else
            c.insertBlock(bf);
        first = false;
        QTextCharFormat f;
        f.setProperty(EditorProperty::BlockId, uuidString(b.id));
        f.setProperty(EditorProperty::TextStyle, QStringLiteral("body"));
        for (const InlineSpan& s : b.spans) {
            QTextCharFormat sf = f;
            if (s.styles.contains(InlineStyle::bold))
                sf.setFontWeight(QFont::Bold);
            if (s.linkURL)
                sf.setAnchorHref(s.linkURL->absoluteString());
            c.insertText(s.text, sf);
        }
    }
    return text;
}

void BM_Serialize5000(benchmark::State& state)
{
    const RichTextDocument doc = bench::mixedNote(5000);
    qint64 bytes = 0;
    for (auto _ : state) {
        auto data = RichTextDocumentSerializer::encode(doc);
        bytes += data->size();
        benchmark::DoNotOptimize(data);
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_Serialize5000)->Unit(benchmark::kMillisecond);

void BM_Deserialize5000(benchmark::State& state)
{
    const QByteArray data = *RichTextDocumentSerializer::encode(bench::mixedNote(5000));
    for (auto _ : state) {
        auto doc = RichTextDocumentSerializer::decode(data);
        benchmark::DoNotOptimize(doc);
    }
    state.SetBytesProcessed(state.iterations() * data.size());
}
BENCHMARK(BM_Deserialize5000)->Unit(benchmark::kMillisecond);

void BM_ParseEditorText5000(benchmark::State& state)
{
    const RichTextDocument doc = bench::mixedNote(5000);
    std::unique_ptr<QTextDocument> text(renderForParse(doc));
    for (auto _ : state) {
        auto parsed = AttributedStringParser::parse(*text, doc);
        benchmark::DoNotOptimize(parsed);
    }
}
BENCHMARK(BM_ParseEditorText5000)->Unit(benchmark::kMillisecond);

QByteArray markdownInput() { return RichTextExporter::markdown(QStringLiteral("Benchmark"), bench::mixedNote(5000), 1).toUtf8(); }

void BM_MarkdownParse(benchmark::State& state)
{
    const QByteArray input = markdownInput();
    const QString text = QString::fromUtf8(input);
    for (auto _ : state) {
        auto blocks = MarkdownParser::parse(text, false);
        benchmark::DoNotOptimize(blocks);
    }
    state.SetBytesProcessed(state.iterations() * input.size());
}
BENCHMARK(BM_MarkdownParse)->Unit(benchmark::kMillisecond);

#ifdef TEV_HAVE_CMARK
void BM_CmarkParse(benchmark::State& state)
{
    const QByteArray input = markdownInput();
    for (auto _ : state) {
        cmark_node* root = cmark_parse_document(input.constData(), size_t(input.size()), CMARK_OPT_DEFAULT);
        benchmark::DoNotOptimize(root);
        cmark_node_free(root);
    }
    state.SetBytesProcessed(state.iterations() * input.size());
}
BENCHMARK(BM_CmarkParse)->Unit(benchmark::kMillisecond);
#endif

void BM_HTMLImport(benchmark::State& state)
{
    QString html;
    for (int i = 0; i < 5000; ++i)
        html += QStringLiteral("<li>Line <b>%1</b> with <a href=\"https://example.com/%1\">a link</a> &amp; words</li>").arg(i);
    html = QStringLiteral("<ul>") + html + QStringLiteral("</ul>");
    for (auto _ : state) {
        auto doc = HTMLPasteImporter::blocks(html);
        benchmark::DoNotOptimize(doc);
    }
    state.SetBytesProcessed(state.iterations() * html.size() * 2);
}
BENCHMARK(BM_HTMLImport)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return tev::bench::runWithGuiApplication(argc, argv); }
