#include "TevMac/RichText/RichTextCopier.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Each test file keeps its helpers to itself (the tests build in unity batches).
namespace pdfRenderingTests {

using namespace tev;

namespace {

bool havePoppler()
{
    return !QStandardPaths::findExecutable("pdfinfo").isEmpty() && !QStandardPaths::findExecutable("pdftotext").isEmpty();
}

QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

struct Pdf {
    QString info;
    QStringList pages; // text per page
};

Pdf inspect(const QByteArray& data)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("note.pdf");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(data);
    f.close();
    Pdf pdf;
    pdf.info = run("pdfinfo", {path});
    pdf.pages = run("pdftotext", {"-layout", path, "-"}).split(QChar('\f'));
    if (!pdf.pages.isEmpty() && pdf.pages.back().trimmed().isEmpty())
        pdf.pages.removeLast();
    return pdf;
}

Block para(const QString& text, TextStyle style = TextStyle::body)
{
    Block b = Block::make(BlockType::paragraph, {InlineSpan(text)});
    b.textStyle = style;
    return b;
}

} // namespace

TEST(PdfRendering, OnePageAndEmptyText)
{
    if (!havePoppler())
        GTEST_SKIP() << "pdfinfo/pdftotext not installed";
    Block checked = Block::make(BlockType::checklist, {InlineSpan("paid")});
    checked.metadata.isChecked = true;
    const auto doc = RichTextCopier::printableText("Shopping", {para("Milk and bread"), checked});
    const auto data = RichTextCopier::renderPDF(*doc, "Shopping", true);
    ASSERT_TRUE(data.has_value());
    const Pdf pdf = inspect(*data);
    EXPECT_TRUE(pdf.info.contains(QRegularExpression("Pages:\\s+1\\n"))) << pdf.info.toStdString();
    EXPECT_TRUE(pdf.info.contains("612 x 792")) << pdf.info.toStdString();
    EXPECT_TRUE(pdf.info.contains(QRegularExpression("Title:\\s+Shopping")));
    EXPECT_TRUE(pdf.info.contains(QRegularExpression("Creator:\\s+Tev")));
    ASSERT_EQ(pdf.pages.size(), 1);
    EXPECT_TRUE(pdf.pages[0].contains("Milk and bread"));
    EXPECT_TRUE(pdf.pages[0].contains("1 of 1"));

    QTextDocument empty;
    const Pdf blank = inspect(*RichTextCopier::renderPDF(empty, "Note", false));
    EXPECT_TRUE(blank.info.contains(QRegularExpression("Pages:\\s+1\\n")));
    // The PDF writer keeps whole points for the media box of A4.
    EXPECT_TRUE(blank.info.contains("595 x 842")) << blank.info.toStdString();
    EXPECT_TRUE(blank.pages.value(0).contains("1 of 1"));
}

TEST(PdfRendering, HeadingsMoveToTheNextPage)
{
    if (!havePoppler())
        GTEST_SKIP() << "pdfinfo/pdftotext not installed";
    // Fill most of a page with body lines, then end it with two headings.
    QList<Block> blocks;
    for (int i = 0; i < 200; ++i) {
        blocks.append(para(QStringLiteral("Body line %1").arg(i)));
        auto probe = RichTextCopier::printableText({}, blocks + QList<Block>{para("Heading A", TextStyle::heading), para("Heading B", TextStyle::heading)});
        const Pdf pdf = inspect(*RichTextCopier::renderPDF(*probe, "t", true));
        if (pdf.pages.size() == 2 && pdf.pages[1].contains("Heading B") && !pdf.pages[1].contains("Body line")) {
            // Both headings moved together rather than being split across pages, or left
            // alone at the foot of page 1.
            EXPECT_TRUE(pdf.pages[1].contains("Heading A"));
            EXPECT_FALSE(pdf.pages[0].contains("Heading"));
            EXPECT_TRUE(pdf.pages[0].contains("1 of 2"));
            EXPECT_TRUE(pdf.pages[1].contains("2 of 2"));
            return;
        }
        if (pdf.pages.size() == 2 && pdf.pages[0].contains("Heading"))
            FAIL() << "a heading was left at the foot of a page: " << pdf.pages[0].toStdString();
    }
    FAIL() << "no page break reached";
}

} // namespace pdfRenderingTests
