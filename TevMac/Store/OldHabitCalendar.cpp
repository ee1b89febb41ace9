#include "TevMac/Store/OldHabitCalendar.h"

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Locale.h"
#include "Platform/Telemetry/Analytics.h"
#include "TevMac/Store/CoreDataManager.h"
#include "TevMac/Store/LateCheckoutHour.h"
#include "TevMac/Store/QuitHabitRecords.h"
#include "TevMac/Store/TodoRepeatBookkeeping.h"
#include "TevMac/Store/TodoStore.h"

#include <QCryptographicHash>
#include <functional>

namespace tev::OldHabitCalendar {

namespace {

std::function<PullFacts()>& pullFactsProvider()
{
    static std::function<PullFacts()> provider;
    return provider;
}

AddHooks& addHooks()
{
    static AddHooks hooks;
    return hooks;
}

std::optional<Habit> link(CoreDataManager& manager, const Habit& habit, const Uuid& series)
{
    return QuitHabitRecords(manager).linkHabitCalendarSeries(habit.id, series, Clock::current().now());
}

} // namespace

void setAddHooks(AddHooks hooks)
{
    addHooks() = std::move(hooks);
}

void setPullFactsProvider(std::function<PullFacts()> provider)
{
    pullFactsProvider() = std::move(provider);
}

Uuid seriesId(const Uuid& habit, const std::optional<Uuid>& previous)
{
    QString text = QStringLiteral("tev.habit.calendar|") + habit.uuidString().toLower();
    if (previous)
        text += QLatin1Char('|') + previous->uuidString().toLower();
    QByteArray digest = QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).left(16);
    digest[6] = char(0x50 | (quint8(digest[6]) & 0x0F));
    digest[8] = char(0x80 | (quint8(digest[8]) & 0x3F));
    return *Uuid::fromBytes(digest);
}

std::optional<int> generation(const Uuid& series, const Uuid& habit)
{
    std::optional<Uuid> link;
    for (int k = 0; k < 64; ++k) {
        link = seriesId(habit, link);
        if (*link == series)
            return k;
    }
    return std::nullopt;
}

Standing standing(CoreDataManager& manager, const Habit& habit)
{
    if (const auto named = habit.calendarSeries) {
        if (manager.isLiveSeries(*named))
            return Standing::onCalendar(*named);
        // A series id that cannot be checked is not offered: adding could give it twice.
        const auto namedTaken = manager.isSeriesIdTaken(*named);
        if (!namedTaken)
            return Standing::unheard();
        if (!namedTaken.value()) {
            const PullFacts facts = pullFactsProvider() ? pullFactsProvider()() : PullFacts{};
            if (facts.hasMEK && !facts.pullSettled)
                return Standing::unheard();
            if (facts.quarantineHoldsTodos)
                return Standing::unheard();
        }
    }
    Uuid candidate = seriesId(habit.id, habit.calendarSeries);
    for (int i = 0; i < 64; ++i) {
        if (manager.isLiveSeries(candidate))
            return Standing::onCalendar(candidate);
        const auto taken = manager.isSeriesIdTaken(candidate);
        if (!taken)
            return Standing::unheard();
        if (!taken.value())
            return Standing::addable(candidate);
        candidate = seriesId(habit.id, candidate);
    }
    return Standing::addable(candidate);
}

std::optional<Habit> addToCalendar(CoreDataManager& manager, const Habit& habit)
{
    if (habit.isQuitHabit() || standing(manager, habit).kind != Standing::Case::addable)
        return std::nullopt;
    const Calendar calendar = Calendar::current();
    const Date now = Clock::current().now();
    Date day = calendar.startOfDay(now);
    if (calendar.component(CalendarComponent::hour, now) < cachedLateCheckoutHour())
        day = calendar.date(CalendarComponent::day, -1, day).value_or(day);
    return createCalendarSeries(manager, habit, day);
}

std::optional<Habit> createCalendarSeries(CoreDataManager& manager, const Habit& habit, Date startDay)
{
    if (habit.isQuitHabit())
        return std::nullopt;
    const Standing now = standing(manager, habit);
    if (now.kind == Standing::Case::unheard)
        return std::nullopt;
    if (now.kind == Standing::Case::onCalendar)
        return link(manager, habit, *now.series);
    const Uuid series = *now.series;

    const Calendar current = Calendar::current();
    const Calendar gregorian(current.timeZone(), Locale::posix());
    const auto start = todoRepeatDayOf(startDay, gregorian);
    if (!start)
        return std::nullopt;
    std::vector<std::int64_t> weekdays;
    if (habit.scheduledWeekdays) {
        weekdays.assign(habit.scheduledWeekdays->begin(), habit.scheduledWeekdays->end());
    } else {
        for (int d = 1; d <= 7; ++d)
            weekdays.push_back(d);
    }
    const TodoRepeat rule = TodoRepeat::weekly(weekdays, *start);
    const auto firstDay = rule.fallsOn(*start) ? std::optional(*start) : rule.nextOccurrence(*start);
    if (!firstDay)
        return std::nullopt;
    const auto firstDate = startDateOfDay(*firstDay, gregorian);
    if (!firstDate)
        return std::nullopt;
    const Date due = current.startOfDay(*firstDate);

    TodoStore todos(manager);
    const Date stamp = Clock::current().now();
    Todo todo;
    todo.id = series;
    todo.title = habit.title;
    todo.dueDate = due;
    todo.createdAt = todo.lastModified = stamp;
    todo.sortOrder = todos.nextSortOrder(due);
    todos.insertTodo(todo);

    Todo kept = todo;
    if (const auto dueDay = todoRepeatDayOf(due, Calendar(current.timeZone(), Locale::posix()))) {
        const TodoRepeat weekly = TodoRepeat::weekly(weekdays, *dueDay);
        kept = todos.setRepeatRule(weekly, todo.id).value_or(todo);
        if (addHooks().todoRepeatSet)
            addHooks().todoRepeatSet(weekly.every, dueDay->text());
    }
    if (addHooks().todoCreated)
        addHooks().todoCreated();
    if (addHooks().reloadContent)
        addHooks().reloadContent();
    if (addHooks().refreshWidgets)
        addHooks().refreshWidgets();
    if (!kept.repeatSeries)
        return std::nullopt;
    Analytics::shared().capture(
        QStringLiteral("old_habit_added_to_calendar"),
        {{QStringLiteral("schedule"), habit.scheduledWeekdays ? QStringLiteral("custom") : QStringLiteral("every_day")}});
    return link(manager, habit, *kept.repeatSeries);
}

} // namespace tev::OldHabitCalendar
