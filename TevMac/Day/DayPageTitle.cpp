#include "TevMac/Day/DayPageTitle.h"

#include "TevMac/Models/CapitalizingFirstLetter.h"
#include "TevMac/Models/DayHelpers.h"
#include "TevMac/Kit/MacKitText.h"
#include "TevMac/Kit/TevFontMemo.h"
#include "TevMac/Models/CalendarRewind.h"

#include <QCoreApplication>
#include <QFontMetricsF>

namespace tev {

namespace {

QString dayTitleText(const char* source, const char* comment)
{
    return QCoreApplication::translate("DayPageTitle", source, comment);
}

// The title before capitalising, without the birthday.
QString dayTitleWords(Date day, Date openDay, const Calendar& calendar)
{
    if (calendar.isDate(day, openDay))
        return dayTitleText("Today", "Day page title: the open day");
    const Date openStart = calendar.startOfDay(openDay);
    const auto yesterday = calendar.date(CalendarComponent::day, -1, openStart);
    if (yesterday && calendar.isDate(day, *yesterday))
        return dayTitleText("Yesterday", "Day page title: the day before the open day");
    const auto tomorrow = calendar.date(CalendarComponent::day, 1, openStart);
    if (tomorrow && calendar.isDate(day, *tomorrow))
        return dayTitleText("Tomorrow", "Day page title: the day after the open day");
    Calendar week = calendar;
    week.setFirstWeekday(firstWeekday() == 2 ? 2 : 1);
    if (week.isDate(day, openDay, CalendarComponent::weekOfYear))
        return localizedDateString(day, QStringLiteral("EEEE"));
    if (calendar.isDate(day, openDay, CalendarComponent::year))
        return localizedDateString(day, QStringLiteral("MMMMd"));
    return localizedDateString(day, QStringLiteral("yMMMMd"));
}

} // namespace

QString dayPageTitle(Date day, Date openDay, std::optional<Date> birthday, const Calendar& calendar)
{
    if (birthday && calendar.isDate(day, openDay)) {
        Calendar gregorian;
        gregorian.setTimeZone(calendar.timeZone());
        if (gregorian.component(CalendarComponent::month, *birthday) == gregorian.component(CalendarComponent::month, day)
            && gregorian.component(CalendarComponent::day, *birthday) == gregorian.component(CalendarComponent::day, day))
            return dayTitleText("Happy birthday!", "Day page title on the person's birthday");
    }
    return capitalizingFirstLetter(dayTitleWords(day, openDay, calendar), Locale::current());
}

DayTitleForm dayPageTitleForm(Date day, Date openDay, const Calendar& calendar)
{
    const QString title = dayTitleWords(day, openDay, calendar);
    if (title == localizedDateString(day, QStringLiteral("EEEE")))
        return DayTitleForm::weekday;
    if (title == localizedDateString(day, QStringLiteral("MMMMd")) || title == localizedDateString(day, QStringLiteral("yMMMMd")))
        return DayTitleForm::date;
    return DayTitleForm::relative;
}

QString dayPageDateLine(Date day, Date openDay, DayTitleForm form, const Calendar& calendar)
{
    const bool sameYear = calendar.isDate(day, openDay, CalendarComponent::year);
    QString formatTemplate;
    switch (form) {
    case DayTitleForm::relative: formatTemplate = sameYear ? "EEEEMMMMd" : "EEEEMMMMdyyyy"; break;
    case DayTitleForm::weekday: formatTemplate = sameYear ? "MMMMd" : "MMMMdyyyy"; break;
    case DayTitleForm::date: formatTemplate = "EEEE"; break;
    }
    return capitalizingFirstLetter(localizedDateString(day, formatTemplate), Locale::current());
}

namespace {

MacDayTitleHooks& dayTitleHooks()
{
    static MacDayTitleHooks hooks;
    return hooks;
}

struct DayTitleMemo {
    QString key;
    QStringList titles;
};

DayTitleMemo& dayTitleMemo()
{
    static DayTitleMemo memo;
    return memo;
}

QString weekTitleText(const char* source, const char* comment)
{
    return QCoreApplication::translate("WeekTitle", source, comment);
}

} // namespace

MacWeekTitleKind weekTitleKind(int daysFromOpenWeek)
{
    switch (daysFromOpenWeek) {
    case 0:
        return MacWeekTitleKind::thisWeek;
    case 7:
        return MacWeekTitleKind::nextWeek;
    case -7:
        return MacWeekTitleKind::lastWeek;
    default:
        return MacWeekTitleKind::weekOf;
    }
}

QString weekTitle(MacWeekTitleKind kind, Date start)
{
    switch (kind) {
    case MacWeekTitleKind::thisWeek:
        return weekTitleText("This week", "Calendar week page name for the current week (a noun phrase, the "
                                          "sibling of Next week / Last week)");
    case MacWeekTitleKind::nextWeek:
        return weekTitleText("Next week", "Calendar week page name for the coming week");
    case MacWeekTitleKind::lastWeek:
        return weekTitleText("Last week", "Calendar week page name for the week before");
    case MacWeekTitleKind::weekOf:
        break;
    }
    return weekTitleText("Week of %1", "Calendar week page name. %1 is a date like September 14")
        .arg(localizedDateString(start, QStringLiteral("MMMMd")));
}

void setMacDayTitleHooks(MacDayTitleHooks hooks)
{
    dayTitleHooks() = std::move(hooks);
    dayTitleMemo() = {};
}

QStringList macDayTitle(Date day, const Calendar& calendar)
{
    const MacDayTitleHooks& hooks = dayTitleHooks();
    const std::optional<Date> birthday = hooks.birthday ? hooks.birthday() : std::nullopt;
    bool birthdayMatch = false;
    if (birthday) {
        Calendar gregorian;
        gregorian.setTimeZone(calendar.timeZone());
        birthdayMatch = gregorian.component(CalendarComponent::month, *birthday) == gregorian.component(CalendarComponent::month, day)
                     && gregorian.component(CalendarComponent::day, *birthday) == gregorian.component(CalendarComponent::day, day);
    }
    const int year = calendar.component(CalendarComponent::year, day);
    const Locale locale = Locale::current();
    const QString key = QStringLiteral("%1|%2|%3|%4")
                            .arg(year)
                            .arg(locale.identifier(), calendar.timeZone().identifier(),
                                 birthdayMatch ? QStringLiteral("true") : QStringLiteral("false"));
    DayTitleMemo& memo = dayTitleMemo();
    if (memo.key == key && !memo.titles.isEmpty())
        return memo.titles;

    QStringList titles;
    for (const MacWeekTitleKind kind : {MacWeekTitleKind::thisWeek, MacWeekTitleKind::nextWeek, MacWeekTitleKind::lastWeek})
        titles.append(weekTitle(kind, day));
    for (int month = 1; month <= 12; ++month) {
        DateComponents parts;
        parts.year = year;
        parts.month = month;
        if (const std::optional<Date> first = calendar.date(parts))
            titles.append(macFormattedDate(*first, QStringLiteral("MMMMyyyy"), locale));
    }
    if (hooks.widestTimelineTitle)
        if (const std::optional<QString> widest = hooks.widestTimelineTitle())
            titles.append(*widest);
    if (birthdayMatch)
        titles.append(dayTitleText("Happy birthday!", "Calendar day title on the person's birthday, in place of the weekday"));
    memo = DayTitleMemo{key, titles};
    return titles;
}

} // namespace tev

namespace tev {

QStringList timelineDistancePhrases()
{
    using Ahead = CalendarRewind::Ahead;
    QStringList phrases;
    const auto ahead = [&phrases](Ahead::Kind kind, std::int64_t count) {
        phrases.append(CalendarRewind::title(CalendarRewind::Relation::aheadBy(Ahead {kind, count})));
    };
    ahead(Ahead::Kind::tomorrow, 0);
    for (int n = 2; n <= 6; ++n)
        ahead(Ahead::Kind::days, n);
    for (int n = 1; n <= 4; ++n)
        ahead(Ahead::Kind::weeks, n);
    for (int n = 1; n <= 11; ++n)
        ahead(Ahead::Kind::months, n);
    for (int n = 1; n <= 10; ++n)
        ahead(Ahead::Kind::years, n);
    phrases.append(JournalRewind::Distance::yesterday().title());
    for (int n = 1; n <= 20; ++n)
        phrases.append(JournalRewind::Distance::years(n).title());
    return phrases;
}

std::optional<QString> widestPhrase(const QStringList& phrases)
{
    if (phrases.isEmpty())
        return std::nullopt;
    QFont font = TevFontMemo::serif(32, TevFontMemo::Weight::bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, -0.6);
    const QFontMetricsF metrics(font);
    std::optional<QString> widest;
    double widestWidth = -1;
    for (const QString& phrase : phrases) {
        const double width = metrics.horizontalAdvance(phrase);
        if (width > widestWidth) {
            widest = phrase;
            widestWidth = width;
        }
    }
    return widest;
}

} // namespace tev
