#include "TevMac/Store/GoalHabitRowValues.h"

#include "Platform/Foundation/Clock.h"

#include <functional>

namespace tev::repository {

namespace {

struct ValueSource {
    // Reads an attribute by name from a row or from a dictionary row.
    std::function<StoreValue(QStringView)> read;
};

// The id, title and stamps that goals and habits share.
template <class Value>
void readCommonFields(const ValueSource& source, Value& value, Date now)
{
    value.id = source.read(u"id").toUuid().value_or(Uuid::create());
    value.title = source.read(u"title").toString().value_or(QString());
    value.createdAt = source.read(u"createdAt").toDate().value_or(now);
    value.lastModified = source.read(u"lastModified").toDate().value_or(now);
}

Goal goalFrom(const ValueSource& source)
{
    const Date now = Clock::current().now();
    Goal goal;
    readCommonFields(source, goal, now);
    goal.eventDate = source.read(u"eventDate").toDate().value_or(now);
    goal.isCompleted = source.read(u"isCompleted").toBool().value_or(false);
    goal.completedAt = source.read(u"completedAt").toDate();
    const auto kind = Goal::kindFromString(source.read(u"kind").toString());
    goal.kind = kind.first;
    goal.unknownKind = kind.second;
    goal.updates = HabitNote::decodeList(source.read(u"updatesJSON").toData());
    return goal;
}

Habit habitFrom(const ValueSource& source)
{
    const Date now = Clock::current().now();
    Habit habit;
    readCommonFields(source, habit, now);
    habit.isArchived = source.read(u"isArchived").toBool().value_or(false);
    habit.archivedAt = source.read(u"archivedAt").toDate();
    habit.sortOrder = std::int32_t(source.read(u"sortOrder").toInteger().value_or(0));
    habit.scheduledWeekdays = Habit::weekdays(source.read(u"scheduledWeekdays").toString());
    if (const auto target = source.read(u"targetDays").toInteger(); target && *target >= 1)
        habit.targetDays = *target;
    habit.notes = HabitNote::decodeList(source.read(u"notesJSON").toData());
    habit.slipDays = HabitSlipDay::decodeList(source.read(u"slipDays").toString());
    if (const auto state = QuitState::fromJson(source.read(u"quitJSON").toData())) {
        if (const auto* record = state->asRecord())
            habit.quit = *record;
        else if (const auto* raw = state->asUnreadable())
            habit.unreadableQuit = *raw;
    }
    habit.calendarSeries = source.read(u"calendarSeries").toUuid();
    return habit;
}

ValueSource rowSource(const StoreObject& row)
{
    return {[&row](QStringView key) { return row.value(key); }};
}

ValueSource dictionarySource(const FetchedValues& values)
{
    return {[&values](QStringView key) { return values.value(key); }};
}

} // namespace

Goal goalValue(const CDGoal& row) { return goalFrom(rowSource(row)); }
Goal goalValue(const FetchedValues& values) { return goalFrom(dictionarySource(values)); }
Habit habitValue(const CDHabit& row) { return habitFrom(rowSource(row)); }
Habit habitValue(const FetchedValues& values) { return habitFrom(dictionarySource(values)); }

} // namespace tev::repository
