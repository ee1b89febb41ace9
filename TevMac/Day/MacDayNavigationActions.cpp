#include "TevMac/Day/MacDayNavigationActions.h"

#include <QCoreApplication>

namespace tev {

namespace {
using NavUnit = MacPagingUnit;

QString navTr(const char* text, const char* comment)
{
    return QCoreApplication::translate("MacDayNavigationActions", text, comment);
}
} // namespace

QString macPreviousMenuTitle(MacPagingUnit unit)
{
    switch (unit) {
    case NavUnit::day: return navTr("Previous Day", "Go menu: page the visible day back");
    case NavUnit::week: return navTr("Previous Week", "Go menu: page the visible week back");
    case NavUnit::month: return navTr("Previous Month", "Go menu: page the visible month back");
    }
    return {};
}

QString macNextMenuTitle(MacPagingUnit unit)
{
    switch (unit) {
    case NavUnit::day: return navTr("Next Day", "Go menu: page the visible day forward");
    case NavUnit::week: return navTr("Next Week", "Go menu: page the visible week forward");
    case NavUnit::month: return navTr("Next Month", "Go menu: page the visible month forward");
    }
    return {};
}

} // namespace tev
