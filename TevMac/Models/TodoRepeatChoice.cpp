#include "TevMac/Models/TodoRepeatChoice.h"

#include "TevMac/Models/Habit.h"
#include "TevMac/Models/ModelText.h"

namespace tev {

TodoRepeatChoice TodoRepeatChoice::fromRule(const std::optional<TodoRepeat>& rule)
{
    if (!rule || rule->isNever())
        return never();
    if (rule->every == TodoRepeat::kindWeek) {
        std::set<std::int64_t> days;
        for (std::int64_t d : rule->weekdays.value_or(std::vector<std::int64_t>{}))
            if (d >= 1 && d <= 7)
                days.insert(d);
        return days.empty() ? other() : weekly(std::move(days));
    }
    if (rule->every == TodoRepeat::kindMonth) {
        if (rule->dayOfMonth && *rule->dayOfMonth >= 1 && *rule->dayOfMonth <= 31)
            return monthly(*rule->dayOfMonth);
        return other();
    }
    return other();
}

TodoRepeatChoice TodoRepeatChoice::applying(const TodoRepeatTrayPick& pick, const TodoRepeatDay& startDay) const
{
    switch (pick.kind) {
    case TodoRepeatTrayPick::Kind::weekday: {
        if (pick.weekday < 1 || pick.weekday > 7)
            return *this;
        if (kind != Kind::weekly)
            return weekly({pick.weekday});
        std::set<std::int64_t> days = weekdays;
        if (!days.erase(pick.weekday))
            days.insert(pick.weekday);
        return days.empty() ? never() : weekly(std::move(days));
    }
    case TodoRepeatTrayPick::Kind::preset:
        return weekly(MacHabitDaysPresets::days(pick.preset));
    case TodoRepeatTrayPick::Kind::monthly:
        return kind == Kind::monthly ? *this : monthly(startDay.day());
    case TodoRepeatTrayPick::Kind::never:
        break;
    }
    return never();
}

TodoRepeatChoice TodoRepeatChoice::moved(const TodoRepeatDay& from, const TodoRepeatDay& to) const
{
    if (kind == Kind::weekly && weekdays == std::set<std::int64_t>{from.weekday()})
        return weekly({to.weekday()});
    if (kind == Kind::monthly && dayOfMonth == from.day())
        return monthly(to.day());
    return *this;
}

std::optional<MacHabitDaysPreset> TodoRepeatChoice::preset() const
{
    if (kind != Kind::weekly)
        return std::nullopt;
    for (MacHabitDaysPreset p : MacHabitDaysPresets::allCases)
        if (weekdays == MacHabitDaysPresets::days(p))
            return p;
    return std::nullopt;
}

QString TodoRepeatChoice::controlLabel(int firstWeekday) const
{
    switch (kind) {
    case Kind::monthly:
        return monthlyControlLabel(dayOfMonth);
    case Kind::never:
        return ModelText::localized(QStringLiteral("Never"));
    case Kind::other:
        return ModelText::localized(QStringLiteral("Custom"));
    case Kind::weekly:
        break;
    }
    return Habit::scheduleSentence(std::vector<int>(weekdays.begin(), weekdays.end()), firstWeekday);
}

QString TodoRepeatChoice::controlLabel(const TodoRepeatDay& startDay, int firstWeekday) const
{
    if (const auto p = preset())
        return MacHabitDaysPresets::trayLabel(*p);
    if (kind == Kind::monthly && dayOfMonth == startDay.day())
        return ModelText::localized(QStringLiteral("Every month"));
    return controlLabel(firstWeekday);
}

QString TodoRepeatChoice::monthlyControlLabel(std::int64_t day)
{
    return ModelText::format(QStringLiteral("On the %@ of each month"), {dayOfMonthOrdinal(day)});
}

std::optional<QString> TodoRepeatChoice::analyticsName(const TodoRepeatDay& startDay) const
{
    switch (kind) {
    case Kind::monthly:
        return QStringLiteral("every_month");
    case Kind::never:
        return QStringLiteral("never");
    case Kind::other:
        return std::nullopt;
    case Kind::weekly:
        break;
    }
    if (weekdays == MacHabitDaysPresets::days(MacHabitDaysPreset::everyDay))
        return QStringLiteral("every_day");
    if (weekdays == MacHabitDaysPresets::days(MacHabitDaysPreset::weekdays))
        return QStringLiteral("weekdays");
    if (weekdays == MacHabitDaysPresets::days(MacHabitDaysPreset::weekends))
        return QStringLiteral("weekends");
    if (weekdays == std::set<std::int64_t>{startDay.weekday()})
        return QStringLiteral("every_week");
    return QStringLiteral("days");
}

std::optional<TodoRepeat> TodoRepeatChoice::rule(const TodoRepeatDay& startDay) const
{
    if (kind == Kind::weekly)
        return TodoRepeat::weekly(std::vector<std::int64_t>(weekdays.begin(), weekdays.end()), startDay);
    if (kind == Kind::monthly)
        return TodoRepeat::monthly(dayOfMonth, startDay);
    return std::nullopt;
}

QString dayOfMonthOrdinal(std::int64_t day, const QString& language)
{
    const QString number = QString::number(day);
    if (language.startsWith(QLatin1String("fr")))
        return day == 1 ? QStringLiteral("1er") : number;
    if (!language.isEmpty() && !language.startsWith(QLatin1String("en")))
        return number;
    const std::int64_t lastTwo = ((day % 100) + 100) % 100;
    if (lastTwo >= 11 && lastTwo <= 13)
        return number + QStringLiteral("th");
    switch (lastTwo % 10) {
    case 1:
        return number + QStringLiteral("st");
    case 2:
        return number + QStringLiteral("nd");
    case 3:
        return number + QStringLiteral("rd");
    default:
        return number + QStringLiteral("th");
    }
}

} // namespace tev
