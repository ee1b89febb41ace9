#pragma once

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Date.h"

#include <QString>
#include <functional>

namespace tev {

// How a dated pane pages through time; read by the Go menu and the head's paging controls.
struct MacDayNavigationActions {
    enum class Unit { day, week, month };

    std::function<void()> previousDay;
    std::function<void()> nextDay;
    std::function<void()> goToToday;
    bool canGoForward = true;
    bool isOnToday = false;
    Unit unit = Unit::day;

    static QString previousMenuTitle(Unit unit);
    static QString nextMenuTitle(Unit unit);
    static QString previousHeaderLabel(Unit unit);
    static QString nextHeaderLabel(Unit unit);
    static QString previousHeaderTooltip(Unit unit);
    static QString nextHeaderTooltip(Unit unit);
};

// The first instant of the month holding `date` in `calendar` (its zone included); the date
// itself when the calendar cannot form it.
Date monthStart(Date date, const Calendar& calendar);

} // namespace tev
