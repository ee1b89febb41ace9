#include "TevMac/Day/TodoDetailsDayLines.h"

#include "Platform/Foundation/Locale.h"
#include "TevMac/Kit/TevFontMemo.h"
#include "TevMac/Models/CapitalizingFirstLetter.h"
#include "TevMac/Models/DayHelpers.h"
#include "TevMac/Models/ModelText.h"

#include <QFontMetricsF>
#include <cmath>

namespace tev {

namespace {

constexpr double detailsColumnWidth = 240;

QString detailsDate(Date date, Date reference, const Calendar& calendar, bool shortWeekday)
{
    const bool sameYear = calendar.isDate(date, reference, CalendarComponent::year);
    const QString weekday = shortWeekday ? QStringLiteral("EEE") : QStringLiteral("EEEE");
    return localizedDateString(date, (sameYear ? QString() : QStringLiteral("y")) + weekday + QStringLiteral("MMMMd"));
}

QString detailsNonBreaking(QString text)
{
    text.replace(u' ', QChar(0x00A0));
    text.replace(u'-', QChar(0x2011));
    text.replace(QChar(0x2010), QChar(0x2011));
    return text;
}

double detailsWidth(const QString& text, TevFontMemo::Weight weight)
{
    return QFontMetricsF(TevFontMemo::system(13, weight)).horizontalAdvance(text);
}

} // namespace

bool todoDetailsLineFitsWithChevron(const QString& text, double width)
{
    return std::ceil(detailsWidth(text, TevFontMemo::Weight::regular) + 6
                     + detailsWidth(QStringLiteral("›"), TevFontMemo::Weight::semibold))
           <= width;
}

bool todoDetailsLineFits(const QString& text, double width)
{
    return std::ceil(detailsWidth(text, TevFontMemo::Weight::regular)) <= width;
}

QString todoDetailsDayLine(Date day, Date reference, const Calendar& calendar)
{
    const Locale locale = Locale::current();
    const QString full = capitalizingFirstLetter(detailsDate(day, reference, calendar, false), locale);
    if (todoDetailsLineFitsWithChevron(full, detailsColumnWidth))
        return full;
    return capitalizingFirstLetter(detailsDate(day, reference, calendar, true), locale);
}

bool todoDetailsUsesShortWeekday(const Todo& todo, Date reference, const Calendar& calendar)
{
    const auto completedAt = todo.isCompleted ? todo.completedAt : std::nullopt;
    const QString due = capitalizingFirstLetter(detailsDate(todo.dueDate, reference, calendar, false), Locale::current());
    if (!todoDetailsLineFitsWithChevron(due, detailsColumnWidth))
        return true;
    if (!completedAt)
        return false;
    return !todoDetailsLineFits(detailsNonBreaking(detailsDate(*completedAt, reference, calendar, false)),
                                detailsColumnWidth);
}

std::optional<QString> todoCompletedOnLine(const Todo& todo, Date reference, const Calendar& calendar)
{
    if (!todo.isCompleted)
        return std::nullopt;
    if (!todo.completedAt)
        return ModelText::localized(QStringLiteral("Completed"));
    const bool shortWeekday = todoDetailsUsesShortWeekday(todo, reference, calendar);
    const QString date = detailsNonBreaking(detailsDate(*todo.completedAt, reference, calendar, shortWeekday));
    return ModelText::format(QStringLiteral("Completed %@"), {date});
}

} // namespace tev
