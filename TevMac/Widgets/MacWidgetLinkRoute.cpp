#include "TevMac/Widgets/MacWidgetLinkRoute.h"

#include <QDate>
#include <QStringList>
#include <QUrl>

namespace tev {

std::optional<MacWidgetLinkRoute> MacWidgetLinkRoute::parse(const QString& link, Date today, const QString& scheme,
                                                            const Calendar& calendar)
{
    using Route = MacWidgetLinkRoute;
    const QUrl url(link);
    const QString linkScheme = url.scheme().toLower();
    if (linkScheme.isEmpty() || (linkScheme != QLatin1String("tev") && linkScheme != scheme.toLower()))
        return std::nullopt;
    const QString host = url.host().toLower(); // compared lower-cased, so QUrl's folding is harmless
    if (host.isEmpty())
        return std::nullopt;
    QStringList words;
    for (const QString& part : url.path().split(QLatin1Char('/'), Qt::SkipEmptyParts))
        words << part.toLower();
    const bool firstIsNew = !words.isEmpty() && words.first() == QLatin1String("new");
    const auto singleId = [&]() -> std::optional<Uuid> {
        return words.size() == 1 ? Uuid::fromString(words.first()) : std::nullopt;
    };

    if (host == QLatin1String("todos")) {
        if (firstIsNew)
            return std::nullopt;
        std::optional<Date> day;
        if (words.size() == 2 && words.first() == QLatin1String("day"))
            day = parseDay(words.at(1), calendar);
        return Route{Kind::calendarDay, day.value_or(today), std::nullopt};
    }
    if (host == QLatin1String("habits")) {
        if (firstIsNew)
            return Route{Kind::newHabit, std::nullopt, std::nullopt};
        if (const auto id = singleId())
            return Route{Kind::habit, std::nullopt, id};
        return Route{Kind::habitsToday, std::nullopt, std::nullopt};
    }
    if (host == QLatin1String("goal")) {
        if (const auto id = singleId())
            return Route{Kind::goal, std::nullopt, id};
        return std::nullopt;
    }
    if (host == QLatin1String("goals"))
        return firstIsNew ? std::optional(Route{Kind::newGoal, std::nullopt, std::nullopt}) : std::nullopt;
    if (host == QLatin1String("countdowns"))
        return firstIsNew ? std::optional(Route{Kind::newCountdown, std::nullopt, std::nullopt}) : std::nullopt;
    if (host == QLatin1String("notes") && words.isEmpty())
        return Route{Kind::notes, std::nullopt, std::nullopt};
    return std::nullopt;
}

std::optional<Date> MacWidgetLinkRoute::parseDay(const QString& word, const Calendar& calendar)
{
    const QStringList pieces = word.split(QLatin1Char('-'));
    if (pieces.size() != 3 || pieces[0].size() != 4 || pieces[1].size() != 2 || pieces[2].size() != 2)
        return std::nullopt;
    for (const QString& piece : pieces)
        for (const QChar c : piece)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return std::nullopt;
    const int year = pieces[0].toInt();
    const int month = pieces[1].toInt();
    const int day = pieces[2].toInt();
    // The calendar rolls out-of-range fields over; a 30 February is no day here.
    if (!QDate::isValid(year, month, day))
        return std::nullopt;
    const std::optional<Date> date = calendar.date(year, month, day);
    if (!date)
        return std::nullopt;
    return calendar.startOfDay(*date);
}

} // namespace tev
