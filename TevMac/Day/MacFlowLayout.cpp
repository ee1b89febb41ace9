#include "TevMac/Day/MacFlowLayout.h"

#include <QWidget>
#include <cmath>
#include <limits>

namespace tev {

MacFlowLayout::MacFlowLayout(double horizontalSpacing, double verticalSpacing, QWidget* parent)
    : QLayout(parent), m_horizontal(horizontalSpacing), m_vertical(verticalSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

MacFlowLayout::~MacFlowLayout()
{
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

std::vector<MacFlowLayout::Row> MacFlowLayout::rows(const std::vector<QSizeF>& sizes, double maxWidth,
                                                    double horizontalSpacing, double verticalSpacing)
{
    std::vector<Row> result;
    Row current;
    double y = 0;
    double rowHeight = 0;
    double x = 0;
    const auto close = [&] {
        current.y = y;
        current.width = x - horizontalSpacing;
        current.height = rowHeight;
        result.push_back(current);
        current = Row{};
    };
    for (int i = 0; i < int(sizes.size()); ++i) {
        const QSizeF size = sizes[size_t(i)];
        if (!current.indices.empty() && maxWidth < x + size.width()) {
            close();
            y += rowHeight + verticalSpacing;
            rowHeight = 0;
            x = 0;
        }
        current.indices.push_back(i);
        rowHeight = std::max(rowHeight, size.height());
        x += size.width() + horizontalSpacing;
    }
    if (!current.indices.empty())
        close();
    return result;
}

QSizeF MacFlowLayout::sizeThatFits(const std::vector<QSizeF>& sizes, std::optional<double> width,
                                   double horizontalSpacing, double verticalSpacing)
{
    const double wrap = width.value_or(std::numeric_limits<double>::infinity());
    const auto broken = rows(sizes, wrap, horizontalSpacing, verticalSpacing);
    const double height = broken.empty() ? 0 : broken.back().y + broken.back().height;
    if (std::isfinite(wrap))
        return {wrap, height};
    double widest = 0;
    for (const Row& row : broken)
        widest = std::max(widest, row.width);
    return {widest, height};
}

void MacFlowLayout::addItem(QLayoutItem* item) { m_items.append(item); }
int MacFlowLayout::count() const { return int(m_items.size()); }
QLayoutItem* MacFlowLayout::itemAt(int index) const { return m_items.value(index); }

QLayoutItem* MacFlowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

std::vector<QSizeF> MacFlowLayout::childSizes() const
{
    std::vector<QSizeF> sizes;
    sizes.reserve(size_t(m_items.size()));
    for (QLayoutItem* item : m_items)
        sizes.emplace_back(item->sizeHint());
    return sizes;
}

QSize MacFlowLayout::sizeHint() const
{
    return sizeThatFits(childSizes(), std::nullopt, m_horizontal, m_vertical).toSize();
}

QSize MacFlowLayout::minimumSize() const
{
    QSize widest;
    for (QLayoutItem* item : m_items)
        widest = widest.expandedTo(item->minimumSize());
    return widest;
}

int MacFlowLayout::heightForWidth(int width) const
{
    return int(std::ceil(sizeThatFits(childSizes(), double(width), m_horizontal, m_vertical).height()));
}

void MacFlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    const auto sizes = childSizes();
    for (const Row& row : rows(sizes, rect.width(), m_horizontal, m_vertical)) {
        double x = rect.left();
        for (int i : row.indices) {
            const QSizeF size = sizes[size_t(i)];
            m_items[i]->setGeometry(QRect(QPoint(int(x), int(rect.top() + row.y)), size.toSize()));
            x += size.width() + m_horizontal;
        }
    }
}

} // namespace tev
