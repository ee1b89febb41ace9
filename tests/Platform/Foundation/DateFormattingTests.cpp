#include "Platform/Foundation/DateFormatting.h"
#include "Platform/Foundation/NumberFormatting.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

// Each test file keeps its helpers to itself (the tests build in unity batches).
namespace dateFormattingTests {

using namespace tev;

namespace {

Date utc(int y, int m, int d, int h = 0, int mi = 0, int s = 0)
{
    return Date::fromQDateTime(QDateTime(QDate(y, m, d), QTime(h, mi, s), Qt::UTC));
}

const TimeZone berlin = *TimeZone::fromIdentifier("Europe/Berlin");
// Friday 2027-03-05 14:05 in Berlin.
const Date afternoon = utc(2027, 3, 5, 13, 5);

// ICU writes a narrow no-break space before AM/PM and thin spaces around range dashes.
QString visible(QString text)
{
    return text.replace(QChar(0x202F), QLatin1Char(' ')).replace(QChar(0x2009), QLatin1Char(' '));
}

} // namespace

TEST(DateFormatting, TemplatesFollowTheLocale)
{
    struct Case {
        const char* formatTemplate;
        const char* locale;
        const char* pattern;
        const char* text;
    };
    const Case cases[] = {
        {"yMMMMd", "en_US", "MMMM d, y", "March 5, 2027"},
        {"yMMMMd", "de_DE", "d. MMMM y", "5. März 2027"},
        {"EEEE", "en_US", "cccc", "Friday"},
        {"EEEE", "de_DE", "cccc", "Freitag"},
        {"MMM d", "en_US", "MMM d", "Mar 5"},
        {"MMMd", "de_DE", "d. MMM", "5. März"},
        {"MMMMyyyy", "en_US", "MMMM yyyy", "March 2027"},
        {"MMMMyyyy", "de_DE", "MMMM yyyy", "März 2027"},
        {"yEEEEMMMMd", "en_US", "EEEE, MMMM d, y", "Friday, March 5, 2027"},
        {"jmm", "en_US", "h:mm a", "2:05 PM"},
        {"jmm", "de_DE", "HH:mm", "14:05"},
        {"Hmm", "en_US", "HH:mm", "14:05"},
    };
    for (const Case& c : cases) {
        const Locale locale(QString::fromLatin1(c.locale));
        const QString tmpl = QString::fromLatin1(c.formatTemplate);
        EXPECT_EQ(visible(dateFormatFromTemplate(tmpl, locale)), QString::fromUtf8(c.pattern)) << c.formatTemplate;
        const DateFormatter formatter = DateFormatter::withTemplate(tmpl, locale, berlin);
        EXPECT_EQ(visible(formatter.string(afternoon)), QString::fromUtf8(c.text)) << c.formatTemplate << c.locale;
    }
    EXPECT_EQ(dateFormatFromTemplate("", Locale("en_US")), "");
}

TEST(DateFormatting, FixedPatternsStylesAndContext)
{
    const DateFormatter http =
        DateFormatter::withFormat("EEE, dd MMM yyyy HH:mm:ss 'GMT'", Locale::posix(), TimeZone::utc());
    EXPECT_EQ(http.string(afternoon), "Fri, 05 Mar 2027 13:05:00 GMT");
    EXPECT_EQ(http.date("Fri, 05 Mar 2027 13:05:00 GMT"), afternoon);

    // The zone moves the wall time, not the instant.
    EXPECT_EQ(DateFormatter::withFormat("HH:mm", Locale::posix(), *TimeZone::fromIdentifier("America/New_York"))
                  .string(afternoon),
              "08:05");

    const auto shortStyle = DateFormatter::withStyles(DateFormatter::Style::shortStyle, DateFormatter::Style::none,
                                                      Locale("en_US"), berlin);
    EXPECT_EQ(shortStyle.string(afternoon), "3/5/27");
    EXPECT_EQ(shortStyle.dateFormat(), "M/d/yy");

    // Spanish writes month names in lower case; at the start of a sentence they are capitalised.
    DateFormatter spanish = DateFormatter::withTemplate("MMMM", Locale("es_ES"), berlin);
    EXPECT_EQ(spanish.string(afternoon), "marzo");
    DateFormatter capitalised = spanish;
    capitalised.setFormattingContext(DateFormatter::Context::beginningOfSentence);
    EXPECT_EQ(capitalised.string(afternoon), "Marzo");
    EXPECT_EQ(spanish.string(afternoon), "marzo"); // the copy changed alone
}

TEST(DateFormatting, StrictWholeTextParsing)
{
    DateFormatter monthDay = DateFormatter::withFormat("MMM d", Locale("en_US"), berlin);
    // Without a default date the year is 1970, which has no 29 February.
    EXPECT_FALSE(monthDay.date("Feb 29").has_value());
    monthDay.setDefaultDate(utc(2028, 1, 1, 12));
    const auto leap = monthDay.date("Feb 29");
    ASSERT_TRUE(leap.has_value());
    EXPECT_EQ(*leap, utc(2028, 2, 29, 12)); // the time of day comes from the default date
    EXPECT_FALSE(monthDay.date("Feb 30").has_value());
    EXPECT_FALSE(monthDay.date("Feb 3x").has_value());
    EXPECT_FALSE(monthDay.date("").has_value());

    qsizetype parsed = -1;
    EXPECT_TRUE(monthDay.date("Oct 4 and more", &parsed).has_value());
    EXPECT_EQ(parsed, 5);

    const DateFormatter german = DateFormatter::withTemplate("yMMMMd", Locale("de_DE"), berlin);
    EXPECT_EQ(german.date("5. März 2027"), utc(2027, 3, 4, 23));
}

TEST(DateFormatting, IntervalsAndRelativeDays)
{
    const Locale english("en_US");
    EXPECT_EQ(visible(formatDateInterval(utc(2027, 3, 3, 12), utc(2027, 3, 5, 12), "MMMd", english, berlin)),
              "Mar 3 – 5");
    EXPECT_EQ(visible(formatDateInterval(utc(2027, 3, 30, 12), utc(2027, 4, 2, 12), "yMMMd", english, berlin)),
              "Mar 30 – Apr 2, 2027");
    EXPECT_EQ(visible(formatDateInterval(utc(2027, 3, 3, 12), utc(2027, 3, 3, 12), "MMMd", english, berlin)),
              "Mar 3");

    EXPECT_EQ(relativeDayName(-1, english), "yesterday");
    EXPECT_EQ(relativeDayName(0, english), "today");
    EXPECT_EQ(relativeDayName(1, english), "tomorrow");
    EXPECT_EQ(relativeDayName(1, Locale("de_DE")), "morgen");
    EXPECT_EQ(relativeDayName(2, Locale("de_DE")), QString::fromUtf8("übermorgen"));
    EXPECT_FALSE(relativeDayName(5, english).has_value());

    EXPECT_EQ(relativeWeekdayName(6, RelativeWeek::next, english), "next Friday");
    EXPECT_EQ(relativeWeekdayName(2, RelativeWeek::last, english), "last Monday");
    EXPECT_EQ(relativeWeekdayName(2, RelativeWeek::current, Locale("de_DE")), "diesen Montag");
    EXPECT_FALSE(relativeWeekdayName(8, RelativeWeek::next, english).has_value());
}

TEST(DateFormatting, ListsMeasuresAndPlurals)
{
    const Locale english("en_US");
    const Locale german("de_DE");
    EXPECT_EQ(formatList({}, english), "");
    EXPECT_EQ(formatList({"Mondays"}, english), "Mondays");
    EXPECT_EQ(formatList({"Mondays", "Fridays"}, english), "Mondays and Fridays");
    EXPECT_EQ(formatList({"A", "B", "C"}, english), "A, B, and C");
    EXPECT_EQ(formatList({"A", "B", "C"}, german), "A, B und C");
    EXPECT_EQ(formatList({"A", "B"}, english, ListFormatType::orList), "A or B");

    EXPECT_EQ(formatMeasure(3, MeasureUnit::hour, english), "3 hours");
    EXPECT_EQ(formatMeasure(1, MeasureUnit::hour, english), "1 hour");
    EXPECT_EQ(formatMeasure(3, MeasureUnit::hour, english, MeasureWidth::shortWidth), "3 hr");
    EXPECT_EQ(formatMeasure(3, MeasureUnit::day, german), "3 Tage");
    EXPECT_EQ(formatDuration(5400, {MeasureUnit::hour, MeasureUnit::minute}, english), "1 hour, 30 minutes");
    EXPECT_EQ(formatDuration(3600, {MeasureUnit::minute, MeasureUnit::hour}, english), "1 hour");
    EXPECT_EQ(formatDuration(59, {MeasureUnit::hour, MeasureUnit::minute}, english), "0 minutes");
    EXPECT_EQ(formatDuration(3725, {MeasureUnit::hour, MeasureUnit::minute, MeasureUnit::second}, english,
                             MeasureWidth::numeric),
              "1:02:05");

    struct Case {
        const char* locale;
        double count;
        PluralCategory category;
    };
    using P = PluralCategory;
    const Case cases[] = {
        {"en_US", 1, P::one}, {"en_US", 0, P::other}, {"en_US", 2, P::other}, {"en_US", 1.5, P::other},
        {"ru_RU", 21, P::one}, {"ru_RU", 3, P::few}, {"ru_RU", 5, P::many},  {"ar_EG", 0, P::zero},
        {"ar_EG", 2, P::two},  {"ar_EG", 11, P::many}, {"ja_JP", 1, P::other},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pluralCategory(c.count, Locale(QString::fromLatin1(c.locale))), c.category)
            << c.locale << " " << c.count;

    const PluralForms days{.one = "%lld day ago", .other = "%lld days ago"};
    EXPECT_EQ(selectPlural(days, 1, english), "%lld day ago");
    EXPECT_EQ(selectPlural(days, 4, english), "%lld days ago");
    EXPECT_EQ(selectPlural(days, 2, Locale("ar_EG")), "%lld days ago"); // no "two" form: falls back
    EXPECT_EQ(pluralCategoryName(P::few), "few");
}

TEST(NumberFormatting, ParsesWholeNumbersInTheLocale)
{
    EXPECT_EQ(parseNumber("36525", Locale("en_US")), 36525.0);
    EXPECT_EQ(parseNumber("2,5", Locale("de_DE")), 2.5);
    EXPECT_EQ(parseNumber(QString::fromUtf8("٣"), Locale("ar_EG")), 3.0);
    EXPECT_FALSE(parseNumber("3d", Locale("en_US")).has_value());
    EXPECT_FALSE(parseNumber("", Locale("en_US")).has_value());
    EXPECT_FALSE(parseNumber("1,000", Locale("en_US")).has_value());
    EXPECT_EQ(formatInteger(1234567, Locale("en_US")), "1,234,567");
    EXPECT_EQ(formatInteger(1234567, Locale("de_DE")), "1.234.567");
}

TEST(DateFormatting, SharedFormatterAndCalendarAcrossThreads)
{
    // One formatter and one calendar, as a process-wide cache hands them out, used from
    // several threads at once: every answer must be the one a single thread gets.
    const DateFormatter formatter = DateFormatter::withTemplate("yMMMMd", Locale("en_US"), berlin);
    const Calendar calendar(berlin, Locale("en_US"));
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 300; ++i) {
                const int day = 1 + (i + t) % 27; // before the March clock change
                const Date date = utc(2027, 2, day, 12);
                if (formatter.string(date) != QStringLiteral("February %1, 2027").arg(day))
                    ++wrong;
                if (calendar.component(CalendarComponent::day, calendar.startOfDay(date)) != day)
                    ++wrong;
                if (calendar.date(CalendarComponent::month, 1, date) != utc(2027, 3, day, 12))
                    ++wrong;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(DateFormatting, StrictParsingAcceptsADayWhoseMidnightIsSkipped)
{
    // In Santiago 2027-09-05 begins at 01:00; the day still reads, at its first valid instant.
    const DateFormatter chile =
        DateFormatter::withFormat("MMM d y", Locale("en_US"), *TimeZone::fromIdentifier("America/Santiago"));
    EXPECT_EQ(chile.date("Sep 5 2027"), utc(2027, 9, 5, 4));
    EXPECT_EQ(chile.date("Sep 6 2027"), utc(2027, 9, 6, 3));
    EXPECT_FALSE(chile.date("Sep 31 2027").has_value());
}

} // namespace dateFormattingTests
