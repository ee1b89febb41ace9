#include "TevMac/Day/MacDayCompanionView.h"

#include <cmath>

namespace tev {

MacDayCompanionView::MacDayCompanionView(MacDayCompanion& companion, Date openDay, std::optional<double> regionHeight,
                                         std::function<void(Date)> onPickDay, std::function<void()> onLeaveMonths,
                                         QWidget* parent)
    : QWidget(parent), m_companion(companion)
{
    std::optional<double> room;
    if (regionHeight && std::isfinite(*regionHeight) && *regionHeight > 0)
        room = *regionHeight - 36;
    MacDayMonths::Actions actions;
    actions.onMarkedMonths = [this](const std::vector<Date>& months) { m_companion.markMonths(months); };
    actions.onDropRow = [this](const QString& key, Date day) { return m_companion.dropRow(key, day); };
    actions.dropLights = [this](Date day) { return m_companion.lightsDrop(day); };
    actions.onPickDay = std::move(onPickDay);
    actions.onLeave = std::move(onLeaveMonths);
    m_months = new MacDayMonths(companion.day(), openDay, companion.months(), room, std::move(actions), this);
    connect(&companion, &MacDayCompanion::dottedDaysChanged, m_months,
            [this] { m_months->setDottedDays(m_companion.dottedDays()); });
    m_months->setDottedDays(companion.dottedDays());
    // The column follows the page's day however it moves (paging, a pick, the open day).
    connect(&companion, &MacDayCompanion::dayChanged, this, &MacDayCompanionView::followCompanion);
    setFixedHeight(m_months->height());
}

void MacDayCompanionView::setDay(Date day, Date openDay)
{
    m_companion.setDay(day, openDay);
    followCompanion();
}

void MacDayCompanionView::followCompanion()
{
    m_months->setMonths(m_companion.months());
    m_months->setOpenDay(m_companion.openDay());
    m_months->setDay(m_companion.day());
}

void MacDayCompanionView::resizeEvent(QResizeEvent*)
{
    m_months->setGeometry(rect());
}

void MacDayCompanionView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_companion.refreshTodoDays();
}

void MacDayCompanionView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_companion.stopReading();
}

} // namespace tev
