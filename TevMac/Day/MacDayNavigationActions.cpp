#include "TevMac/Day/MacDayNavigationActions.h"

#include <QCoreApplication>

namespace tev {

namespace {
using NavUnit = MacDayNavigationActions::Unit;

QString navTr(const char* text, const char* comment)
{
    return QCoreApplication::translate("MacDayNavigationActions", text, comment);
}
} // namespace

QString MacDayNavigationActions::previousMenuTitle(Unit unit)
{
    switch (unit) {
    case NavUnit::day: return navTr("Previous Day", "Go menu: page the visible day back");
    case NavUnit::week: return navTr("Previous Week", "Go menu: page the visible week back");
    case NavUnit::month: return navTr("Previous Month", "Go menu: page the visible month back");
    }
    return {};
}

QString MacDayNavigationActions::nextMenuTitle(Unit unit)
{
    switch (unit) {
    case NavUnit::day: return navTr("Next Day", "Go menu: page the visible day forward");
    case NavUnit::week: return navTr("Next Week", "Go menu: page the visible week forward");
    case NavUnit::month: return navTr("Next Month", "Go menu: page the visible month forward");
    }
    return {};
}

QString MacDayNavigationActions::previousHeaderLabel(Unit unit)
{
    switch (unit) {
    case NavUnit::day: return navTr("Previous day", "Mac page header day paging");
    case NavUnit::week: return navTr("Previous week", "Mac page header week paging");
    case NavUnit::month: return navTr("Previous month", "Mac page header month paging");
    }
    return {};
}

QString MacDayNavigationActions::nextHeaderLabel(Unit unit)
{
    switch (unit) {
    case NavUnit::day: return navTr("Next day", "Mac page header day paging");
    case NavUnit::week: return navTr("Next week", "Mac page header week paging");
    case NavUnit::month: return navTr("Next month", "Mac page header month paging");
    }
    return {};
}

QString MacDayNavigationActions::previousHeaderTooltip(Unit unit)
{
    switch (unit) {
    case NavUnit::day: return navTr("Previous day (⌘←)", "Tooltip for the previous-day control");
    case NavUnit::week: return navTr("Previous week (⌘←)", "Tooltip for the previous-week control");
    case NavUnit::month: return navTr("Previous month (⌘←)", "Tooltip for the previous-month control");
    }
    return {};
}

QString MacDayNavigationActions::nextHeaderTooltip(Unit unit)
{
    switch (unit) {
    case NavUnit::day: return navTr("Next day (⌘→)", "Tooltip for the next-day control");
    case NavUnit::week: return navTr("Next week (⌘→)", "Tooltip for the next-week control");
    case NavUnit::month: return navTr("Next month (⌘→)", "Tooltip for the next-month control");
    }
    return {};
}

Date monthStart(Date date, const Calendar& calendar)
{
    const DateComponents parts = calendar.dateComponents({CalendarComponent::year, CalendarComponent::month}, date);
    DateComponents only;
    only.year = parts.year;
    only.month = parts.month;
    return calendar.date(only).value_or(date);
}

} // namespace tev
