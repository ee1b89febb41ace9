#include "TevMac/Models/DayHelpers.h"

#include "Platform/Foundation/AppDefaults.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/NotificationNames.h"
#include "TevMac/Models/ModelText.h"
#include "TevMac/Models/WeekStart.h"

#include <QHash>
#include <atomic>
#include <mutex>

namespace tev {

namespace {

UserDefaults* dayHelpersGroupDefaults()
{
    if (isRunningUnitTests())
        return testGroupDefaults();
    static std::shared_ptr<UserDefaults> group = UserDefaults::appGroup();
    return group.get();
}

// -1 not read yet, else 0 or 1.
std::atomic<int> g_separatesEvents{-1};

std::optional<Date> dayHelpersOpenDay(Date now, const Calendar& calendar, int boundaryHour, Date today)
{
    if (calendar.component(CalendarComponent::hour, now) < boundaryHour)
        return calendar.date(CalendarComponent::day, -1, today).value_or(today);
    return today;
}

} // namespace

bool separatesEventsFromTodos()
{
    int flag = g_separatesEvents.load();
    if (flag < 0) {
        UserDefaults* defaults = dayHelpersGroupDefaults();
        flag = defaults && defaults->boolValue(QStringLiteral("TevSeparateEventsFromTodos")) ? 1 : 0;
        g_separatesEvents.store(flag);
    }
    return flag == 1;
}

void setSeparatesEventsFromTodos(bool separate)
{
    if (separatesEventsFromTodos() == separate)
        return;
    if (UserDefaults* defaults = dayHelpersGroupDefaults())
        defaults->set(QStringLiteral("TevSeparateEventsFromTodos"), separate);
    g_separatesEvents.store(separate ? 1 : 0);
    NotificationCenter::defaultCenter().post(QString::fromLatin1(NotificationNames::TevDayPlanLayoutChanged));
}

int firstWeekday()
{
    std::optional<QString> text = appDefaults().string(QString::fromLatin1(WeekStarts::defaultsKey));
    if (!text) {
        if (UserDefaults* group = dayHelpersGroupDefaults())
            text = group->string(QStringLiteral("weekStart"));
    }
    return text && *text == QLatin1String("monday") ? 2 : 1;
}

QStringList weekdaysStartingAt(const QStringList& sundayFirst, int firstWeekday)
{
    int offset = (firstWeekday - 1) % 7;
    if (offset < 0)
        offset += 7;
    if (offset == 0 || sundayFirst.size() < offset)
        return sundayFirst;
    return sundayFirst.mid(offset) + sundayFirst.mid(0, offset);
}

std::vector<Date> eventProjectionDays(Date now, const Calendar& calendar, int boundaryHour)
{
    const Date today = calendar.startOfDay(now);
    const Date open = *dayHelpersOpenDay(now, calendar, boundaryHour, today);
    std::vector<Date> days;
    for (int i = 0; i <= 7; ++i)
        if (auto day = calendar.date(CalendarComponent::day, i, open))
            days.push_back(calendar.startOfDay(*day));
    return days;
}

std::vector<Date> todoProjectionDays(Date now, const Calendar& calendar, int boundaryHour)
{
    const Date today = calendar.startOfDay(now);
    const Date open = *dayHelpersOpenDay(now, calendar, boundaryHour, today);
    Date cursor = std::min(today, open);
    const auto last = calendar.date(CalendarComponent::day, 7, today);
    if (!last)
        return {cursor};
    std::vector<Date> days;
    while (cursor <= *last) {
        days.push_back(cursor);
        const auto next = calendar.date(CalendarComponent::day, 1, cursor);
        if (!next)
            break;
        cursor = *next;
    }
    return days;
}

double partialDayFraction(Date from, Date to, const Calendar& calendar)
{
    if (!(to > from))
        return 0;
    const std::optional<int> whole = calendar.dateComponents({CalendarComponent::day}, from, to).day;
    const int n = whole && *whole > 0 ? *whole : 0;
    const auto anchor = calendar.date(CalendarComponent::day, n, from);
    if (!anchor)
        return 0;
    const Date next = calendar.date(CalendarComponent::day, n + 1, from).value_or(to);
    const double span = next.secondsSince(*anchor);
    if (!(span > 0))
        return 0;
    return std::clamp(to.secondsSince(*anchor) / span, 0.0, 1.0);
}

bool isScheduled(const std::optional<std::vector<int>>& weekdays, Date date, const Calendar& calendar)
{
    if (!weekdays || weekdays->empty())
        return true;
    const int weekday = calendar.component(CalendarComponent::weekday, date);
    return std::find(weekdays->begin(), weekdays->end(), weekday) != weekdays->end();
}

DateFormatter cachedDateFormatter(const QString& key, const Locale& locale, const TimeZone& timeZone,
                                  const std::function<void(DateFormatter&)>& configure)
{
    static std::mutex lock;
    static QHash<QString, DateFormatter> cache;
    const QString fullKey = key + QLatin1Char('|') + locale.identifier() + QLatin1Char('|') + locale.hourCycleName()
                            + QLatin1Char('|') + timeZone.identifier();
    {
        std::lock_guard guard(lock);
        const auto found = cache.constFind(fullKey);
        if (found != cache.cend())
            return *found;
    }
    // Built outside the lock: making a formatter is slow, and two threads that miss together
    // each get a usable one.
    DateFormatter formatter;
    formatter.setLocale(locale);
    formatter.setTimeZone(timeZone);
    configure(formatter);
    std::lock_guard guard(lock);
    cache.insert(fullKey, formatter);
    return formatter;
}

DateFormatter cachedTemplateDateFormatter(const QString& key, const Locale& locale, const TimeZone& timeZone,
                                          const QString& formatTemplate)
{
    return cachedDateFormatter(key, locale, timeZone,
                               [&](DateFormatter& f) { f.setLocalizedDateFormatFromTemplate(formatTemplate); });
}

DateFormatter cachedFixedDateFormatter(const QString& key, const Locale& locale, const TimeZone& timeZone,
                                       const QString& format)
{
    return cachedDateFormatter(key, locale, timeZone, [&](DateFormatter& f) { f.setDateFormat(format); });
}

QString localizedDateString(Date date, const QString& formatTemplate)
{
    return cachedTemplateDateFormatter(QStringLiteral("t|") + formatTemplate, Locale::current(), TimeZone::current(),
                                       formatTemplate)
        .string(date);
}

QString fixedFormatDateString(Date date, const QString& format)
{
    return cachedFixedDateFormatter(QStringLiteral("f|") + format, Locale::current(), TimeZone::current(), format)
        .string(date);
}

QString shortTimeLabel(Date date, const Locale& locale, const TimeZone& timeZone)
{
    Calendar gregorian(timeZone, locale);
    const int minute = gregorian.component(CalendarComponent::minute, date);
    if (locale.uses12HourClock()) {
        const QString format = minute != 0 ? QStringLiteral("h:mma") : QStringLiteral("ha");
        return cachedFixedDateFormatter(QStringLiteral("c12|") + format, locale, timeZone, format)
            .string(date)
            .toLower();
    }
    return cachedDateFormatter(QStringLiteral("c24"), locale, timeZone, [&](DateFormatter& f) {
               const QString pattern = dateFormatFromTemplate(QStringLiteral("Hmm"), locale);
               f.setDateFormat(pattern.isEmpty() ? QStringLiteral("HH:mm") : pattern);
           })
        .string(date);
}

QString shortTimeLabel(Date date) { return shortTimeLabel(date, Locale::current(), TimeZone::current()); }

QString hourLabel(int hour, const Locale& locale)
{
    const Calendar gmt(TimeZone::utc(), locale);
    const Date date = gmt.date(2001, 1, 1, hour, 0).value_or(Date::fromSecondsSince2001(hour * 3600.0));
    return shortTimeLabel(date, locale, TimeZone::utc());
}

QString shortMonthLabel(int month)
{
    static const char* const labels[] = {"Jan", "Feb", "March", "April", "May", "June",
                                         "July", "Aug", "Sept", "Oct", "Nov", "Dec"};
    if (month < 1 || month > 12)
        return {};
    return ModelText::localized(QString::fromLatin1(labels[month - 1]));
}

QString monogramInitial(const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("?");
    const char32_t first = trimmed.toUcs4().front();
    if (!QChar::isLetter(first))
        return QStringLiteral("#");
    return QString::fromUcs4(&first, 1).toUpper();
}

} // namespace tev
