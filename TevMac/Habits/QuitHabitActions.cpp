#include "TevMac/Habits/QuitHabitActions.h"

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/TextFolding.h"
#include "Platform/Telemetry/Analytics.h"
#include "TevMac/Store/HabitRepository.h"
#include "TevMac/Store/QuitHabitRecords.h"
#include "TevMac/Store/GoalHabitRowValues.h"
#include "TevMac/Store/StoreWiring.h"

#include <algorithm>

namespace tev {

namespace {

void trackItemEdited()
{
    Analytics::shared().capture(QStringLiteral("item_edited"),
                                {{QStringLiteral("kind"), QStringLiteral("habit")}, {QStringLiteral("change"), QStringLiteral("details")}});
}

// "habit_why_written" when the stored habit has new why words, "item_edited" when they were cleared.
void trackWhyChange(const Habit& before, const Habit& after)
{
    const auto was = HabitLists::whyText(before);
    const auto now = HabitLists::whyText(after);
    if (now && was != now)
        Analytics::shared().capture(QStringLiteral("habit_why_written"), {{QStringLiteral("first"), !was.has_value()}});
    else if (!now && was)
        trackItemEdited();
}

std::vector<QuitLogic::Attempt> attemptsOf(const Habit& habit)
{
    if (!habit.quit)
        return {};
    return QuitLogic::attempts(*habit.quit, habit.createdAt);
}

QString canonical(const Uuid& id)
{
    return id.uuidString().toUpper();
}

} // namespace

void QuitHabitActions::setWidgetUpdateScheduler(std::function<void()> schedule)
{
    m_scheduleWidgetUpdate = std::move(schedule);
}

void QuitHabitActions::scheduleWidgetUpdate()
{
    if (m_scheduleWidgetUpdate)
        m_scheduleWidgetUpdate();
    else
        reportMissingWiring(QStringLiteral("widget update scheduler of the quit-habit actions"));
}

std::optional<std::pair<Habit, QuitLogic::StartOver>> QuitHabitActions::quitHabitStartOver(const Habit& habit,
                                                                                           const QuitStartOver& startOver)
{
    const Date now = Clock::current().now();
    auto stored = QuitHabitRecords(m_manager).startQuitHabitOver(habit.id, startOver.moment, startOver.lesson, now);
    if (!stored)
        return std::nullopt;
    const QuitLogic::StartOver result{stored->second};
    for (const auto& attempt : attemptsOf(stored->first)) {
        if (attempt.id != result.slip || !attempt.end)
            continue;
        Analytics::shared().capture(
            QStringLiteral("habit_started_over"),
            {{QStringLiteral("try_number"), attempt.number},
             {QStringLiteral("days"), QuitLogic::wholeDaysBetween(attempt.start, *attempt.end, Calendar::current())},
             {QStringLiteral("when"), startOver.happenedEarlier ? QStringLiteral("earlier") : QStringLiteral("now")},
             {QStringLiteral("has_lesson"), startOver.lesson.has_value()}});
        break;
    }
    scheduleWidgetUpdate();
    return std::make_pair(stored->first, result);
}

std::optional<Habit> QuitHabitActions::quitHabitEdit(const Habit& habit, const QuitHabitEdit& edit)
{
    if (edit.isEmpty())
        return std::nullopt;
    const Date now = Clock::current().now();
    auto stored = QuitHabitRecords(m_manager).editQuitHabit(habit.id, edit, now);
    if (!stored)
        return std::nullopt;
    if (stored->title != habit.title || HabitLists::currentTryStart(*stored) != HabitLists::currentTryStart(habit))
        trackItemEdited();
    if (edit.why)
        trackWhyChange(habit, *stored);
    scheduleWidgetUpdate();
    return stored;
}

std::optional<Habit> QuitHabitActions::quitHabitWriteWhy(const Habit& habit, const QString& why)
{
    const Date now = Clock::current().now();
    auto row = HabitRepository(m_manager).habitRow(habit.id).valueOr(nullptr); // unread: nothing written
    if (!row || !row->quitJSON())
        return std::nullopt;
    auto record = QuitRecord::decode(*row->quitJSON());
    if (!record)
        return std::nullopt;
    const QuitRecord updated = record->settingWhy(why, now);
    if (!(updated == record.value()))
        QuitHabitRecords(m_manager).storeQuitRecord(updated, *row, now);
    const Habit stored = repository::habitValue(*row);
    trackWhyChange(habit, stored);
    return stored;
}

std::optional<Habit> QuitHabitActions::quitHabitWriteLesson(const Habit& habit, const Uuid& slipId, const QString& lesson)
{
    const Date now = Clock::current().now();
    auto stored = QuitHabitRecords(m_manager).writeQuitSlipLesson(habit.id, slipId, lesson, now);
    if (!stored)
        return std::nullopt;
    const auto before = HabitLists::lessonText(habit, slipId);
    const auto after = HabitLists::lessonText(*stored, slipId);
    if (after && before != after)
        Analytics::shared().capture(QStringLiteral("habit_lesson_written"), {{QStringLiteral("first"), !before.has_value()}});
    else if (!after && before)
        trackItemEdited();
    return stored;
}

namespace HabitLists {

bool quitRecordIsUnreadable(const Habit& habit)
{
    return !habit.quit && habit.unreadableQuit.has_value();
}

std::optional<Date> currentTryStart(const Habit& habit)
{
    const auto all = attemptsOf(habit);
    if (all.empty())
        return std::nullopt;
    return all.back().start;
}

Date momentCappedAtArchive(const Habit& habit, Date moment)
{
    if (!habit.isArchived || !habit.archivedAt)
        return moment;
    return std::min(moment, *habit.archivedAt);
}

std::vector<Habit> activeQuitHabits(const std::vector<Habit>& habits)
{
    std::vector<std::pair<std::optional<Date>, Habit>> kept;
    for (const auto& h : habits)
        if (h.isQuitHabit() && !h.isArchived)
            kept.emplace_back(currentTryStart(h), h);
    std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) {
        if (a.first.has_value() != b.first.has_value())
            return a.first.has_value();
        if (a.first && *a.first != *b.first)
            return *a.first < *b.first;
        if (a.second.createdAt != b.second.createdAt)
            return a.second.createdAt < b.second.createdAt;
        return canonical(a.second.id) < canonical(b.second.id);
    });
    std::vector<Habit> out;
    for (auto& [start, h] : kept)
        out.push_back(std::move(h));
    return out;
}

std::vector<Habit> archivedQuitHabits(const std::vector<Habit>& habits)
{
    std::vector<Habit> out;
    for (const auto& h : habits)
        if (h.isQuitHabit() && h.isArchived)
            out.push_back(h);
    std::stable_sort(out.begin(), out.end(), [](const Habit& a, const Habit& b) {
        const Date x = a.archivedAt.value_or(a.createdAt), y = b.archivedAt.value_or(b.createdAt);
        if (x != y)
            return x > y;
        return canonical(a.id) < canonical(b.id);
    });
    return out;
}

std::vector<Habit> oldHabits(const std::vector<Habit>& habits)
{
    std::vector<Habit> out;
    for (const auto& h : habits)
        if (!h.isQuitHabit())
            out.push_back(h);
    std::stable_sort(out.begin(), out.end(), [](const Habit& a, const Habit& b) {
        const int order = localizedStandardCompare(a.title, b.title);
        if (order != 0)
            return order < 0;
        return canonical(a.id) < canonical(b.id);
    });
    return out;
}

bool showsOldHabitsCard(const std::vector<Habit>& habits, bool dismissed)
{
    if (dismissed)
        return false;
    return std::any_of(habits.begin(), habits.end(), [](const Habit& h) { return !h.isQuitHabit(); });
}

std::optional<QString> whyText(const Habit& habit)
{
    if (!habit.quit || !habit.quit->whyWords)
        return std::nullopt;
    if (const auto* text = std::get_if<QString>(&habit.quit->whyWords->value))
        return *text;
    return std::nullopt;
}

std::optional<QString> lessonText(const Habit& habit, const Uuid& slipId)
{
    for (const auto& attempt : attemptsOf(habit))
        if (attempt.id == slipId)
            return attempt.lesson;
    return std::nullopt;
}

} // namespace HabitLists

} // namespace tev
