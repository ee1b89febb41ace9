#include "TevMac/Editor/TevTextLayoutFragment.h"

#include "TevMac/RichText/EditorAttributes.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <cmath>

namespace tev {

namespace layoutFragment {

QTextCharFormat formatAt(const QTextBlock& block, int offset)
{
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fr = it.fragment();
        const int start = fr.position() - block.position();
        if (offset >= start && offset < start + fr.length())
            return fr.charFormat();
    }
    return {};
}

std::optional<QTextLine> firstLine(const QTextBlock& block)
{
    const QTextLayout* layout = block.layout();
    if (!layout || layout->lineCount() == 0)
        return std::nullopt;
    return layout->lineAt(0);
}

} // namespace layoutFragment

using namespace layoutFragment;

QFont TevLayoutFragmentProfile::defaultFont()
{
    QFont f;
    f.setPointSizeF(17);
    return f;
}

TevLayoutFragmentProfile TevLayoutFragmentProfile::fromParagraph(const QTextBlock& paragraph)
{
    TevLayoutFragmentProfile p;
    const int length = paragraph.length() - 1;
    if (!paragraph.isValid() || length < 1)
        return p;
    const QTextCharFormat f = formatAt(paragraph, 0);
    p.checkboxBlockId = uuidProperty(f, EditorProperty::CheckboxBlockId);
    // The box placeholder is tiny; the character after it sets the size of the mark.
    const QTextCharFormat fontSource = (p.checkboxBlockId && length > 1) ? formatAt(paragraph, 1) : f;
    if (hasFont(fontSource))
        p.firstCharacterFont = fontSource.font();
    const QTextBlockFormat style = paragraph.blockFormat();
    p.firstLineHeadIndent = tev::firstLineHeadIndent(style);
    p.headIndent = tev::headIndent(style);
    const auto kind = stringProperty(f, EditorProperty::ListKind);
    p.listIsBullet = kind == QStringLiteral("bulletList");
    if (kind == QStringLiteral("numberedList"))
        p.listMarkerText = stringProperty(f, EditorProperty::ListMarkerText);
    const QVariant level = f.property(EditorProperty::ListIndentLevel);
    p.listIndentLevel = level.typeId() == QMetaType::Int ? level.toInt() : 0;
    p.checkboxCheckedState = boolProperty(f, EditorProperty::CheckboxCheckedState).value_or(false);
    p.concealed = f.hasProperty(EditorProperty::ConcealedForDrag) && boolProperty(f, EditorProperty::ConcealedForDrag) != false;
    return p;
}

TevTextLayoutFragment::TevTextLayoutFragment(QTextBlock paragraph, TevLayoutFragmentProfile profile)
    : m_paragraph(std::move(paragraph))
    , m_profile(std::move(profile))
{
}

TevTextLayoutFragment::MarkerAnchor TevTextLayoutFragment::markerAnchor(QPointF point) const
{
    MarkerAnchor a;
    const QFontMetricsF m(m_profile.firstCharacterFont);
    if (const auto line = firstLine(m_paragraph)) {
        a.x = point.x() + line->cursorToX(0);
        a.baseline = point.y() + line->y() + line->ascent();
    } else {
        a.x = point.x() + m_profile.firstLineHeadIndent;
        a.baseline = point.y() + m.ascent();
    }
    const double gutter = m_profile.headIndent - m_profile.firstLineHeadIndent;
    a.gutter = gutter >= 1 ? gutter : 34;
    // The descent is positive here (it is negative in the platform's metrics).
    a.glyphMiddle = a.baseline - (m.ascent() - m.descent()) / 2;
    const double pointSize = m_profile.firstCharacterFont.pointSizeF();
    a.markerRight = a.x + a.gutter - std::min(0.3 * a.gutter, std::max(0.42 * pointSize, 6.0));
    return a;
}

std::optional<QRectF> TevTextLayoutFragment::checkboxRect(QPointF point) const
{
    if (!m_profile.checkboxBlockId || !firstLine(m_paragraph))
        return std::nullopt;
    const MarkerAnchor a = markerAnchor(point);
    const double size = std::round(a.gutter * 22 / 34);
    return QRectF(a.x, a.glyphMiddle - size / 2, size, size);
}

void TevTextLayoutFragment::drawMarks(QPainter& painter, QPointF point, const QColor& ink, const CheckboxPainter& checkbox) const
{
    if (m_profile.concealed)
        return;
    painter.save();
    const MarkerAnchor a = markerAnchor(point);
    if (const auto square = checkboxRect(point); square && checkbox)
        checkbox(painter, m_profile.checkboxCheckedState, *square);
    if (m_profile.listIsBullet)
        drawBullet(painter, a, ink);
    else if (m_profile.listMarkerText)
        drawNumber(painter, *m_profile.listMarkerText, a, ink);
    painter.restore();
}

void TevTextLayoutFragment::drawBullet(QPainter& painter, const MarkerAnchor& a, const QColor& ink) const
{
    const QFont& font = m_profile.firstCharacterFont;
    const QFontMetricsF m(font);
    const double d = std::clamp(font.pointSizeF() * 0.34, 5.0, 11.0);
    const double cx = a.markerRight - m.horizontalAdvance(QStringLiteral("1.")) / 2;
    const double cy = a.baseline - m.xHeight() / 2;
    const QRectF box(cx - d / 2, cy - d / 2, d, d);
    painter.setRenderHint(QPainter::Antialiasing);
    switch (m_profile.listIndentLevel % 3) {
    case 1: {
        painter.setPen(QPen(ink, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(box.adjusted(0.75, 0.75, -0.75, -0.75));
        break;
    }
    case 2: {
        QPainterPath path;
        path.addRoundedRect(box, 1, 1);
        painter.fillPath(path, ink);
        break;
    }
    default: {
        QPainterPath path;
        path.addEllipse(box);
        painter.fillPath(path, ink);
        break;
    }
    }
}

void TevTextLayoutFragment::drawNumber(QPainter& painter, const QString& text, const MarkerAnchor& a, const QColor& ink) const
{
    const double available = a.markerRight - (a.x - m_profile.firstLineHeadIndent);
    QFont font = m_profile.firstCharacterFont;
    const double w = QFontMetricsF(font).horizontalAdvance(text);
    if (available > 0 && available < w && w > 0)
        font.setPointSizeF(font.pointSizeF() * std::max(available / w, 0.6));
    const QFontMetricsF m(font);
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(QPointF(a.markerRight - m.horizontalAdvance(text), a.baseline), text);
}

QRectF TevTextLayoutFragment::renderingSurfaceBounds() const
{
    const QTextLayout* layout = m_paragraph.layout();
    QRectF bounds = layout ? layout->boundingRect() : QRectF();
    const auto line = firstLine(m_paragraph);
    if (!m_profile.needsCustomFragment() || !line)
        return bounds;
    const double left = line->cursorToX(0) - m_profile.firstLineHeadIndent;
    if (left < bounds.left())
        bounds.setLeft(left);
    return bounds;
}

std::optional<TevTextLayoutFragment> TevTextLayoutDelegate::fragment(const QTextBlock& paragraph) const
{
    if (!paragraph.isValid() || paragraph.length() <= 1)
        return std::nullopt;
    TevLayoutFragmentProfile profile = TevLayoutFragmentProfile::fromParagraph(paragraph);
    if (!profile.needsCustomFragment())
        return std::nullopt;
    return TevTextLayoutFragment(paragraph, std::move(profile));
}

void TevTextLayoutDelegate::drawMarks(QPainter& painter, const QTextDocument& text, QPointF documentOrigin,
                                      const QRectF& dirty, const QColor& ink,
                                      const TevTextLayoutFragment::CheckboxPainter& checkbox) const
{
    QAbstractTextDocumentLayout* layout = text.documentLayout();
    if (!layout)
        return;
    QTextBlock block = text.begin();
    const double y0 = dirty.top() - documentOrigin.y();
    if (y0 > 0) {
        const int hit = layout->hitTest(QPointF(0, y0), Qt::FuzzyHit);
        if (hit >= 0)
            block = text.findBlock(hit);
    }
    for (; block.isValid(); block = block.next()) {
        const QRectF frame = layout->blockBoundingRect(block).translated(documentOrigin);
        if (frame.top() > dirty.bottom())
            break;
        if (frame.bottom() < dirty.top() || !block.layout())
            continue;
        if (const auto f = fragment(block))
            f->drawMarks(painter, documentOrigin + block.layout()->position(), ink, checkbox);
    }
}

} // namespace tev
