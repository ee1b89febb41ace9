#include "TevMac/Editor/DecorationRenderer.h"

#include "TevMac/RichText/EditorAttributes.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

namespace tev {

namespace decorationDetail {

constexpr double band = 200;

struct Item {
    QTextBlock block;
    QPointF origin; // layout position in painter coordinates
    DecorationRenderer::BackgroundDecoration deco;
};

QTextCharFormat firstFormat(const QTextBlock& block)
{
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        if (it.fragment().isValid() && it.fragment().length() > 0)
            return it.fragment().charFormat();
    }
    return {};
}

bool isTrue(const QTextFormat& f, int key) { return boolProperty(f, key).value_or(false); }

bool isConcealed(const QTextFormat& f)
{
    return f.hasProperty(EditorProperty::ConcealedForDrag) && boolProperty(f, EditorProperty::ConcealedForDrag) != false;
}

double glyphBoxHeight(const QFont& font)
{
    const QFontMetricsF m(font);
    return m.ascent() + m.descent();
}

// The tallest font over [start, end) of the block (offsets in the block).
double tallestGlyphs(const QTextBlock& block, int start, int end)
{
    double tallest = 0;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fr = it.fragment();
        const int a = fr.position() - block.position();
        const int b = a + fr.length();
        if (b <= start || a >= end)
            continue;
        tallest = std::max(tallest, glyphBoxHeight(fr.charFormat().font()));
    }
    return tallest;
}

// The lines that hold characters (all of them when none does).
QList<QTextLine> textLines(const QTextBlock& block)
{
    QList<QTextLine> all, filled;
    const QTextLayout* layout = block.layout();
    if (!layout)
        return all;
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        all.append(line);
        if (line.textLength() > 0)
            filled.append(line);
    }
    return filled.isEmpty() ? all : filled;
}

QColor withAlpha(QColor c, double alpha)
{
    c.setAlphaF(float(alpha));
    return c;
}

void fillChips(QPainter& painter, const QList<QRectF>& chips, double radius, const QColor& fill)
{
    for (const QRectF& chip : chips) {
        QPainterPath path;
        path.addRoundedRect(chip, radius, radius);
        painter.fillPath(path, fill);
    }
}

void drawQuoteBar(QPainter& painter, const Item& first, const Item& last, double ox, const QColor& ink)
{
    const double top = first.origin.y() + DecorationRenderer::textTop(first.block, first.deco.glyphHeight);
    const double bottom = last.origin.y() + DecorationRenderer::lineBounds(last.block).bottom();
    if (!(top < bottom))
        return;
    QPainterPath path;
    path.addRoundedRect(QRectF(ox + first.deco.firstLineHeadIndent - 8, top, 3, bottom - top), 1.5, 1.5);
    painter.fillPath(path, withAlpha(ink, 0.4));
}

void drawCodeBackground(QPainter& painter, const Item& first, const Item& last, double ox, double width, const QColor& ink)
{
    const double top = first.origin.y() + DecorationRenderer::textTop(first.block, first.deco.glyphHeight) - 6;
    const double bottom = last.origin.y() + DecorationRenderer::lineBounds(last.block).bottom() + 6;
    if (!(top < bottom))
        return;
    const QRectF rect(ox - 12, top, width + 24, bottom - top);
    int corners = 0;
    if (first.deco.isCodeBlockFirst)
        corners = last.deco.isCodeBlockLast ? 15 : DecorationRenderer::topLeft | DecorationRenderer::topRight;
    else if (last.deco.isCodeBlockLast)
        corners = DecorationRenderer::bottomLeft | DecorationRenderer::bottomRight;
    QPainterPath path = corners ? DecorationRenderer::roundedPath(rect, corners, 8) : QPainterPath();
    if (!corners)
        path.addRect(rect);
    path.setFillRule(Qt::WindingFill);
    painter.fillPath(path, withAlpha(ink, 0.08));
}

void drawDividerRule(QPainter& painter, const Item& item, double ox, double width, const QColor& ink)
{
    painter.save();
    const double y = item.origin.y() + DecorationRenderer::lineBounds(item.block).center().y();
    QPen pen(withAlpha(ink, 0.35), 2);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.drawLine(QPointF(ox + 1, y), QPointF(ox + width - 1, y));
    painter.restore();
}

} // namespace decorationDetail

using namespace decorationDetail;

bool DecorationRenderer::hasDecorations(const RichTextDocument& document)
{
    for (const Block& b : document.blocks) {
        if (b.type == BlockType::blockQuote || b.type == BlockType::codeBlock || b.type == BlockType::divider)
            return true;
        for (const InlineSpan& s : b.spans) {
            if (s.styles.contains(InlineStyle::highlight) || s.highlightColor)
                return true;
        }
    }
    return false;
}

DecorationRenderer::BackgroundDecoration DecorationRenderer::decoration(const QTextBlock& block)
{
    BackgroundDecoration d;
    const QString text = block.text();
    if (!block.isValid() || text.isEmpty())
        return d;
    const QTextCharFormat f = firstFormat(block);
    d.isBlockQuote = isTrue(f, EditorProperty::IsBlockQuote);
    d.isCodeBlock = isTrue(f, EditorProperty::IsCodeBlock);
    d.isCodeBlockFirst = boolProperty(f, EditorProperty::IsCodeBlockFirst).value_or(true);
    d.isCodeBlockLast = boolProperty(f, EditorProperty::IsCodeBlockLast).value_or(true);
    d.isDivider = isTrue(f, EditorProperty::IsDivider);
    d.firstLineHeadIndent = firstLineHeadIndent(block.blockFormat());
    if (d.isBlockQuote || d.isCodeBlock) {
        const int end = int(text.size());
        const int start = (text.front() == QChar(0x200B) || text.front() == QChar(0x200C)) ? 1 : 0;
        if (end - start >= 1)
            d.glyphHeight = tallestGlyphs(block, start, end);
        if (d.glyphHeight <= 0 && end >= 1)
            d.glyphHeight = tallestGlyphs(block, 0, end);
    }
    return d;
}

QRectF DecorationRenderer::lineBounds(const QTextBlock& block)
{
    const QTextLayout* layout = block.layout();
    const double width = layout ? layout->boundingRect().width() : 0;
    const QList<QTextLine> lines = textLines(block);
    if (lines.isEmpty())
        return QRectF(0, 0, width, layout ? layout->boundingRect().height() : 0);
    double minY = 0, maxY = 0;
    bool first = true;
    for (const QTextLine& line : lines) {
        minY = first ? line.y() : std::min(minY, line.y());
        maxY = std::max(maxY, line.y() + line.height());
        first = false;
    }
    return QRectF(0, minY, width, maxY - minY);
}

double DecorationRenderer::textTop(const QTextBlock& block, double glyphHeight)
{
    const QList<QTextLine> lines = textLines(block);
    if (lines.isEmpty())
        return lineBounds(block).top();
    const QTextLine& line = lines.front();
    const double minY = line.y();
    const double maxY = line.y() + line.height();
    if (glyphHeight > 0 && minY <= maxY - glyphHeight)
        return maxY - glyphHeight;
    return minY;
}

QPainterPath DecorationRenderer::roundedPath(const QRectF& rect, int corners, double radius)
{
    const double r = std::min(radius, std::min(rect.width(), rect.height()) / 2);
    const auto arcBox = [r](double cx, double cy) { return QRectF(cx - r, cy - r, 2 * r, 2 * r); };
    QPainterPath path;
    path.moveTo(rect.left() + ((corners & topLeft) ? r : 0), rect.top());
    if (corners & topRight) {
        path.lineTo(rect.right() - r, rect.top());
        path.arcTo(arcBox(rect.right() - r, rect.top() + r), 90, -90);
    } else {
        path.lineTo(rect.topRight());
    }
    if (corners & bottomRight) {
        path.lineTo(rect.right(), rect.bottom() - r);
        path.arcTo(arcBox(rect.right() - r, rect.bottom() - r), 0, -90);
    } else {
        path.lineTo(rect.bottomRight());
    }
    if (corners & bottomLeft) {
        path.lineTo(rect.left() + r, rect.bottom());
        path.arcTo(arcBox(rect.left() + r, rect.bottom() - r), 270, -90);
    } else {
        path.lineTo(rect.bottomLeft());
    }
    if (corners & topLeft) {
        path.lineTo(rect.left(), rect.top() + r);
        path.arcTo(arcBox(rect.left() + r, rect.top() + r), 180, -90);
    } else {
        path.lineTo(rect.topLeft());
    }
    path.closeSubpath();
    return path;
}

QList<DecorationRenderer::Segment> DecorationRenderer::segments(const QTextDocument& text, int location, int length)
{
    QList<Segment> out;
    const int end = location + length;
    for (QTextBlock block = text.findBlock(location); block.isValid() && block.position() < end; block = block.next()) {
        const QTextLayout* layout = block.layout();
        if (!layout)
            continue;
        const QPointF at = layout->position();
        const int base = block.position();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const int from = std::max(location, base + line.textStart());
            const int to = std::min(end, base + line.textStart() + line.textLength());
            if (to <= from)
                continue;
            const double x1 = line.cursorToX(from - base);
            const double x2 = line.cursorToX(to - base);
            const QRectF frame(std::min(x1, x2), line.y(), std::abs(x2 - x1), line.height());
            out.append({frame.translated(at), at.y() + line.y() + line.ascent()});
        }
    }
    return out;
}

QList<DecorationRenderer::ChipRun> DecorationRenderer::chipRuns(const QTextDocument& text, int start, int end)
{
    QList<ChipRun> runs;
    for (QTextBlock block = text.findBlock(start); block.isValid() && block.position() < end; block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fr = it.fragment();
            const int a = std::max(start, fr.position());
            const int b = std::min(end, fr.position() + fr.length());
            if (b <= a)
                continue;
            const QTextCharFormat f = fr.charFormat();
            const auto raw = stringProperty(f, EditorProperty::HighlightColor);
            const auto color = raw ? highlightColorFromRawValue(*raw) : std::nullopt;
            if (!color || isConcealed(f))
                continue;
            const double g = hasFont(f) ? glyphBoxHeight(f.font()) : 0;
            if (!runs.isEmpty() && runs.back().location + runs.back().length == a && runs.back().color == *color) {
                runs.back().length += b - a;
                runs.back().glyphHeight = std::max(runs.back().glyphHeight, g);
            } else {
                runs.append({a, b - a, *color, g});
            }
        }
    }
    return runs;
}

QList<QRectF> DecorationRenderer::highlightChips(const QList<QRectF>& frames, double glyphHeight)
{
    QList<QRectF> chips;
    for (const QRectF& r : frames) {
        const double top = glyphHeight > 0 ? std::max(r.top(), r.bottom() - glyphHeight) : r.top();
        chips.append(QRectF(r.left() - 3, top - 1.5, r.width() + 6, r.bottom() - top + 3));
    }
    return chips;
}

QList<QRectF> DecorationRenderer::joinWrappedChips(QList<QRectF> chips, const QList<QRectF>& raw)
{
    if (chips.size() != raw.size() || chips.size() < 2)
        return chips;
    for (qsizetype i = 0; i + 1 < chips.size(); ++i) {
        if (std::abs(raw[i + 1].top() - raw[i].bottom()) <= 0.5)
            chips[i + 1].setTop(std::min(chips[i].bottom() - 1, chips[i + 1].top()));
    }
    return chips;
}

void DecorationRenderer::drawDecorations(QPainter& painter, const QTextDocument& text,
                                         const std::function<QColor(HighlightColor)>& highlightColor,
                                         const std::optional<InlineCodeChip>& codeChip, const QColor& ink,
                                         QPointF documentOrigin, double fallbackWidth, const QRectF& dirty)
{
    QAbstractTextDocumentLayout* layout = text.documentLayout();
    if (!layout)
        return;
    const double margin = text.documentMargin();
    const double ox = documentOrigin.x() + margin;
    const double width = text.textWidth() > 0 ? text.textWidth() - 2 * margin : fallbackWidth;
    const double bandTop = dirty.top() - band;
    const double bandBottom = dirty.bottom() + band;

    // Paragraphs in the band, from the one at its top.
    QTextBlock block = text.begin();
    const double y0 = dirty.top() - documentOrigin.y() - band;
    if (y0 > 0) {
        const int hit = layout->hitTest(QPointF(0, y0), Qt::FuzzyHit);
        if (hit >= 0)
            block = text.findBlock(hit);
    }
    QList<Item> items;
    for (; block.isValid(); block = block.next()) {
        const QRectF frame = layout->blockBoundingRect(block); // lays the block out when needed
        if (!block.layout())
            continue;
        const QPointF position = block.layout()->position();
        const double y = documentOrigin.y() + position.y();
        if (y + frame.height() < bandTop)
            continue;
        if (y > bandBottom)
            break;
        items.append({block, documentOrigin + position, decoration(block)});
    }

    // Block decorations, in item order.
    for (qsizetype i = 0; i < items.size();) {
        const BackgroundDecoration& d = items[i].deco;
        if (d.isBlockQuote || d.isCodeBlock) {
            const bool quote = d.isBlockQuote;
            qsizetype j = i;
            while (j + 1 < items.size() && (quote ? items[j + 1].deco.isBlockQuote : items[j + 1].deco.isCodeBlock))
                ++j;
            if (quote)
                drawQuoteBar(painter, items[i], items[j], ox, ink);
            else
                drawCodeBackground(painter, items[i], items[j], ox, width, ink);
            i = j + 1;
            continue;
        }
        if (d.isDivider)
            drawDividerRule(painter, items[i], ox, width, ink);
        ++i;
    }

    if (items.isEmpty() || text.characterCount() <= 1)
        return;
    const int start = items.front().block.position();
    const int end = std::min(items.back().block.position() + items.back().block.length() - 1, text.characterCount() - 1);
    if (start < 0 || start >= end)
        return;
    const auto visibleFrames = [&](int location, int length) {
        QList<Segment> kept;
        for (Segment s : segments(text, location, length)) {
            s.frame.translate(documentOrigin);
            s.baseline += documentOrigin.y();
            if (bandTop <= s.frame.bottom() && s.frame.top() <= bandBottom && s.frame.width() > 0.5)
                kept.append(s);
        }
        return kept;
    };

    if (codeChip) {
        // Runs of one monospaced font outside code blocks, each chipped per line.
        struct FontRun {
            int location, length;
            QFont font;
        };
        QList<FontRun> fontRuns;
        for (QTextBlock b = items.front().block; b.isValid() && b.position() < end; b = b.next()) {
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextFragment fr = it.fragment();
                const QTextCharFormat f = fr.charFormat();
                if (!isMonospace(f) || isTrue(f, EditorProperty::IsCodeBlock))
                    continue;
                const QFont font = f.font();
                if (!fontRuns.isEmpty() && fontRuns.back().location + fontRuns.back().length == fr.position()
                    && fontRuns.back().font == font)
                    fontRuns.back().length += fr.length();
                else
                    fontRuns.append({fr.position(), fr.length(), font});
            }
        }
        for (const FontRun& run : fontRuns) {
            const QFontMetricsF m(run.font);
            QList<QRectF> raw, chips;
            for (const Segment& s : visibleFrames(run.location, run.length)) {
                raw.append(s.frame);
                chips.append(QRectF(s.frame.left(), s.baseline - m.ascent(), s.frame.width(), m.ascent() + m.descent())
                                 .adjusted(-codeChip->outsetX, -codeChip->outsetY, codeChip->outsetX, codeChip->outsetY));
            }
            fillChips(painter, joinWrappedChips(chips, raw), codeChip->cornerRadius, codeChip->fill);
        }
    }

    if (highlightColor) {
        for (const ChipRun& run : chipRuns(text, start, end)) {
            QList<QRectF> raw;
            for (const Segment& s : visibleFrames(run.location, run.length))
                raw.append(s.frame);
            fillChips(painter, joinWrappedChips(highlightChips(raw, run.glyphHeight), raw), 4.5, highlightColor(run.color));
        }
    }
}

} // namespace tev
