#include "TevMac/Day/MacTypedDateRule.h"

#include "Platform/Foundation/DateFormatting.h"
#include "Platform/Foundation/NumberFormatting.h"
#include "Platform/Foundation/TextFolding.h"
#include "TevMac/Models/DayHelpers.h"

#include <QCoreApplication>
#include <QHash>
#include <QRegularExpression>

#include <cmath>
#include <mutex>

namespace tev {

namespace {

constexpr int typedMaxDays = 36525;

QStringList typedNames(const QStringList& names, const Locale& locale)
{
    QStringList out;
    for (const QString& name : names)
        out.append(MacTypedDateRule::normalized(name, locale));
    return out;
}

struct TypedWeekdayNames {
    QStringList full;
    QStringList shortNames;
};

// The names depend on the locale alone (the calendar is always the Gregorian one); kept per
// locale once read.
TypedWeekdayNames typedWeekdayNames(const Calendar& calendar, const Locale& locale)
{
    static std::mutex lock;
    static QHash<QString, TypedWeekdayNames> cache;
    {
        std::lock_guard guard(lock);
        const auto found = cache.constFind(locale.identifier());
        if (found != cache.cend())
            return *found;
    }
    Calendar local = calendar;
    local.setLocale(locale);
    const TypedWeekdayNames names{typedNames(local.weekdaySymbols(), locale),
                                  typedNames(local.shortWeekdaySymbols(), locale)};
    std::lock_guard guard(lock);
    cache.insert(locale.identifier(), names);
    return names;
}

std::optional<Date> typedAddDays(Date day, int days, const Calendar& calendar)
{
    return calendar.date(CalendarComponent::day, days, day);
}

// Reads the whole text, or nothing.
std::optional<Date> typedWholeDate(const QString& text, const DateFormatter& formatter)
{
    qsizetype read = 0;
    const auto date = formatter.date(text, &read);
    if (!date || read != text.size())
        return std::nullopt;
    return date;
}

// A strict formatter for one format (or date style) and default date, kept once made: building
// one is far slower than a parse, and the rule runs on every keystroke of Quick Entry.
DateFormatter typedFormatter(const Calendar& calendar, const Locale& locale, const QString& format,
                             std::optional<DateFormatter::Style> style, std::optional<Date> defaultDate)
{
    const QString key = QStringLiteral("typed|") + format + u'|' + QString::number(style ? int(*style) : -1) + u'|'
                        + (defaultDate ? QString::number(defaultDate->secondsSince2001(), 'f', 0) : QString());
    return cachedDateFormatter(key, locale, calendar.timeZone(), [&](DateFormatter& formatter) {
        formatter.setCalendar(calendar);
        formatter.setTimeZone(calendar.timeZone());
        formatter.setLocale(locale);
        formatter.setLenient(false);
        formatter.setDefaultDate(defaultDate);
        if (style) {
            formatter.setDateStyle(*style);
            formatter.setTimeStyle(DateFormatter::Style::none);
        } else {
            formatter.setDateFormat(format);
        }
    });
}

// Of the day and the next eight years, the first in a year of the most days, so that a typed
// 29 February parses.
Date typedLeapDefaultDate(Date near, const Calendar& calendar)
{
    Date best = near;
    int bestDays = -1;
    for (int years = 0; years <= 8; ++years) {
        const auto candidate = calendar.date(CalendarComponent::year, years, near);
        if (!candidate)
            break;
        const auto range = calendar.range(CalendarComponent::day, CalendarComponent::year, *candidate);
        const int days = range ? range->count() : 0;
        if (days > bestDays) {
            bestDays = days;
            best = *candidate;
        }
    }
    return best;
}

} // namespace

const MacTypedDateRule::RelativeWords& MacTypedDateRule::RelativeWords::english()
{
    static const RelativeWords words{{"in"}, {"d", "day", "days"}, {"w", "week", "weeks"}};
    return words;
}

std::vector<const MacTypedDateRule::RelativeWords*> MacTypedDateRule::RelativeWords::words(const Locale& locale)
{
    static const QHash<QString, RelativeWords> table{
        {"de", {{"in"}, {"tag", "tage", "tagen"}, {"woche", "wochen"}}},
        {"pl", {{"za"}, {"dzien", "dni"}, {"tydzien", "tygodnie", "tygodni"}}},
        {"fr", {{"dans"}, {"jour", "jours"}, {"semaine", "semaines"}}},
        {"es", {{"en", "dentro de"}, {"dia", "dias"}, {"semana", "semanas"}}},
        {"pt", {{"em", "daqui a"}, {"dia", "dias"}, {"semana", "semanas"}}},
        {"it", {{"tra", "fra"}, {"giorno", "giorni"}, {"settimana", "settimane"}}},
        {"nl", {{"over"}, {"dag", "dagen"}, {"week", "weken"}}},
        {"sv", {{"om"}, {"dag", "dagar"}, {"vecka", "veckor"}}},
        {"da", {{"om"}, {"dag", "dage"}, {"uge", "uger"}}},
        {"nb", {{"om"}, {"dag", "dager"}, {"uke", "uker"}}},
        {"no", {{"om"}, {"dag", "dager"}, {"uke", "uker"}}},
    };
    std::vector<const RelativeWords*> sets{&english()};
    const auto found = table.constFind(locale.languageCode());
    if (found != table.constEnd())
        sets.push_back(&*found);
    return sets;
}

QStringList MacTypedDateRule::dayLabels()
{
    return {QCoreApplication::translate("MacTypedDateRule", "Today"),
            QCoreApplication::translate("MacTypedDateRule", "Tomorrow"),
            QCoreApplication::translate("MacTypedDateRule", "Yesterday")};
}

QString MacTypedDateRule::normalized(const QString& text, const Locale& locale)
{
    const QString folded = foldedForComparison(text, allFoldingOptions, locale);
    QString joined = folded.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts).join(u' ');
    qsizetype start = 0, end = joined.size();
    while (start < end && joined[start] == u'.')
        ++start;
    while (end > start && joined[end - 1] == u'.')
        --end;
    return joined.mid(start, end - start);
}

std::optional<int> MacTypedDateRule::weekday(const QString& phrase, const Calendar& calendar, const Locale& locale)
{
    const TypedWeekdayNames names = typedWeekdayNames(calendar, locale);
    if (const qsizetype at = names.full.indexOf(phrase); at >= 0)
        return int(at) + 1;
    if (const qsizetype at = names.shortNames.indexOf(phrase); at >= 0)
        return int(at) + 1;
    if (phrase.size() < 2)
        return std::nullopt;
    std::optional<int> found;
    for (qsizetype i = 0; i < names.full.size(); ++i) {
        if (!names.full[i].startsWith(phrase))
            continue;
        if (found)
            return std::nullopt;
        found = int(i) + 1;
    }
    return found;
}

std::optional<int> MacTypedDateRule::labelPrefixOffset(const QString& phrase, const Calendar& calendar,
                                                       const Locale& locale, const QStringList& relativeWords)
{
    if (phrase.size() < 3)
        return std::nullopt;
    const TypedWeekdayNames names = typedWeekdayNames(calendar, locale);
    if (names.shortNames.contains(phrase))
        return std::nullopt;
    for (const QString& name : names.full)
        if (name.startsWith(phrase))
            return std::nullopt;
    static constexpr int offsets[] = {0, 1, -1};
    std::optional<int> found;
    for (qsizetype i = 0; i < relativeWords.size() && i < 3; ++i) {
        if (!normalized(relativeWords[i], locale).startsWith(phrase))
            continue;
        if (found)
            return std::nullopt;
        found = offsets[i];
    }
    return found;
}

std::optional<Date> MacTypedDateRule::countedDay(const QString& phrase, Date today, const Calendar& calendar,
                                                 const Locale& locale)
{
    static const QRegularExpression pattern(
        QStringLiteral("^(?:(\\p{L}+(?: \\p{L}+)?) )?([0-9\\p{Nd}]+) ?(\\p{L}+)$"));
    const QRegularExpressionMatch match = pattern.match(phrase);
    if (!pattern.isValid() || !match.hasMatch())
        return std::nullopt;
    const QString preposition = match.captured(1);
    const QString unit = match.captured(3);
    const RelativeWords* chosen = nullptr;
    for (const RelativeWords* set : RelativeWords::words(locale)) {
        if (!preposition.isEmpty() && !set->before.count(preposition))
            continue;
        if (set->days.count(unit) || set->weeks.count(unit)) {
            chosen = set;
            break;
        }
    }
    if (!chosen)
        return std::nullopt;
    // The count is range-checked as read, before it becomes an integer: a huge count is
    // nothing, never a wrapped one.
    const auto count = parseNumber(match.captured(2), locale);
    if (!count || !std::isfinite(*count) || *count < 0 || *count > typedMaxDays)
        return std::nullopt;
    int days = int(*count);
    if (chosen->weeks.count(unit)) {
        if (days > typedMaxDays / 7)
            return std::nullopt;
        days *= 7;
    }
    return typedAddDays(calendar.startOfDay(today), days, calendar);
}

bool MacTypedDateRule::showsYear(const QString& text, int year)
{
    QString run;
    auto matches = [&](const QString& digits) {
        bool ok = false;
        const int value = digits.toInt(&ok);
        if (!ok) {
            // Other decimal digits: read them one by one.
            int v = 0;
            for (const QChar c : digits) {
                if (c.digitValue() < 0)
                    return false;
                v = v * 10 + c.digitValue();
            }
            return (digits.size() == 2 && v == year % 100) || (digits.size() == 4 && v == year);
        }
        return (digits.size() == 2 && value == year % 100) || (digits.size() == 4 && value == year);
    };
    for (const QChar c : text + QChar(u' ')) {
        if (c.isNumber()) {
            run.append(c);
            continue;
        }
        if (!run.isEmpty() && matches(run))
            return true;
        run.clear();
    }
    return false;
}

std::optional<Date> MacTypedDateRule::fullDate(const QString& text, const Calendar& calendar, const Locale& locale)
{
    auto taken = [&](std::optional<Date> date) {
        return date && showsYear(text, calendar.component(CalendarComponent::year, *date));
    };
    for (const char* formatTemplate : {"yMd", "yMMMd", "yMMMMd"}) {
        const QString format = dateFormatFromTemplate(QString::fromLatin1(formatTemplate), locale);
        if (format.isEmpty())
            continue;
        const DateFormatter formatter = typedFormatter(calendar, locale, format, std::nullopt, std::nullopt);
        if (const auto date = typedWholeDate(text, formatter); taken(date))
            return date;
    }
    for (const auto style : {DateFormatter::Style::shortStyle, DateFormatter::Style::mediumStyle,
                             DateFormatter::Style::longStyle}) {
        const DateFormatter formatter = typedFormatter(calendar, locale, {}, style, std::nullopt);
        if (const auto date = formatter.date(text); taken(date))
            return date;
    }
    return std::nullopt;
}

std::optional<Date> MacTypedDateRule::monthDay(const QString& text, Date today, const Calendar& calendar,
                                               const Locale& locale, std::optional<Date> anchor)
{
    QStringList formats;
    for (const char* formatTemplate : {"MMMd", "MMMMd", "Md"}) {
        const QString format = dateFormatFromTemplate(QString::fromLatin1(formatTemplate), locale);
        if (!format.isEmpty())
            formats.append(format);
    }
    formats << QStringLiteral("d MMM") << QStringLiteral("d MMMM") << QStringLiteral("MMM d") << QStringLiteral("MMMM d");
    const Date todayStart = calendar.startOfDay(today);
    const Date defaultDate = typedLeapDefaultDate(todayStart, calendar);
    std::optional<Date> parsed;
    for (const QString& format : formats) {
        if ((parsed = typedWholeDate(text, typedFormatter(calendar, locale, format, std::nullopt, defaultDate))))
            break;
    }
    if (!parsed)
        return std::nullopt;
    DateComponents matching;
    matching.month = calendar.component(CalendarComponent::month, *parsed);
    matching.day = calendar.component(CalendarComponent::day, *parsed);
    std::optional<Date> found;
    if (!anchor) {
        found = calendar.nextDate(todayStart.addingSeconds(-1), matching, Calendar::MatchingPolicy::strict,
                                  Calendar::RepeatedTimePolicy::first, Calendar::SearchDirection::forward);
    } else {
        const auto after = typedAddDays(*anchor, 1, calendar);
        if (!after)
            return std::nullopt;
        found = calendar.nextDate(*after, matching, Calendar::MatchingPolicy::strict, Calendar::RepeatedTimePolicy::first,
                                  Calendar::SearchDirection::backward);
    }
    if (!found)
        return std::nullopt;
    return calendar.startOfDay(*found);
}

std::optional<Date> MacTypedDateRule::day(const QString& text, Date today, const Calendar& calendar, const Locale& locale,
                                          const QStringList& relativeWords, std::optional<Date> firstSelectable,
                                          std::optional<Date> lastSelectable, int firstWeekday)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const Date todayStart = calendar.startOfDay(today);
    const QString phrase = normalized(trimmed, locale);
    std::optional<Date> anchor;
    if (lastSelectable && calendar.startOfDay(*lastSelectable) <= todayStart)
        anchor = calendar.startOfDay(*lastSelectable);
    const int todayWeekday = calendar.component(CalendarComponent::weekday, todayStart);
    auto ahead = [&](int w) {
        const int d = (w - todayWeekday + 7) % 7;
        return typedAddDays(todayStart, d == 0 ? 7 : d, calendar);
    };

    auto candidate = [&]() -> std::optional<Date> {
        static constexpr int offsets[] = {0, 1, -1};
        for (qsizetype i = 0; i < relativeWords.size() && i < 3; ++i)
            if (normalized(relativeWords[i], locale) == phrase)
                if (const auto found = typedAddDays(todayStart, offsets[i], calendar))
                    return found;
        if (const auto w = weekday(phrase, calendar, locale)) {
            std::optional<Date> found;
            if (!anchor) {
                found = ahead(*w);
            } else {
                const int d = (calendar.component(CalendarComponent::weekday, *anchor) - *w + 7) % 7;
                found = typedAddDays(*anchor, -d, calendar);
            }
            if (found)
                return found;
        }
        if (const auto o = labelPrefixOffset(phrase, calendar, locale, relativeWords))
            if (const auto found = typedAddDays(todayStart, *o, calendar))
                return found;
        if (phrase == QLatin1String("next week"))
            if (const auto found = typedAddDays(todayStart, 7 - ((todayWeekday - firstWeekday + 7) % 7), calendar))
                return found;
        if (phrase == QLatin1String("next month")) {
            const auto start = calendar.date(calendar.component(CalendarComponent::year, todayStart), calendar.component(CalendarComponent::month, todayStart), 1);
            if (start)
                if (const auto found = calendar.date(CalendarComponent::month, 1, *start))
                    return found;
        }
        if (phrase == QLatin1String("a week") || phrase == QLatin1String("in a week"))
            if (const auto found = typedAddDays(todayStart, 7, calendar))
                return found;
        if (phrase == QLatin1String("weekend") || phrase == QLatin1String("this weekend"))
            if (const auto found = typedAddDays(todayStart, (14 - todayWeekday) % 7, calendar))
                return found;
        if (phrase.startsWith(QLatin1String("next ")))
            if (const auto w = weekday(phrase.mid(5), calendar, locale))
                if (const auto found = ahead(*w))
                    return found;
        if (const auto found = countedDay(phrase, todayStart, calendar, locale))
            return found;
        if (const auto found = fullDate(trimmed, calendar, locale))
            return found;
        return monthDay(trimmed, todayStart, calendar, locale, anchor);
    }();
    if (!candidate)
        return std::nullopt;
    const Date result = calendar.startOfDay(*candidate);
    if (firstSelectable && result < calendar.startOfDay(*firstSelectable))
        return std::nullopt;
    if (lastSelectable && result > calendar.startOfDay(*lastSelectable))
        return std::nullopt;
    return result;
}

} // namespace tev
