#include "TevMac/RichText/RichTextCopier.h"

#include "TevMac/RichText/EditorAttributes.h"
#include "TevMac/RichText/ListNumbering.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QLocale>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <cmath>

namespace tev {

namespace {

QColor grey(qreal white) { return QColor::fromRgbF(float(white), float(white), float(white), 1.0f); }

const QColor linkInk = QColor::fromRgbF(0.0f, 0.478f, 1.0f, 1.0f);

QFont monospaceFont(qreal size, QFont::Weight weight)
{
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setPointSizeF(size);
    f.setWeight(weight);
    f.setFixedPitch(true);
    f.setStyleHint(QFont::Monospace);
    return f;
}

QTextCharFormat runFormat(const QFont& font, const QColor& ink)
{
    QTextCharFormat f;
    f.setFont(font, QTextCharFormat::FontPropertiesAll);
    f.setForeground(ink);
    return f;
}

QFont withTraits(QFont font, bool bold, bool italic)
{
    if (bold)
        font.setWeight(QFont::Bold);
    if (italic)
        font.setItalic(true);
    return font;
}

struct PrintSizes {
    qreal a, b, c;
};

void appendSpans(QTextCursor& cursor, const Block& block, const QFont& base, const QColor& ink, bool keepWithNext)
{
    for (const InlineSpan& span : block.spans) {
        if (span.text.isEmpty())
            continue;
        QTextCharFormat f;
        if (span.styles.contains(InlineStyle::code)) {
            f = runFormat(monospaceFont(base.pointSizeF() * 0.9, span.styles.contains(InlineStyle::bold) ? QFont::DemiBold : QFont::Normal), grey(0.248));
        } else {
            f = runFormat(withTraits(base, span.styles.contains(InlineStyle::bold), span.styles.contains(InlineStyle::italic)), ink);
        }
        if (span.styles.contains(InlineStyle::strikethrough))
            f.setProperty(PrintProperty::Strikethrough, true);
        if (span.styles.contains(InlineStyle::underline))
            f.setFontUnderline(true);
        if (span.styles.contains(InlineStyle::link) && span.linkURL && RichTextDocument::isAllowedLink(*span.linkURL)) {
            f.setAnchor(true);
            f.setAnchorHref(span.linkURL->absoluteString());
            f.setForeground(linkInk);
            f.setFontUnderline(true);
        }
        if (span.styles.contains(InlineStyle::highlight))
            f.setProperty(PrintProperty::Highlight, RichTextCopier::highlightColor(span.highlightColor.value_or(HighlightColor::yellow)));
        if (keepWithNext)
            f.setProperty(PrintProperty::KeepWithNext, true);
        cursor.insertText(span.text, f);
    }
}

void appendBlock(QTextCursor& cursor, bool& first, const Block& block, const std::optional<QString>& marker, PrintSizes s)
{
    const qreal d = qreal(std::max<qint64>(block.indent, 0));
    const qreal v = 1.6 * s.a * d;
    const qreal u = 1.6 * s.a;
    const qreal w = 0.32 * s.a;
    const qreal M = 0.3 * s.a;
    QTextBlockFormat bf;
    QFont base = RichTextCopier::serifFont(s.a, QFont::Normal);
    QColor ink = grey(0.06);
    bool keepWithNext = false;
    auto lineSpacing = [&](qreal extra) { bf.setLineHeight(extra, QTextBlockFormat::LineDistanceHeight); };

    switch (block.type) {
    case BlockType::codeBlock:
        setIndents(bf, v + 1.2 * s.a, v + 1.2 * s.a);
        lineSpacing(2);
        bf.setBottomMargin(2);
        base = monospaceFont(0.875 * s.a, QFont::Normal);
        ink = grey(0.248);
        break;
    case BlockType::divider:
        bf.setAlignment(Qt::AlignHCenter);
        bf.setTopMargin(0.5 * s.a);
        bf.setBottomMargin(0.75 * s.a);
        ink = grey(0.3796);
        break;
    case BlockType::blockQuote:
        setIndents(bf, v + u, v + u);
        lineSpacing(w);
        bf.setBottomMargin(M);
        base.setItalic(true);
        ink = grey(0.248);
        break;
    case BlockType::paragraph:
        setIndents(bf, v, v);
        if (block.textStyle == TextStyle::title) {
            bf.setTopMargin(0.6 * s.b);
            bf.setBottomMargin(0.3 * s.b);
            lineSpacing(2);
            base = RichTextCopier::serifFont(s.b, QFont::Bold);
            keepWithNext = true;
        } else if (block.textStyle == TextStyle::heading) {
            bf.setTopMargin(0.5 * s.c);
            bf.setBottomMargin(0.25 * s.c);
            lineSpacing(2);
            base = RichTextCopier::serifFont(s.c, QFont::Bold);
            keepWithNext = true;
        } else {
            bf.setBottomMargin(0.5 * s.a);
            lineSpacing(w);
        }
        break;
    case BlockType::checklist:
    case BlockType::bulletList:
    case BlockType::numberedList: {
        qreal uPrime = u;
        if (block.type == BlockType::numberedList)
            uPrime = std::max(u, 0.5 * s.a + RichTextCopier::textWidth(marker.value_or(QStringLiteral("1.")), base));
        setIndents(bf, v, v + uPrime);
        // Qt measures tab stops from where the first line starts (v), not from the page edge.
        bf.setTabPositions({QTextOption::Tab(uPrime, QTextOption::LeftTab)});
        lineSpacing(w);
        bf.setBottomMargin(M);
        break;
    }
    }
    if (keepWithNext)
        bf.setProperty(PrintProperty::KeepWithNext, true);
    QTextCharFormat end = runFormat(base, ink);
    if (keepWithNext)
        end.setProperty(PrintProperty::KeepWithNext, true);
    if (first) {
        cursor.setBlockFormat(bf);
        cursor.setBlockCharFormat(end);
        first = false;
    } else {
        cursor.insertBlock(bf, end);
    }

    switch (block.type) {
    case BlockType::codeBlock: cursor.insertText(block.text(), runFormat(base, ink)); break;
    case BlockType::divider: cursor.insertText(QStringLiteral("\u00B7  \u00B7  \u00B7"), runFormat(base, ink)); break;
    case BlockType::numberedList:
        cursor.insertText(marker.value_or(QStringLiteral("1.")) + QLatin1Char('\t'), runFormat(base, ink));
        appendSpans(cursor, block, base, ink, false);
        break;
    case BlockType::bulletList:
        cursor.insertText(QStringLiteral("\u2022\t"), runFormat(base, ink));
        appendSpans(cursor, block, base, ink, false);
        break;
    case BlockType::checklist: {
        const bool checked = block.metadata.isChecked.value_or(false);
        QTextCharFormat box = runFormat(RichTextCopier::serifFont(0.4 * s.a, QFont::Normal), QColor(0, 0, 0, 0));
        box.setProperty(PrintProperty::Checkbox, checked);
        box.setProperty(PrintProperty::CheckboxTextSize, double(s.a));
        cursor.insertText(checked ? QStringLiteral("\u2611") : QStringLiteral("\u2610"), box);
        cursor.insertText(QStringLiteral("\t"), runFormat(base, ink));
        appendSpans(cursor, block, base, ink, false);
        break;
    }
    default: appendSpans(cursor, block, base, ink, keepWithNext); break;
    }
}

struct PaperGeometry {
    QSizeF page;
    QRectF frame; // top-left origin
    qreal footerBaseline;
};

PaperGeometry geometry(bool letter)
{
    if (letter)
        return {QSizeF(612, 792), QRectF(55, 792 - 75 - 658, 502, 658), 792 - 34};
    return {QSizeF(595.2756, 841.8898), QRectF(54, 841.8898 - 80 - 698.8898, 487.2756, 698.8898), 841.8898 - 36};
}

struct LineBox {
    QTextBlock block;
    int line;
    qreal top;
    qreal bottom;
};

QList<LineBox> layoutLines(QTextDocument& doc)
{
    QList<LineBox> lines;
    QAbstractTextDocumentLayout* layout = doc.documentLayout();
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QRectF rect = layout->blockBoundingRect(b);
        QTextLayout* tl = b.layout();
        for (int i = 0; i < tl->lineCount(); ++i) {
            const QTextLine line = tl->lineAt(i);
            const qreal top = rect.top() + tl->position().y() - rect.top() + line.y();
            lines.append(LineBox{b, i, top, top + line.height()});
        }
    }
    return lines;
}

bool keepsWithNext(const QTextBlock& b)
{
    return b.blockFormat().boolProperty(PrintProperty::KeepWithNext) || b.charFormat().boolProperty(PrintProperty::KeepWithNext);
}

// Pages as ranges of line indexes [first, end).
QList<std::pair<int, int>> paginate(const QList<LineBox>& lines, qreal frameHeight)
{
    QList<std::pair<int, int>> pages;
    int c = 0;
    while (c < lines.size()) {
        const qreal start = lines[c].top;
        int e = c;
        while (e < lines.size() && lines[e].bottom - start <= frameHeight + 0.01)
            ++e;
        if (e == c)
            e = c + 1; // a line taller than the frame still gets a page
        if (e < lines.size()) {
            int b = e;
            while (b - 1 >= c) {
                int p = b - 1;
                while (p > 0 && lines[p].line > 0)
                    --p;
                if (!keepsWithNext(lines[p].block))
                    break;
                b = p;
            }
            if (c < b && b < e)
                e = b;
        }
        pages.append({c, e});
        c = e;
    }
    return pages;
}

void drawCheckbox(QPainter& painter, bool checked, qreal s, qreal x, qreal baseline)
{
    const qreal h = QFontMetricsF(RichTextCopier::serifFont(s, QFont::Normal)).capHeight();
    const qreal l = std::round(s * 0.86 * 2) / 2;
    const qreal r = 0.27 * l;
    const QRectF box(x, baseline - h / 2 - l / 2, l, l);
    painter.save();
    if (checked) {
        QPainterPath path;
        path.addRoundedRect(box, r, r);
        painter.fillPath(path, grey(0.06));
        QPen pen(Qt::white, std::max(0.11 * l, 1.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(pen);
        const qreal T = box.top();
        const QPointF pts[] = {{x + 0.27 * l, T + 0.5 * l}, {x + 0.43 * l, T + 0.67 * l}, {x + 0.73 * l, T + 0.35 * l}};
        painter.drawPolyline(pts, 3);
    } else {
        const qreal k = std::max(l / 12, 0.75);
        painter.setPen(QPen(grey(0.3796), k));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box.adjusted(k / 2, k / 2, -k / 2, -k / 2), r, r);
    }
    painter.restore();
}

enum class Pass { highlights, strikes, checkboxes };

void drawMarks(QPainter& painter, const QList<LineBox>& lines, int first, int end, Pass pass)
{
    for (int i = first; i < end; ++i) {
        const LineBox& box = lines[i];
        const QTextLine line = box.block.layout()->lineAt(box.line);
        const int lineStart = line.textStart();
        const int lineEnd = lineStart + line.textLength();
        const qreal baseline = box.top + line.ascent();
        const qreal blockX = box.block.layout()->position().x();
        for (auto it = box.block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fr = it.fragment();
            const int a = std::max(fr.position() - box.block.position(), lineStart);
            const int b = std::min(fr.position() - box.block.position() + fr.length(), lineEnd);
            if (b <= a)
                continue;
            const QTextCharFormat f = fr.charFormat();
            const qreal x1 = blockX + line.cursorToX(a);
            const qreal x2 = blockX + line.cursorToX(b);
            const qreal width = x2 - x1;
            const QFontMetricsF metrics(f.font());
            if (pass == Pass::highlights && f.hasProperty(PrintProperty::Highlight) && width > 0) {
                QPainterPath path;
                path.addRoundedRect(QRectF(x1 - 1, baseline - metrics.ascent(), width + 2, metrics.ascent() + metrics.descent()), 2, 2);
                painter.fillPath(path, f.colorProperty(PrintProperty::Highlight));
            } else if (pass == Pass::strikes && f.boolProperty(PrintProperty::Strikethrough) && width > 0) {
                const QFont font = f.hasProperty(QTextFormat::FontPointSize) ? f.font() : RichTextCopier::serifFont(12, QFont::Normal);
                const QColor color = f.hasProperty(QTextFormat::ForegroundBrush) ? f.foreground().color() : grey(0.06);
                const qreal t = std::max(0.0625 * font.pointSizeF(), 0.6);
                const qreal m = baseline - 0.5 * QFontMetricsF(font).xHeight();
                painter.fillRect(QRectF(x1, m - t / 2, width, t), color);
            } else if (pass == Pass::checkboxes && f.hasProperty(PrintProperty::Checkbox)) {
                const QVariant size = f.property(PrintProperty::CheckboxTextSize);
                drawCheckbox(painter, f.boolProperty(PrintProperty::Checkbox), size.canConvert<double>() ? size.toDouble() : 12.0, x1, baseline);
            }
        }
    }
}

} // namespace

QFont RichTextCopier::serifFont(qreal size, QFont::Weight weight)
{
    QFont f(QStringLiteral("serif"));
    f.setStyleHint(QFont::Serif);
    f.setPointSizeF(size);
    f.setWeight(weight);
    return f;
}

void RichTextCopier::appendPrintableBlocks(const QList<Block>& blocks, QTextDocument& target, qreal a, qreal b, qreal c)
{
    QTextCursor cursor(&target);
    cursor.movePosition(QTextCursor::End);
    bool first = target.isEmpty();
    for (int i = 0; i < blocks.size(); ++i) {
        std::optional<QString> marker;
        if (blocks[i].type == BlockType::numberedList)
            marker = listNumberMarker(listOrdinal(i, blocks), blocks[i].indent);
        appendBlock(cursor, first, blocks[i], marker, PrintSizes{a, b, c});
    }
}

std::unique_ptr<QTextDocument> RichTextCopier::printableText(const QString& title, const QList<Block>& blocks)
{
    auto doc = std::make_unique<QTextDocument>();
    doc->setDocumentMargin(0);
    const QString t = title.trimmed();
    if (!t.isEmpty()) {
        QTextCursor cursor(doc.get());
        QFont font = serifFont(26, QFont::Bold);
        font.setLetterSpacing(QFont::AbsoluteSpacing, -0.3);
        QTextBlockFormat bf;
        bf.setBottomMargin(16);
        bf.setLineHeight(2, QTextBlockFormat::LineDistanceHeight);
        cursor.setBlockFormat(bf);
        cursor.setBlockCharFormat(runFormat(font, grey(0.06)));
        cursor.insertText(t, runFormat(font, grey(0.06)));
        if (!blocks.isEmpty())
            cursor.insertBlock();
    }
    appendPrintableBlocks(blocks, *doc, 12, 18, 15);
    return doc;
}

bool RichTextCopier::regionUsesLetterPaper(const QString& regionCode)
{
    static const QSet<QString> letter{"BZ", "CA", "CL", "CO", "CR", "GT", "MX", "NI", "PA", "PH", "PR", "SV", "US", "VE"};
    return letter.contains(regionCode.toUpper());
}

bool RichTextCopier::localeUsesLetterPaper()
{
    const QLocale locale;
    if (locale.territory() == QLocale::AnyTerritory)
        return false;
    return regionUsesLetterPaper(QLocale::territoryToCode(locale.territory()));
}

std::optional<QByteArray> RichTextCopier::renderPDF(const QTextDocument& printable, const QString& title, bool usesLetterPaper)
{
    const PaperGeometry g = geometry(usesLetterPaper);
    std::unique_ptr<QTextDocument> doc(printable.clone());
    doc->setDocumentMargin(0);
    doc->setTextWidth(g.frame.width());
    const QList<LineBox> lines = doc->isEmpty() ? QList<LineBox>{} : layoutLines(*doc);
    QList<std::pair<int, int>> pages = paginate(lines, g.frame.height());
    const qint64 count = std::max<qint64>(pages.size(), 1);

    QByteArray data;
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::WriteOnly))
        return std::nullopt;
    QPdfWriter writer(&buffer);
    writer.setResolution(72);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("Tev"));
    writer.setPageSize(usesLetterPaper ? QPageSize(QPageSize::Letter) : QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter;
    if (!painter.begin(&writer))
        return std::nullopt;
    QFont footerFont = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    footerFont.setPointSizeF(8.5);
    for (qint64 g_ = 0; g_ < count; ++g_) {
        if (g_ > 0)
            writer.newPage();
        painter.save();
        if (g_ < pages.size()) {
            const auto [first, end] = pages[g_];
            const qreal top = lines[first].top;
            const qreal bottom = lines[end - 1].bottom;
            painter.translate(g.frame.left(), g.frame.top() - top);
            drawMarks(painter, lines, first, end, Pass::highlights);
            QAbstractTextDocumentLayout::PaintContext context;
            context.clip = QRectF(-g.frame.left(), top, g.page.width(), bottom - top);
            painter.save();
            painter.setClipRect(context.clip);
            doc->documentLayout()->draw(&painter, context);
            painter.restore();
            drawMarks(painter, lines, first, end, Pass::strikes);
            drawMarks(painter, lines, first, end, Pass::checkboxes);
        }
        painter.restore();
        const QString footer = QCoreApplication::translate("PDF page footer", "%1 of %2").arg(g_ + 1).arg(count);
        painter.setFont(footerFont);
        painter.setPen(grey(0.3796));
        const qreal width = QFontMetricsF(footerFont).horizontalAdvance(footer);
        painter.drawText(QPointF(std::round((g.page.width() - width) / 2), g.footerBaseline), footer);
    }
    painter.end();
    return data;
}

} // namespace tev
