#include "TevMac/App/MacWindowFit.h"

#include <algorithm>

namespace tev::MacWindowFit {

namespace {
QSize room(QRect available, QMargins frame)
{
    return QSize(std::max(1, available.width() - frame.left() - frame.right()),
                 std::max(1, available.height() - frame.top() - frame.bottom()));
}
} // namespace

QSize fittedMinimum(QSize minimum, QRect available, QMargins frame)
{
    if (!available.isValid())
        return minimum;
    return minimum.boundedTo(room(available, frame));
}

QSize fittedSize(QSize wanted, QSize minimum, QRect available, QMargins frame)
{
    if (!available.isValid())
        return wanted.expandedTo(minimum);
    return wanted.expandedTo(fittedMinimum(minimum, available, frame)).boundedTo(room(available, frame));
}

QPoint fittedPosition(QPoint at, QSize size, QRect available, QMargins frame)
{
    if (!available.isValid())
        return at;
    // The frame's top-left corner, kept inside; a frame larger than the room sits at its start.
    const QRect outer(at - QPoint(frame.left(), frame.top()), size.grownBy(frame));
    const int x = std::clamp(outer.x(), available.left(), std::max(available.left(), available.right() + 1 - outer.width()));
    const int y = std::clamp(outer.y(), available.top(), std::max(available.top(), available.bottom() + 1 - outer.height()));
    return QPoint(x + frame.left(), y + frame.top());
}

} // namespace tev::MacWindowFit
