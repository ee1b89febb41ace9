#pragma once

#include <QString>
#include <optional>
#include <string>

namespace tev {

// A locale as an ICU locale identifier ("en_US", "de_DE", "sv"). A plain value, safe to copy
// across threads; the ICU objects behind its queries are made per call.
class Locale {
public:
    // The hours a clock of this locale shows: h11 (0-11), h12 (1-12), h23 (0-23), h24 (1-24).
    enum class HourCycle { zeroToEleven, oneToTwelve, zeroToTwentyThree, oneToTwentyFour };

    // "en_US_POSIX": fixed English forms for machine-readable dates.
    Locale();
    explicit Locale(const QString& identifier);

    // The locale code should use: the innermost ScopedLocaleOverride, else the system locale.
    static Locale current();
    // The locale of the process environment (LC_ALL / LC_TIME / LANG through ICU's default);
    // "C" and "POSIX" read as "en_US_POSIX".
    static Locale system();
    static Locale posix() { return Locale(); }

    // Canonical ICU form ("en_US", "de_DE", "zh_Hant_TW").
    QString identifier() const { return QString::fromStdString(m_name); }
    QString languageCode() const; // "en"; empty when none
    QString regionCode() const;   // "US"; empty when none
    QString scriptCode() const;   // "Hant"; empty when none
    // The first day of the week by the locale's region: 1 = Sunday ... 7 = Saturday.
    int firstWeekday() const;
    // Days the first week of a year must have in this locale (1 for the US, 4 for ISO regions).
    int minimumDaysInFirstWeek() const;
    HourCycle hourCycle() const;
    bool uses12HourClock() const
    {
        const HourCycle cycle = hourCycle();
        return cycle == HourCycle::zeroToEleven || cycle == HourCycle::oneToTwelve;
    }
    // "h11", "h12", "h23" or "h24": a distinct text per cycle, for cache keys.
    QString hourCycleName() const;
    // The locale's decimal separator ("." / ",").
    QString decimalSeparator() const;

    const std::string& icuName() const { return m_name; }

    bool operator==(const Locale& other) const { return m_name == other.m_name; }

private:
    std::string m_name;
};

// Makes `locale` the current locale for the lifetime of this object; overrides nest.
class ScopedLocaleOverride {
public:
    explicit ScopedLocaleOverride(const Locale& locale);
    ~ScopedLocaleOverride();
    ScopedLocaleOverride(const ScopedLocaleOverride&) = delete;
    ScopedLocaleOverride& operator=(const ScopedLocaleOverride&) = delete;

private:
    std::optional<Locale> m_previous;
};

} // namespace tev
