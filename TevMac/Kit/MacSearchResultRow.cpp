#include "TevMac/Kit/MacSearchResultRow.h"

#include "TevMac/Kit/MacRowSelection.h"
#include "TevMac/Models/QueryMatchRanges.h"

#include <QAccessible>
#include <QApplication>
#include <QEnterEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <algorithm>

namespace tev {

namespace {

int layOutLines(QTextLayout& layout, double width, int maxLines, double& height)
{
    layout.beginLayout();
    int count = 0;
    double y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
        if (++count >= maxLines)
            break;
    }
    layout.endLayout();
    height = y;
    return count;
}

} // namespace

QList<QTextLayout::FormatRange> macMatchFormats(const QString& text, const QString& query, const QColor& tint)
{
    QList<QTextLayout::FormatRange> formats;
    for (const TextRange& range : queryMatchRanges(query, text)) {
        QTextLayout::FormatRange format;
        format.start = int(range.location);
        format.length = int(range.length);
        format.format.setBackground(tint);
        formats.append(format);
    }
    return formats;
}

MacMarkedTextLayout macMarkedTextLayout(const QString& text, const QList<QTextLayout::FormatRange>& formats,
                                        const QFont& font, double width, int maxLines)
{
    MacMarkedTextLayout out;
    QTextOption option(Qt::AlignLeading);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    out.layout = std::make_unique<QTextLayout>(text, font);
    out.layout->setTextOption(option);
    out.layout->setFormats(formats);
    out.lines = layOutLines(*out.layout, width, maxLines + 1, out.height);
    if (out.lines > maxLines) {
        // The last line takes the rest of the words, cut to fit with an ellipsis.
        const int start = out.layout->lineAt(maxLines - 1).textStart();
        const QString tail = QFontMetricsF(font).elidedText(text.mid(start), Qt::ElideRight, width);
        const qsizetype kept = start + std::max<qsizetype>(0, tail.size() - 1);
        QList<QTextLayout::FormatRange> cut;
        for (QTextLayout::FormatRange range : formats) {
            if (range.start >= kept)
                continue;
            range.length = int(std::min<qsizetype>(range.start + range.length, kept) - range.start);
            cut.append(range);
        }
        out.layout = std::make_unique<QTextLayout>(text.left(start) + tail, font);
        out.layout->setTextOption(option);
        out.layout->setFormats(cut);
        out.lines = layOutLines(*out.layout, width, maxLines, out.height);
        out.cut = true;
    }
    out.firstAscent = out.lines > 0 ? out.layout->lineAt(0).ascent() : QFontMetricsF(font).ascent();
    return out;
}

MacSearchResultRow::MacSearchResultRow(ThirdClick thirdClick, QWidget* parent) : QWidget(parent), m_thirdClick(thirdClick)
{
}

void MacSearchResultRow::setChosen(bool chosen)
{
    if (m_state.isSelected == chosen)
        return;
    m_state.isSelected = chosen;
    refreshState();
    if (QAccessible::isActive()) {
        QAccessible::State changed;
        changed.selected = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }
}

void MacSearchResultRow::setListHasKeyboard(bool hasKeyboard)
{
    m_state.isKeyFocused = hasKeyboard;
    refreshState();
}

void MacSearchResultRow::refreshState()
{
    if (m_surface)
        m_surface->setState(m_state);
}

void MacSearchResultRow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !clickArea().contains(event->position().toPoint())) {
        QWidget::mousePressEvent(event);
        return;
    }
    // A press soon after a double click is the third click of the run.
    const bool third = m_doubleClickAt && event->timestamp() - *m_doubleClickAt <= qulonglong(QApplication::doubleClickInterval());
    m_doubleClickAt.reset();
    m_pressCounts = !(third && m_thirdClick == ThirdClick::ignored);
    event->accept();
}

void MacSearchResultRow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    if (!std::exchange(m_pressCounts, false) || !clickArea().contains(event->position().toPoint()))
        return;
    macRouteRowClick(
        macClassifyRowClick(event),
        [this](MacRowClick) {
            if (onShow)
                onShow();
        },
        [] {});
}

void MacSearchResultRow::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    m_pressCounts = false;
    m_doubleClickAt = event->timestamp();
    macRouteRowClick(
        macClassifyRowClick(event), [](MacRowClick) {},
        [this] {
            if (onGo)
                onGo();
        });
}

void MacSearchResultRow::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    m_state.hovering = true;
    refreshState();
}

void MacSearchResultRow::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    m_state.hovering = false;
    refreshState();
}

} // namespace tev
