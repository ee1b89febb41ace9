#include "TevMac/Kit/MacHabitDaysLayout.h"

#include <QWidget>
#include <cmath>

namespace tev {

namespace MacHabitDaysGeometry {

QSizeF size(double minWidth, double spacing, const std::vector<QSizeF>& presetsIdeal,
            const std::function<double(double width)>& daysHeight)
{
    if (presetsIdeal.size() != 2)
        return {};
    const QSizeF presets = presetsIdeal.front();
    const double width = std::max(minWidth, presets.width());
    return {width, presets.height() + spacing + daysHeight(width)};
}

std::vector<QRectF> place(const QRectF& bounds, double spacing, bool picksLead, const std::vector<QSizeF>& presetsIdeal,
                          const std::function<double(double width)>& daysHeight)
{
    if (presetsIdeal.size() != 2)
        return {};
    const QSizeF presets = presetsIdeal.front();
    QRectF first(QPointF(), presets);
    if (picksLead)
        first.moveTopLeft(QPointF(bounds.left() - presetsLeadOffset, bounds.top()));
    else
        first.moveTopLeft(QPointF(bounds.center().x() - presets.width() / 2, bounds.top()));
    const QRectF second(bounds.left(), bounds.top() + presets.height() + spacing, bounds.width(),
                        daysHeight(bounds.width()));
    return {first, second};
}

} // namespace MacHabitDaysGeometry

MacHabitDaysLayout::MacHabitDaysLayout(double minWidth, double spacing, bool picksLead, QWidget* parent)
    : QLayout(parent), m_minWidth(minWidth), m_spacing(spacing), m_picksLead(picksLead)
{
    setContentsMargins(0, 0, 0, 0);
}

MacHabitDaysLayout::~MacHabitDaysLayout()
{
    for (QLayoutItem* item : m_items)
        delete item;
}

void MacHabitDaysLayout::addItem(QLayoutItem* item) { m_items.push_back(item); }

QLayoutItem* MacHabitDaysLayout::itemAt(int index) const
{
    return index >= 0 && index < count() ? m_items[size_t(index)] : nullptr;
}

QLayoutItem* MacHabitDaysLayout::takeAt(int index)
{
    if (index < 0 || index >= count())
        return nullptr;
    QLayoutItem* item = m_items[size_t(index)];
    m_items.erase(m_items.begin() + index);
    return item;
}

// The geometry rules see one size per child; only the first (the presets' ideal) is read.
std::vector<QSizeF> MacHabitDaysLayout::ideal() const
{
    std::vector<QSizeF> sizes;
    for (QLayoutItem* item : m_items)
        sizes.push_back(QSizeF(item->sizeHint()));
    return sizes;
}

std::function<double(double)> MacHabitDaysLayout::daysHeight() const
{
    QLayoutItem* days = m_items.size() == 2 ? m_items[1] : nullptr;
    return [days](double width) -> double {
        if (!days)
            return 0;
        // The row's own answer, not a cached item's.
        if (const QWidget* widget = days->widget(); widget && widget->hasHeightForWidth())
            return widget->heightForWidth(int(std::lround(width)));
        return days->hasHeightForWidth() ? days->heightForWidth(int(std::lround(width))) : days->sizeHint().height();
    };
}

QSize MacHabitDaysLayout::sizeHint() const
{
    const QSizeF size = MacHabitDaysGeometry::size(m_minWidth, m_spacing, ideal(), daysHeight());
    return QSize(int(std::ceil(size.width())), int(std::ceil(size.height())));
}

void MacHabitDaysLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    const auto placed = MacHabitDaysGeometry::place(QRectF(rect), m_spacing, m_picksLead, ideal(), daysHeight());
    for (size_t i = 0; i < placed.size(); ++i)
        m_items[i]->setGeometry(placed[i].toAlignedRect());
}

} // namespace tev
