#include "TevMac/Kit/MacPageListSource.h"

#include <QEvent>

#include <algorithm>

namespace tev {

std::optional<QRectF> macPageListFrame(const QWidget* listColumn, const QWidget* space, bool reports, double maxWidth)
{
    if (!reports || !listColumn || !space)
        return std::nullopt;
    const QPointF origin = space->mapFromGlobal(listColumn->mapToGlobal(QPointF(0, 0)));
    const QSizeF size(std::min(maxWidth, double(listColumn->width())), listColumn->height());
    QRectF frame(origin, size);
    if (listColumn->layoutDirection() == Qt::RightToLeft)
        frame.moveRight(origin.x() + listColumn->width());
    return frame.adjusted(36, 0, -36, 0);
}

MacColumnListSource::MacColumnListSource(QWidget* column, double stripWidth)
    : MacPageListSource(column), m_column(column), m_stripWidth(stripWidth)
{
    column->installEventFilter(this);
}

std::optional<QRectF> MacColumnListSource::listFrame(const QWidget* space) const
{
    return macPageListFrame(m_column, space, m_measure.has_value(), m_stripWidth);
}

bool MacColumnListSource::eventFilter(QObject* watched, QEvent* event)
{
    // The first resize is the first measure; the follower sees the resize itself.
    if (watched == m_column && event->type() == QEvent::Resize) {
        const std::optional<double> measure = double(m_column->width());
        if (measure != m_measure) {
            m_measure = measure;
            emit listChanged();
        }
    }
    return false;
}

} // namespace tev
