#include "Platform/Foundation/DateFormatting.h"

#include "Platform/Foundation/IcuSupport.h"

#include <unicode/dtitvfmt.h>
#include <unicode/dtptngen.h>
#include <unicode/gregocal.h>
#include <unicode/listformatter.h>
#include <unicode/measfmt.h>
#include <unicode/measunit.h>
#include <unicode/measure.h>
#include <unicode/plurrule.h>
#include <unicode/reldatefmt.h>
#include <unicode/smpdtfmt.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <vector>

namespace tev {

using icusupport::fromUDate;
using icusupport::fromUnicode;
using icusupport::toUDate;
using icusupport::toUnicode;

namespace {

icu::Locale formattingIcuLocale(const Locale& locale)
{
    return icu::Locale(locale.icuName().c_str());
}

// Pattern generators are costly to build (they load the locale's whole date data), so one is
// kept per locale; each use holds the lock.
std::mutex generatorMutex;
std::map<std::string, std::unique_ptr<icu::DateTimePatternGenerator>> generators;

icu::DateFormat::EStyle icuStyle(DateFormatter::Style style)
{
    switch (style) {
    case DateFormatter::Style::none: return icu::DateFormat::kNone;
    case DateFormatter::Style::shortStyle: return icu::DateFormat::kShort;
    case DateFormatter::Style::mediumStyle: return icu::DateFormat::kMedium;
    case DateFormatter::Style::longStyle: return icu::DateFormat::kLong;
    case DateFormatter::Style::fullStyle: return icu::DateFormat::kFull;
    }
    return icu::DateFormat::kNone;
}

UDisplayContext icuContext(DateFormatter::Context context)
{
    switch (context) {
    case DateFormatter::Context::unknown: return UDISPCTX_CAPITALIZATION_NONE;
    case DateFormatter::Context::standalone: return UDISPCTX_CAPITALIZATION_FOR_STANDALONE;
    case DateFormatter::Context::listItem: return UDISPCTX_CAPITALIZATION_FOR_UI_LIST_OR_MENU;
    case DateFormatter::Context::beginningOfSentence: return UDISPCTX_CAPITALIZATION_FOR_BEGINNING_OF_SENTENCE;
    case DateFormatter::Context::middleOfSentence: return UDISPCTX_CAPITALIZATION_FOR_MIDDLE_OF_SENTENCE;
    }
    return UDISPCTX_CAPITALIZATION_NONE;
}

} // namespace

QString dateFormatFromTemplate(const QString& formatTemplate, const Locale& locale)
{
    if (formatTemplate.isEmpty())
        return {};
    std::lock_guard lock(generatorMutex);
    auto& generator = generators[locale.icuName()];
    if (!generator) {
        UErrorCode status = U_ZERO_ERROR;
        generator.reset(icu::DateTimePatternGenerator::createInstance(formattingIcuLocale(locale), status));
        if (U_FAILURE(status))
            generator.reset();
        if (!generator)
            return {};
    }
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString pattern = generator->getBestPattern(toUnicode(formatTemplate), status);
    if (U_FAILURE(status))
        return {};
    return fromUnicode(pattern);
}

// ---- DateFormatter ---------------------------------------------------------------------

struct DateFormatter::Impl {
    enum class Source { pattern, formatTemplate, styles };

    Locale locale = Locale::current();
    TimeZone zone = TimeZone::current();
    int firstWeekday = 0; // 0: the locale's
    int minimumDays = 0;
    Source source = Source::pattern;
    QString pattern;
    QString formatTemplate;
    Style dateStyle = Style::none;
    Style timeStyle = Style::none;
    Context context = Context::unknown;
    bool lenient = false;
    std::optional<Date> defaultDate;

    mutable std::mutex mutex;
    mutable std::unique_ptr<icu::SimpleDateFormat> formatter; // built on first use
    mutable QString resolvedPattern;

    Impl() = default;
    Impl(const Impl& other)
        : locale(other.locale), zone(other.zone), firstWeekday(other.firstWeekday), minimumDays(other.minimumDays),
          source(other.source), pattern(other.pattern), formatTemplate(other.formatTemplate),
          dateStyle(other.dateStyle), timeStyle(other.timeStyle), context(other.context), lenient(other.lenient),
          defaultDate(other.defaultDate)
    {
    }

    // Caller holds `mutex`.
    icu::SimpleDateFormat* ensure() const
    {
        if (formatter)
            return formatter.get();
        UErrorCode status = U_ZERO_ERROR;
        const icu::Locale icuLoc = formattingIcuLocale(locale);
        std::unique_ptr<icu::SimpleDateFormat> made;
        if (source == Source::styles) {
            if (dateStyle == Style::none && timeStyle == Style::none) {
                made = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString(), icuLoc, status);
            } else {
                std::unique_ptr<icu::DateFormat> styled(
                    icu::DateFormat::createDateTimeInstance(icuStyle(dateStyle), icuStyle(timeStyle), icuLoc));
                if (auto* simple = dynamic_cast<icu::SimpleDateFormat*>(styled.get())) {
                    styled.release();
                    made.reset(simple);
                }
            }
        } else {
            const QString text =
                source == Source::pattern ? pattern : dateFormatFromTemplate(formatTemplate, locale);
            made = std::make_unique<icu::SimpleDateFormat>(toUnicode(text), icuLoc, status);
        }
        if (!made || U_FAILURE(status))
            made = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString(), icuLoc, status = U_ZERO_ERROR);

        auto calendar = std::make_unique<icu::GregorianCalendar>(zone.createIcuTimeZone(), icuLoc, status);
        calendar->setGregorianChange(-8.64e15, status);
        if (firstWeekday >= 1 && firstWeekday <= 7)
            calendar->setFirstDayOfWeek(static_cast<UCalendarDaysOfWeek>(firstWeekday));
        if (minimumDays >= 1 && minimumDays <= 7)
            calendar->setMinimalDaysInFirstWeek(static_cast<uint8_t>(minimumDays));
        calendar->setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
        calendar->setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
        made->adoptCalendar(calendar.release());
        made->setLenient(lenient);
        status = U_ZERO_ERROR;
        made->setContext(icuContext(context), status);
        icu::UnicodeString resolved;
        made->toPattern(resolved);
        resolvedPattern = fromUnicode(resolved);
        formatter = std::move(made);
        return formatter.get();
    }
};

DateFormatter::DateFormatter()
    : m_impl(std::make_shared<Impl>())
{
}

// Setters copy shared state first, so a formatter handed to a cache is never changed under it.
#define TEV_MUTABLE_IMPL()                                                                                   \
    if (m_impl.use_count() > 1)                                                                              \
        m_impl = std::make_shared<Impl>(*m_impl);                                                            \
    m_impl->formatter.reset()

DateFormatter DateFormatter::withFormat(const QString& pattern, const Locale& locale, const TimeZone& timeZone)
{
    DateFormatter formatter;
    formatter.m_impl->locale = locale;
    formatter.m_impl->zone = timeZone;
    formatter.m_impl->pattern = pattern;
    return formatter;
}

DateFormatter DateFormatter::withTemplate(const QString& formatTemplate, const Locale& locale,
                                          const TimeZone& timeZone)
{
    DateFormatter formatter;
    formatter.m_impl->locale = locale;
    formatter.m_impl->zone = timeZone;
    formatter.m_impl->source = Impl::Source::formatTemplate;
    formatter.m_impl->formatTemplate = formatTemplate;
    return formatter;
}

DateFormatter DateFormatter::withStyles(Style dateStyle, Style timeStyle, const Locale& locale,
                                        const TimeZone& timeZone)
{
    DateFormatter formatter;
    formatter.m_impl->locale = locale;
    formatter.m_impl->zone = timeZone;
    formatter.m_impl->source = Impl::Source::styles;
    formatter.m_impl->dateStyle = dateStyle;
    formatter.m_impl->timeStyle = timeStyle;
    return formatter;
}

void DateFormatter::setLocale(const Locale& locale)
{
    TEV_MUTABLE_IMPL();
    m_impl->locale = locale;
}

void DateFormatter::setTimeZone(const TimeZone& timeZone)
{
    TEV_MUTABLE_IMPL();
    m_impl->zone = timeZone;
}

void DateFormatter::setCalendar(const Calendar& calendar)
{
    TEV_MUTABLE_IMPL();
    m_impl->firstWeekday = calendar.firstWeekday();
    m_impl->minimumDays = calendar.minimumDaysInFirstWeek();
}

void DateFormatter::setDateFormat(const QString& pattern)
{
    TEV_MUTABLE_IMPL();
    m_impl->source = Impl::Source::pattern;
    m_impl->pattern = pattern;
}

void DateFormatter::setLocalizedDateFormatFromTemplate(const QString& formatTemplate)
{
    TEV_MUTABLE_IMPL();
    m_impl->source = Impl::Source::formatTemplate;
    m_impl->formatTemplate = formatTemplate;
}

void DateFormatter::setDateStyle(Style style)
{
    TEV_MUTABLE_IMPL();
    m_impl->source = Impl::Source::styles;
    m_impl->dateStyle = style;
}

void DateFormatter::setTimeStyle(Style style)
{
    TEV_MUTABLE_IMPL();
    m_impl->source = Impl::Source::styles;
    m_impl->timeStyle = style;
}

void DateFormatter::setFormattingContext(Context context)
{
    TEV_MUTABLE_IMPL();
    m_impl->context = context;
}

void DateFormatter::setLenient(bool lenient)
{
    TEV_MUTABLE_IMPL();
    m_impl->lenient = lenient;
}

void DateFormatter::setDefaultDate(std::optional<Date> date)
{
    TEV_MUTABLE_IMPL();
    m_impl->defaultDate = date;
}

#undef TEV_MUTABLE_IMPL

Locale DateFormatter::locale() const
{
    return m_impl->locale;
}

TimeZone DateFormatter::timeZone() const
{
    return m_impl->zone;
}

QString DateFormatter::dateFormat() const
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->ensure();
    return m_impl->resolvedPattern;
}

QString DateFormatter::string(Date date) const
{
    std::lock_guard lock(m_impl->mutex);
    icu::UnicodeString text;
    m_impl->ensure()->format(toUDate(date), text);
    return fromUnicode(text);
}

std::optional<Date> DateFormatter::date(const QString& text) const
{
    qsizetype parsed = 0;
    const auto result = date(text, &parsed);
    if (!result || parsed != text.size())
        return std::nullopt;
    return result;
}

std::optional<Date> DateFormatter::date(const QString& text, qsizetype* parsedLength) const
{
    if (parsedLength)
        *parsedLength = 0;
    if (text.isEmpty())
        return std::nullopt;
    std::lock_guard lock(m_impl->mutex);
    icu::SimpleDateFormat* formatter = m_impl->ensure();
    const icu::UnicodeString unicode = toUnicode(text);
    const std::optional<Date> defaultDate = m_impl->defaultDate;

    // Parses into a copy of the formatter's calendar; nothing when the text does not follow
    // the pattern or the fields do not form a valid time.
    auto parseWith = [&](bool lenientCalendar, bool inGMT) -> std::optional<std::pair<double, int32_t>> {
        std::unique_ptr<icu::Calendar> calendar(formatter->getCalendar()->clone());
        UErrorCode status = U_ZERO_ERROR;
        calendar->setLenient(lenientCalendar);
        if (inGMT) {
            // Same wall-clock fields as the default date, in a zone without gaps.
            double shift = 0;
            if (defaultDate) {
                int32_t raw = 0;
                int32_t dst = 0;
                calendar->getTimeZone().getOffset(toUDate(*defaultDate), false, raw, dst, status);
                shift = raw + dst;
            }
            calendar->adoptTimeZone(icu::TimeZone::getGMT()->clone());
            if (defaultDate)
                calendar->setTime(toUDate(*defaultDate) + shift, status);
            else
                calendar->clear();
        } else if (defaultDate) {
            calendar->setTime(toUDate(*defaultDate), status);
        } else {
            calendar->clear();
        }
        icu::ParsePosition position(0);
        formatter->parse(unicode, *calendar, position);
        if (position.getErrorIndex() >= 0 || position.getIndex() == 0)
            return std::nullopt;
        const double udate = calendar->getTime(status);
        if (U_FAILURE(status))
            return std::nullopt;
        return std::make_pair(udate, position.getIndex());
    };

    auto parsed = parseWith(m_impl->lenient, false);
    if (!parsed && !m_impl->lenient) {
        // A strict calendar also refuses a wall time that a daylight-saving change skips (a day
        // whose midnight does not exist). When the fields are valid on a clock without gaps,
        // take the zone's next valid time, as lenient resolution does.
        if (parseWith(false, true))
            parsed = parseWith(true, false);
    }
    if (!parsed)
        return std::nullopt;
    if (parsedLength)
        *parsedLength = parsed->second;
    return fromUDate(parsed->first);
}

// ---- Intervals and relative days -------------------------------------------------------

QString formatDateInterval(Date start, Date end, const QString& formatTemplate, const Locale& locale,
                           const TimeZone& timeZone)
{
    // Interval formatters load much locale data; keep one per template and locale.
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<icu::DateIntervalFormat>> formats;
    const std::string key = formatTemplate.toStdString() + "|" + locale.icuName();
    std::lock_guard lock(mutex);
    auto& format = formats[key];
    UErrorCode status = U_ZERO_ERROR;
    if (!format) {
        format.reset(icu::DateIntervalFormat::createInstance(toUnicode(formatTemplate), formattingIcuLocale(locale), status));
        if (U_FAILURE(status))
            format.reset();
        if (!format)
            return {};
    }
    std::unique_ptr<icu::TimeZone> zone(timeZone.createIcuTimeZone());
    format->setTimeZone(*zone);
    icu::DateInterval interval(toUDate(start), toUDate(std::max(start, end)));
    icu::UnicodeString text;
    icu::FieldPosition position(icu::FieldPosition::DONT_CARE);
    format->format(&interval, text, position, status);
    if (U_FAILURE(status))
        return {};
    return fromUnicode(text);
}

std::optional<QString> relativeDayName(int dayOffset, const Locale& locale)
{
    UDateDirection direction;
    switch (dayOffset) {
    case -2: direction = UDAT_DIRECTION_LAST_2; break;
    case -1: direction = UDAT_DIRECTION_LAST; break;
    case 0: direction = UDAT_DIRECTION_THIS; break;
    case 1: direction = UDAT_DIRECTION_NEXT; break;
    case 2: direction = UDAT_DIRECTION_NEXT_2; break;
    default: return std::nullopt;
    }
    UErrorCode status = U_ZERO_ERROR;
    icu::RelativeDateTimeFormatter formatter(formattingIcuLocale(locale), status);
    if (U_FAILURE(status))
        return std::nullopt;
    icu::UnicodeString text;
    formatter.format(direction, UDAT_ABSOLUTE_DAY, text, status);
    if (U_FAILURE(status) || text.isEmpty())
        return std::nullopt;
    return fromUnicode(text);
}

std::optional<QString> relativeWeekdayName(int weekday, RelativeWeek week, const Locale& locale)
{
    if (weekday < 1 || weekday > 7)
        return std::nullopt;
    static constexpr UDateAbsoluteUnit units[] = {
        UDAT_ABSOLUTE_SUNDAY,   UDAT_ABSOLUTE_MONDAY, UDAT_ABSOLUTE_TUESDAY,  UDAT_ABSOLUTE_WEDNESDAY,
        UDAT_ABSOLUTE_THURSDAY, UDAT_ABSOLUTE_FRIDAY, UDAT_ABSOLUTE_SATURDAY,
    };
    const UDateDirection direction = week == RelativeWeek::last ? UDAT_DIRECTION_LAST
        : week == RelativeWeek::next                            ? UDAT_DIRECTION_NEXT
                                                                : UDAT_DIRECTION_THIS;
    UErrorCode status = U_ZERO_ERROR;
    icu::RelativeDateTimeFormatter formatter(formattingIcuLocale(locale), status);
    if (U_FAILURE(status))
        return std::nullopt;
    icu::UnicodeString text;
    formatter.format(direction, units[weekday - 1], text, status);
    if (U_FAILURE(status) || text.isEmpty())
        return std::nullopt;
    return fromUnicode(text);
}

// ---- Lists -------------------------------------------------------------------------------

QString formatList(const QStringList& items, const Locale& locale, ListFormatType type)
{
    if (items.isEmpty())
        return {};
    const UListFormatterType icuType = type == ListFormatType::orList ? ULISTFMT_TYPE_OR
        : type == ListFormatType::unitList                          ? ULISTFMT_TYPE_UNITS
                                                                    : ULISTFMT_TYPE_AND;
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<icu::ListFormatter>> formatters;
    std::lock_guard lock(mutex);
    auto& formatter = formatters[locale.icuName() + "|" + std::to_string(icuType)];
    UErrorCode status = U_ZERO_ERROR;
    if (!formatter) {
        formatter.reset(icu::ListFormatter::createInstance(formattingIcuLocale(locale), icuType, ULISTFMT_WIDTH_WIDE, status));
        if (U_FAILURE(status))
            formatter.reset();
        if (!formatter)
            return items.join(QStringLiteral(", "));
    }
    std::vector<icu::UnicodeString> strings;
    strings.reserve(items.size());
    for (const QString& item : items)
        strings.push_back(toUnicode(item));
    icu::UnicodeString text;
    formatter->format(strings.data(), static_cast<int32_t>(strings.size()), text, status);
    if (U_FAILURE(status))
        return items.join(QStringLiteral(", "));
    return fromUnicode(text);
}

// ---- Measures ----------------------------------------------------------------------------

namespace {

icu::MeasureUnit* createUnit(MeasureUnit unit, UErrorCode& status)
{
    switch (unit) {
    case MeasureUnit::second: return icu::MeasureUnit::createSecond(status);
    case MeasureUnit::minute: return icu::MeasureUnit::createMinute(status);
    case MeasureUnit::hour: return icu::MeasureUnit::createHour(status);
    case MeasureUnit::day: return icu::MeasureUnit::createDay(status);
    case MeasureUnit::week: return icu::MeasureUnit::createWeek(status);
    case MeasureUnit::month: return icu::MeasureUnit::createMonth(status);
    case MeasureUnit::year: return icu::MeasureUnit::createYear(status);
    case MeasureUnit::byte: return icu::MeasureUnit::createByte(status);
    case MeasureUnit::kilobyte: return icu::MeasureUnit::createKilobyte(status);
    case MeasureUnit::megabyte: return icu::MeasureUnit::createMegabyte(status);
    case MeasureUnit::gigabyte: return icu::MeasureUnit::createGigabyte(status);
    }
    return icu::MeasureUnit::createSecond(status);
}

double unitSeconds(MeasureUnit unit)
{
    switch (unit) {
    case MeasureUnit::second: return 1;
    case MeasureUnit::minute: return 60;
    case MeasureUnit::hour: return 3600;
    case MeasureUnit::day: return 86400;
    case MeasureUnit::week: return 7 * 86400.0;
    case MeasureUnit::month: return 30 * 86400.0;
    case MeasureUnit::year: return 365 * 86400.0;
    default: return 0;
    }
}

UMeasureFormatWidth icuWidth(MeasureWidth width)
{
    switch (width) {
    case MeasureWidth::wide: return UMEASFMT_WIDTH_WIDE;
    case MeasureWidth::shortWidth: return UMEASFMT_WIDTH_SHORT;
    case MeasureWidth::narrow: return UMEASFMT_WIDTH_NARROW;
    case MeasureWidth::numeric: return UMEASFMT_WIDTH_NUMERIC;
    }
    return UMEASFMT_WIDTH_WIDE;
}

QString formatMeasureList(const std::vector<std::pair<double, MeasureUnit>>& parts, const Locale& locale,
                          MeasureWidth width)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::MeasureFormat format(formattingIcuLocale(locale), icuWidth(width), status);
    if (U_FAILURE(status))
        return {};
    std::vector<icu::Measure> measures;
    measures.reserve(parts.size());
    for (const auto& [value, unit] : parts) {
        icu::MeasureUnit* icuUnit = createUnit(unit, status);
        measures.emplace_back(icu::Formattable(value), icuUnit, status);
    }
    if (U_FAILURE(status))
        return {};
    icu::UnicodeString text;
    icu::FieldPosition position(icu::FieldPosition::DONT_CARE);
    format.formatMeasures(measures.data(), static_cast<int32_t>(measures.size()), text, position, status);
    if (U_FAILURE(status))
        return {};
    return fromUnicode(text);
}

} // namespace

QString formatMeasure(double value, MeasureUnit unit, const Locale& locale, MeasureWidth width)
{
    return formatMeasureList({{value, unit}}, locale, width);
}

QString formatDuration(double seconds, std::initializer_list<MeasureUnit> units, const Locale& locale,
                       MeasureWidth width)
{
    std::vector<MeasureUnit> ordered;
    for (MeasureUnit unit : units) {
        if (unitSeconds(unit) > 0)
            ordered.push_back(unit);
    }
    if (ordered.empty())
        return {};
    std::sort(ordered.begin(), ordered.end(), [](MeasureUnit a, MeasureUnit b) {
        return unitSeconds(a) > unitSeconds(b);
    });
    ordered.erase(std::unique(ordered.begin(), ordered.end()), ordered.end());
    const bool negative = seconds < 0;
    double remaining = std::floor(std::abs(seconds) / unitSeconds(ordered.back())) * unitSeconds(ordered.back());
    std::vector<std::pair<double, MeasureUnit>> parts;
    for (MeasureUnit unit : ordered) {
        const double count = std::floor(remaining / unitSeconds(unit) + 1e-9);
        remaining -= count * unitSeconds(unit);
        // The numeric width ("1:05:00") needs every part; the word widths drop the empty ones.
        if (count != 0 || width == MeasureWidth::numeric)
            parts.emplace_back(negative && parts.empty() ? -count : count, unit);
    }
    if (parts.empty())
        parts.emplace_back(0, ordered.back());
    return formatMeasureList(parts, locale, width);
}

// ---- Plurals -----------------------------------------------------------------------------

PluralCategory pluralCategory(double count, const Locale& locale)
{
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<icu::PluralRules>> rulesByLocale;
    std::lock_guard lock(mutex);
    auto& rules = rulesByLocale[locale.icuName()];
    if (!rules) {
        UErrorCode status = U_ZERO_ERROR;
        rules.reset(icu::PluralRules::forLocale(formattingIcuLocale(locale), status));
        if (U_FAILURE(status))
            rules.reset();
        if (!rules)
            return PluralCategory::other;
    }
    const icu::UnicodeString keyword = rules->select(count);
    if (keyword == u"zero")
        return PluralCategory::zero;
    if (keyword == u"one")
        return PluralCategory::one;
    if (keyword == u"two")
        return PluralCategory::two;
    if (keyword == u"few")
        return PluralCategory::few;
    if (keyword == u"many")
        return PluralCategory::many;
    return PluralCategory::other;
}

QString pluralCategoryName(PluralCategory category)
{
    switch (category) {
    case PluralCategory::zero: return QStringLiteral("zero");
    case PluralCategory::one: return QStringLiteral("one");
    case PluralCategory::two: return QStringLiteral("two");
    case PluralCategory::few: return QStringLiteral("few");
    case PluralCategory::many: return QStringLiteral("many");
    case PluralCategory::other: break;
    }
    return QStringLiteral("other");
}

const QString& PluralForms::form(PluralCategory category) const
{
    const QString* chosen = &other;
    switch (category) {
    case PluralCategory::zero: chosen = &zero; break;
    case PluralCategory::one: chosen = &one; break;
    case PluralCategory::two: chosen = &two; break;
    case PluralCategory::few: chosen = &few; break;
    case PluralCategory::many: chosen = &many; break;
    case PluralCategory::other: break;
    }
    return chosen->isEmpty() ? other : *chosen;
}

const QString& selectPlural(const PluralForms& forms, double count, const Locale& locale)
{
    return forms.form(pluralCategory(count, locale));
}

} // namespace tev
