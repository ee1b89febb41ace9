#include "MacRowDropArea.h"

#include "MacKitAccessible.h"
#include "MacKitPainting.h"
#include "TevMac/Theme/ThemeShapeStyles.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>

namespace tev {

MacDropIndicator::MacDropIndicator(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    macSetAccessible(this, MacAccessibleDescription::hidden());
    hide();
}

void MacDropIndicator::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), macColor(ThemeInkStyle{}.resolve(ThemeEnvironmentValues::of(this))));
}

namespace {
QRectF macRowRectIn(const QWidget* row, const QWidget* list)
{
    return QRectF(QPointF(row->mapTo(list, QPoint(0, 0))), QSizeF(row->size()));
}
} // namespace

MacRowDropArea::MacRowDropArea(QWidget* list, double dropOutset)
    : QObject(list), m_list(list), m_outset(dropOutset), m_indicator(new MacDropIndicator(list))
{
    list->setAcceptDrops(true);
    list->installEventFilter(this);
}

void MacRowDropArea::setRows(std::vector<Row> rows)
{
    m_rows = std::move(rows);
    placeIndicator();
}

void MacRowDropArea::setEdges(std::optional<QString> firstRowId, std::optional<QString> lastRowId)
{
    m_first = std::move(firstRowId);
    m_last = std::move(lastRowId);
}

std::optional<MacRowDropTarget> MacRowDropArea::zoneAt(QPointF point) const
{
    std::optional<QRectF> top, bottom;
    for (const Row& row : m_rows) {
        if (!row.widget || !row.widget->isVisible())
            continue;
        const QRectF r = macRowRectIn(row.widget, m_list);
        top = top ? std::min(*top, r, [](const QRectF& a, const QRectF& b) { return a.top() < b.top(); }) : r;
        bottom = bottom ? std::max(*bottom, r, [](const QRectF& a, const QRectF& b) { return a.bottom() < b.bottom(); }) : r;
        if (!row.isActive || point.x() < r.left() || point.x() >= r.right())
            continue;
        if (const auto above = MacRowDragging::zoneAbove(r.top(), r.height(), m_outset, point.y()))
            return MacRowDropTarget{row.id, *above};
    }
    if (top && m_first && point.y() < top->top())
        return MacRowDropTarget{*m_first, true};
    if (bottom && m_last && point.y() >= bottom->bottom())
        return MacRowDropTarget{*m_last, false};
    return std::nullopt;
}

void MacRowDropArea::setTarget(std::optional<MacRowDropTarget> target)
{
    if (target == m_target)
        return;
    m_target = std::move(target);
    placeIndicator();
    emit dropTargetChanged();
}

void MacRowDropArea::placeIndicator()
{
    if (!m_target) {
        m_indicator->hide();
        return;
    }
    const MacRowDropTarget drawn = drawnTarget(*m_target);
    for (const Row& row : m_rows) {
        if (row.id != drawn.rowId || !row.widget)
            continue;
        // Inactive rows have no zones but still show the line when it names them.
        const QRectF r = macRowRectIn(row.widget, m_list);
        const double y = drawn.above ? r.top() : r.bottom() - 3;
        m_indicator->setGeometry(QRectF(r.left(), y, r.width(), 3).toRect());
        m_indicator->raise();
        m_indicator->show();
        return;
    }
    m_indicator->hide();
}

bool MacRowDropArea::eventFilter(QObject*, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        const bool ours = drag->source() && drag->mimeData()->hasFormat(QLatin1String(macPlanRowsMimeType));
        const auto zone = ours ? zoneAt(drag->position()) : std::nullopt;
        setTarget(zone);
        if (ours)
            drag->acceptProposedAction();
        else
            drag->ignore();
        return true;
    }
    case QEvent::DragLeave:
        setTarget(std::nullopt);
        return true;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const auto zone = zoneAt(drop->position());
        const auto value = MacRowDragging::droppedRow(*drop, listed);
        setTarget(std::nullopt);
        if (!zone || !value) {
            drop->ignore();
            return true;
        }
        if (onDrop)
            onDrop(*value, *zone);
        drop->acceptProposedAction();
        return true;
    }
    default:
        return false;
    }
}

} // namespace tev
