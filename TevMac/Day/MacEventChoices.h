#pragma once

#include <QString>
#include <optional>
#include <vector>

namespace tev {

class UserDefaults;

// The event pop-up's Repeat choice; `custom` is any rule set the menu does not offer.
enum class MacEventRepeat { never, daily, weekly, biweekly, monthly, yearly, custom };

QString macEventRepeatTitle(MacEventRepeat repeat);
// The Repeat menu: the six plain choices, and Custom last only while it is the current value.
std::vector<MacEventRepeat> macEventRepeatMenu(MacEventRepeat current);

// The Alert choice: one alarm at an offset in seconds from the start (negative: before; an
// all-day event starts at midnight of its first day), no alarm, or alarms the menu does not offer.
class MacEventAlert {
public:
    enum class Kind { offset, none, custom };

    static MacEventAlert at(double seconds) { return MacEventAlert(Kind::offset, seconds); }
    static MacEventAlert none() { return MacEventAlert(Kind::none, 0); }
    static MacEventAlert custom() { return MacEventAlert(Kind::custom, 0); }

    Kind kind() const { return m_kind; }
    bool isOffset() const { return m_kind == Kind::offset; }
    double seconds() const { return m_seconds; }

    bool operator==(const MacEventAlert& other) const
    {
        return m_kind == other.m_kind && (m_kind != Kind::offset || m_seconds == other.m_seconds);
    }

    static const std::vector<MacEventAlert>& allDayChoices();
    static const std::vector<MacEventAlert>& timedChoices();
    static const std::vector<MacEventAlert>& choices(bool allDay) { return allDay ? allDayChoices() : timedChoices(); }
    // The kind's offset titles; any other seconds read "Custom".
    static QString allDayTitle(double seconds);
    static QString timedTitle(double seconds);
    // The title of a menu item of the kind: "None", an offset's title or "Custom".
    static QString menuTitle(const MacEventAlert& alert, bool allDay);
    // The Alert menu: the kind's list, and Custom last only while it is the current value.
    static std::vector<MacEventAlert> menu(const MacEventAlert& current, bool allDay);
    static bool isChoice(double seconds, bool allDay);

    struct Defaults;
    // The alert after a switch to all-day (or timed). `left`: what the open pop-up last left
    // behind for that kind; `defaults`: the stored defaults, given only for a new event.
    static MacEventAlert kindChangeAlert(const MacEventAlert& current, bool toAllDay,
                                         const std::optional<MacEventAlert>& left,
                                         const std::optional<Defaults>& defaults);

private:
    MacEventAlert(Kind kind, double seconds) : m_kind(kind), m_seconds(seconds) {}
    Kind m_kind;
    double m_seconds;
};

struct MacEventAlert::Defaults {
    MacEventAlert timed = MacEventAlert::none();
    MacEventAlert allDay = MacEventAlert::none();
    bool operator==(const Defaults&) const = default;
};

// A new event's default alerts, in the defaults and as account preference strings.
namespace MacEventDefaultAlert {
using Alerts = MacEventAlert::Defaults;
inline const QString timedKey = QStringLiteral("TevEventDefaultAlert.timed");
inline const QString allDayKey = QStringLiteral("TevEventDefaultAlert.allDay");

MacEventAlert stored(bool allDay, const UserDefaults& defaults);
void store(const MacEventAlert& alert, bool allDay, UserDefaults& defaults);
Alerts stored(const UserDefaults& defaults);
// "none", or the whole seconds ("-300").
QString preferenceString(const MacEventAlert& alert);
// None when the text does not read or names no choice of the kind (callers then keep theirs).
std::optional<MacEventAlert> alert(const QString& preference, bool allDay);
} // namespace MacEventDefaultAlert

} // namespace tev
