#include "Platform/Foundation/TimeZone.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/IcuSupport.h"
#include "Platform/Foundation/Locale.h"

#include <unicode/basictz.h>
#include <unicode/locid.h>
#include <unicode/simpletz.h>
#include <unicode/timezone.h>
#include <unicode/tztrans.h>

#include <cmath>
#include <mutex>
#include <utility>

namespace tev {

namespace {

using icusupport::fromUnicode;
using icusupport::toUDate;
using icusupport::toUnicode;

std::mutex timeZoneOverrideMutex;
std::optional<TimeZone> overrideZone;
std::optional<TimeZone> systemZone;

} // namespace

// ICU zones answer const queries from one thread at a time here: the lock keeps the promise
// that no ICU object is used from two threads at once.
struct TimeZone::Data {
    std::unique_ptr<icu::TimeZone> zone;
    QString identifier;
    mutable std::mutex mutex;

    // The standard and daylight-saving offsets in milliseconds; zero both when ICU fails.
    std::pair<int32_t, int32_t> offsetsAt(Date at) const
    {
        std::lock_guard lock(mutex);
        int32_t raw = 0;
        int32_t dst = 0;
        UErrorCode status = U_ZERO_ERROR;
        zone->getOffset(toUDate(at), false, raw, dst, status);
        if (U_FAILURE(status))
            return {0, 0};
        return {raw, dst};
    }
};

TimeZone::TimeZone()
    : m_data(utc().m_data)
{
}

TimeZone::TimeZone(std::shared_ptr<const Data> data)
    : m_data(std::move(data))
{
}

std::optional<TimeZone> TimeZone::fromIdentifier(const QString& identifier)
{
    if (identifier.trimmed().isEmpty())
        return std::nullopt;
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(toUnicode(identifier)));
    if (!zone || *zone == icu::TimeZone::getUnknown())
        return std::nullopt;
    auto data = std::make_shared<Data>();
    data->zone = std::move(zone);
    data->identifier = identifier;
    return TimeZone(std::move(data));
}

TimeZone TimeZone::fromSecondsFromGMT(int seconds)
{
    QString identifier = QStringLiteral("GMT");
    if (seconds != 0) {
        const int magnitude = std::abs(seconds);
        identifier += QStringLiteral("%1%2%3")
                          .arg(seconds < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                          .arg(magnitude / 3600, 2, 10, QLatin1Char('0'))
                          .arg((magnitude % 3600) / 60, 2, 10, QLatin1Char('0'));
    }
    auto data = std::make_shared<Data>();
    data->zone = std::make_unique<icu::SimpleTimeZone>(seconds * 1000, toUnicode(identifier));
    data->identifier = identifier;
    return TimeZone(std::move(data));
}

TimeZone TimeZone::utc()
{
    static const TimeZone gmt = fromSecondsFromGMT(0);
    return gmt;
}

TimeZone TimeZone::current()
{
    {
        std::lock_guard lock(timeZoneOverrideMutex);
        if (overrideZone)
            return *overrideZone;
    }
    return system();
}

TimeZone TimeZone::system()
{
    std::lock_guard lock(timeZoneOverrideMutex);
    if (!systemZone) {
        std::unique_ptr<icu::TimeZone> host(icu::TimeZone::detectHostTimeZone());
        icu::UnicodeString id;
        if (host)
            host->getID(id);
        systemZone = fromIdentifier(fromUnicode(id));
        if (!systemZone)
            systemZone = utc();
    }
    return *systemZone;
}

void TimeZone::resetSystemTimeZone()
{
    std::lock_guard lock(timeZoneOverrideMutex);
    systemZone.reset();
}

QString TimeZone::identifier() const
{
    return m_data->identifier;
}

int TimeZone::secondsFromGMT(Date at) const
{
    const auto [raw, dst] = m_data->offsetsAt(at);
    return (raw + dst) / 1000;
}

int TimeZone::secondsFromGMT() const
{
    return secondsFromGMT(Clock::current().now());
}

bool TimeZone::isDaylightSavingTime(Date at) const
{
    return daylightSavingTimeOffset(at) != 0;
}

double TimeZone::daylightSavingTimeOffset(Date at) const
{
    return m_data->offsetsAt(at).second / 1000.0;
}

std::optional<Date> TimeZone::nextDaylightSavingTimeTransition(Date after) const
{
    std::lock_guard lock(m_data->mutex);
    auto* basic = dynamic_cast<const icu::BasicTimeZone*>(m_data->zone.get());
    if (!basic)
        return std::nullopt;
    double base = toUDate(after);
    // ICU also reports rule changes that leave the total offset as it was; those are no
    // transition for anyone reading the clock.
    for (int guard = 0; guard < 64; ++guard) {
        icu::TimeZoneTransition transition;
        if (!basic->getNextTransition(base, false, transition))
            return std::nullopt;
        const icu::TimeZoneRule* from = transition.getFrom();
        const icu::TimeZoneRule* to = transition.getTo();
        if (!from || !to
            || from->getRawOffset() + from->getDSTSavings() != to->getRawOffset() + to->getDSTSavings())
            return Date::fromSecondsSince1970(transition.getTime() / 1000.0);
        base = transition.getTime();
    }
    return std::nullopt;
}

QString TimeZone::abbreviation(Date at, const QString& localeIdentifier) const
{
    const Locale locale = localeIdentifier.isEmpty() ? Locale::current() : Locale(localeIdentifier);
    const bool daylight = isDaylightSavingTime(at);
    std::lock_guard lock(m_data->mutex);
    icu::UnicodeString name;
    m_data->zone->getDisplayName(daylight, icu::TimeZone::SHORT, icu::Locale(locale.icuName().c_str()), name);
    return fromUnicode(name);
}

icu::TimeZone* TimeZone::createIcuTimeZone() const
{
    std::lock_guard lock(m_data->mutex);
    return m_data->zone->clone();
}

ScopedTimeZoneOverride::ScopedTimeZoneOverride(const TimeZone& zone)
{
    std::lock_guard lock(timeZoneOverrideMutex);
    m_previous = overrideZone;
    overrideZone = zone;
}

ScopedTimeZoneOverride::~ScopedTimeZoneOverride()
{
    std::lock_guard lock(timeZoneOverrideMutex);
    overrideZone = m_previous;
}

} // namespace tev
