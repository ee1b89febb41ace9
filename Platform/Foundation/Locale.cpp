#include "Platform/Foundation/Locale.h"

#include "Platform/Foundation/IcuSupport.h"

#include <unicode/calendar.h>
#include <unicode/dcfmtsym.h>
#include <unicode/dtptngen.h>
#include <unicode/locid.h>

#include <map>
#include <memory>
#include <mutex>

namespace tev {

namespace {

std::mutex overrideMutex;
std::optional<Locale> overrideLocale;

std::string canonicalName(const QString& identifier)
{
    const QByteArray bytes = identifier.trimmed().toUtf8();
    if (bytes.isEmpty())
        return {};
    if (bytes == "C" || bytes == "POSIX" || bytes.startsWith("C.") || bytes.startsWith("POSIX."))
        return "en_US_POSIX";
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale;
    if (bytes.contains('-') && !bytes.contains('_')) {
        locale = icu::Locale::forLanguageTag(bytes.toStdString(), status);
        if (U_FAILURE(status))
            locale = icu::Locale(bytes.constData());
    } else {
        locale = icu::Locale::createCanonical(bytes.constData());
    }
    if (locale.isBogus())
        return {};
    return locale.getName();
}

icu::Locale icuLocale(const Locale& locale)
{
    return icu::Locale(locale.icuName().c_str());
}

// Week data and hour cycle cost an ICU calendar or a pattern generator to read, and keys of
// formatter caches ask for the hour cycle on every call: read them once per locale.
struct LocaleFacts {
    int firstWeekday = 1;
    int minimumDays = 1;
    Locale::HourCycle hourCycle = Locale::HourCycle::zeroToTwentyThree;
};

Locale::HourCycle readHourCycle(const icu::Locale& locale)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    if (U_FAILURE(status) || !generator)
        return Locale::HourCycle::zeroToTwentyThree;
    const UDateFormatHourCycle cycle = generator->getDefaultHourCycle(status);
    if (U_FAILURE(status))
        return Locale::HourCycle::zeroToTwentyThree;
    switch (cycle) {
    case UDAT_HOUR_CYCLE_11:
        return Locale::HourCycle::zeroToEleven;
    case UDAT_HOUR_CYCLE_12:
        return Locale::HourCycle::oneToTwelve;
    case UDAT_HOUR_CYCLE_24:
        return Locale::HourCycle::oneToTwentyFour;
    case UDAT_HOUR_CYCLE_23:
        break;
    }
    return Locale::HourCycle::zeroToTwentyThree;
}

LocaleFacts facts(const Locale& locale)
{
    static std::mutex mutex;
    static std::map<std::string, LocaleFacts> known;
    {
        std::lock_guard lock(mutex);
        const auto it = known.find(locale.icuName());
        if (it != known.end())
            return it->second;
    }
    LocaleFacts result;
    const icu::Locale icu = icuLocale(locale);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(icu, status));
    if (U_SUCCESS(status) && calendar) {
        const int weekday = calendar->getFirstDayOfWeek(status);
        if (U_SUCCESS(status) && weekday >= 1 && weekday <= 7)
            result.firstWeekday = weekday;
        result.minimumDays = calendar->getMinimalDaysInFirstWeek();
    }
    result.hourCycle = readHourCycle(icu);
    std::lock_guard lock(mutex);
    known.emplace(locale.icuName(), result);
    return result;
}

} // namespace

Locale::Locale()
    : m_name("en_US_POSIX")
{
}

Locale::Locale(const QString& identifier)
    : m_name(canonicalName(identifier))
{
}

Locale Locale::current()
{
    {
        std::lock_guard lock(overrideMutex);
        if (overrideLocale)
            return *overrideLocale;
    }
    return system();
}

Locale Locale::system()
{
    // ICU reads LC_ALL / LC_MESSAGES / LANG once; "C" comes back as en_US_POSIX. The calendar
    // and formatters ask on every call: the canonical form is kept for as long as ICU's name stays.
    static std::mutex mutex;
    static std::string name;
    static std::optional<Locale> known;
    const char* now = icu::Locale::getDefault().getName();
    std::lock_guard lock(mutex);
    if (!known || name != now) {
        name = now;
        known = Locale(QString::fromLatin1(now));
    }
    return *known;
}

QString Locale::languageCode() const
{
    return QString::fromLatin1(icuLocale(*this).getLanguage());
}

QString Locale::regionCode() const
{
    return QString::fromLatin1(icuLocale(*this).getCountry());
}

QString Locale::scriptCode() const
{
    return QString::fromLatin1(icuLocale(*this).getScript());
}

int Locale::firstWeekday() const
{
    return facts(*this).firstWeekday;
}

int Locale::minimumDaysInFirstWeek() const
{
    return facts(*this).minimumDays;
}

Locale::HourCycle Locale::hourCycle() const
{
    return facts(*this).hourCycle;
}

QString Locale::hourCycleName() const
{
    switch (hourCycle()) {
    case HourCycle::zeroToEleven:
        return QStringLiteral("h11");
    case HourCycle::oneToTwelve:
        return QStringLiteral("h12");
    case HourCycle::oneToTwentyFour:
        return QStringLiteral("h24");
    case HourCycle::zeroToTwentyThree:
        break;
    }
    return QStringLiteral("h23");
}

QString Locale::decimalSeparator() const
{
    UErrorCode status = U_ZERO_ERROR;
    icu::DecimalFormatSymbols symbols(icuLocale(*this), status);
    if (U_FAILURE(status))
        return QStringLiteral(".");
    return icusupport::fromUnicode(symbols.getSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol));
}

ScopedLocaleOverride::ScopedLocaleOverride(const Locale& locale)
{
    std::lock_guard lock(overrideMutex);
    m_previous = overrideLocale;
    overrideLocale = locale;
}

ScopedLocaleOverride::~ScopedLocaleOverride()
{
    std::lock_guard lock(overrideMutex);
    overrideLocale = m_previous;
}

} // namespace tev
