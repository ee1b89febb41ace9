#pragma once

#include "Platform/Async/SleepClock.h"
#include "Platform/Calendar/InMemoryCalendarStore.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/ScopedCurrentOverride.h"
#include "Platform/Foundation/UndoManager.h"
#include "TevMac/Store/CalendarAccessPrompt.h"
#include "TevMac/Store/EventKitManager.h"
#include "TevMac/Day/MacPlanActions.h"
#include "TevMac/Kit/PlannerTrail.h"
#include "TevMac/Store/DayOrderStore.h"
#include "TevMac/Store/EventStateRepository.h"
#include "TevMac/Store/LateCheckoutHour.h"
#include "TevMac/Store/TodoStore.h"
#include "tests/Store/TodoStoreTestSupport.h"

#include <gtest/gtest.h>

namespace tev::plantest {

class PlanNoPrompt final : public CalendarAccessPrompt {
public:
    std::optional<QString> askForCalendarFolder(const QString&) override { return std::nullopt; }
};

// Plan actions over the to-do store's fixture (Wednesday 2025-03-05 10:00 in Berlin) and an
// in-memory calendar with full access, an undo manager that groups by call, and
// recorded beeps, analytics, announcements and bursts.
class PlanActionsTest : public storetest::TodoStoreTest {
protected:
    TodoStore& todos = store;
    InMemoryCalendarStore calendarStore;
    DayOrderStore dayOrder{*fixture.manager, &calendarStore};
    PlanNoPrompt prompt;
    TestSleepClock sleepClock;
    std::unique_ptr<EventKitManager> calendar;
    UndoManager undo;
    int beeps = 0;
    int reloads = 0;
    QStringList tracked;
    QStringList announced;
    QStringList bursts;
    PlannerTrail trail;
    std::unique_ptr<MacPlanActions> actions;

    PlanActionsTest()
    {
        fixture.defaults->set(EventKitManager::accessKey, QStringLiteral("granted"));
        calendarStore.addCalendar({QStringLiteral("home"), QStringLiteral("Home"), {}, {}, true});
        calendarStore.addCalendar({QStringLiteral("ro"), QStringLiteral("Holidays"), {}, {}, false});
        calendarStore.setDefaultCalendarId(QStringLiteral("home"));
        EventKitManager::Dependencies deps;
        deps.store = &calendarStore;
        deps.defaults = fixture.defaults.get();
        deps.prompt = &prompt;
        deps.clock = &sleepClock;
        deps.currentAccount = [] { return std::optional<Uuid>(); };
        deps.configureStore = [this](const QString&, CalendarAccess access) { calendarStore.setAccess(access); };
        calendar = std::make_unique<EventKitManager>(deps);
        undo.setGroupsByEvent(false);

        MacPlanActions::Dependencies plan;
        plan.todos = &todos;
        plan.dayOrder = &dayOrder;
        plan.calendar = calendar.get();
        plan.reloadContent = [this] { ++reloads; };
        plan.beep = [this] { ++beeps; };
        plan.track = [this](const QString& event, const QVariantMap& properties) {
            tracked.append(event + u' ' + properties.value(QStringLiteral("source")).toString());
        };
        plan.announce = [this](const QString& text) { announced.append(text); };
        plan.burst = [this](const QString& id, Date) { bursts.append(id); };
        plan.trail = &trail;
        actions = std::make_unique<MacPlanActions>(plan);
        actions->setUndoManager(&undo);
    }

    Todo addTodo(const QString& title, Date due, std::int32_t order)
    {
        return TodoStore::todoValue(*TodoStoreTest::addTodo(title, due, order));
    }
    Todo stored(const Uuid& id)
    {
        auto row = todos.todoRowIncludingDeleted(id).value();
        return row ? TodoStore::todoValue(*row) : Todo{};
    }
    bool isLive(const Uuid& id) { return todos.todoRow(id).value() != nullptr; }
    QStringList titlesOn(Date day)
    {
        QStringList titles;
        for (const auto& todo : actions->planTodos(day))
            titles.append(todo.title + u':' + QString::number(todo.sortOrder));
        return titles;
    }

    CalendarEvent event(const QString& id, Date start, double hours = 1, bool writable = true, bool recurring = false)
    {
        CalendarStoreEvent stored;
        stored.identifier = id;
        stored.title = id;
        stored.start = start;
        stored.end = start.addingSeconds(hours * 3600);
        stored.calendarId = writable ? QStringLiteral("home") : QStringLiteral("ro");
        stored.isRecurring = recurring;
        calendarStore.add(stored);
        return calendar->makeEvent(calendarStore.all().back());
    }
    Row<CDEventState> state(const CalendarEvent& event, Date day)
    {
        return EventStateRepository(*fixture.manager).eventState(event.id, day, event.startDate, Calendar::current()).value();
    }
};

} // namespace tev::plantest
