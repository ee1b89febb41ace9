#pragma once

#include "PlanActionsTestSupport.h"

#include "TevMac/Day/MacDayPlanDriver.h"
#include "TevMac/Day/MacDayPlanModel.h"

#include <QStringList>

namespace tev::plantest {

// The titles of the rows a Day list's model shows, top to bottom.
inline QStringList listedPlanTitles(const MacDayPlanModel& model)
{
    QStringList out;
    for (const DayItem& item : model.listedItems().plan)
        out.append(planItemTitle(item));
    return out;
}

// The plan fixture with what a Day list needs: the plan actions' and the list's dependencies
// over the same store, calendar and recorded beeps.
class DayPlanTest : public PlanActionsTest {
protected:
    EventStateRepository eventStateRows{*fixture.manager};
    bool separated = false;
    std::vector<std::pair<QString, QVariantMap>> events;
    // The program hands the list the coordinator's to-dos, which keep their last good read.
    std::vector<Todo> lastTodos;

    MacPlanActions::Dependencies planDeps()
    {
        MacPlanActions::Dependencies plan;
        plan.todos = &todos;
        plan.dayOrder = &dayOrder;
        plan.calendar = calendar.get();
        plan.beep = [this] { ++beeps; };
        plan.track = [](const QString&, const QVariantMap&) {};
        plan.announce = [](const QString&) {};
        return plan;
    }
    MacDayPlanDriver::Dependencies listDeps()
    {
        MacDayPlanDriver::Dependencies deps;
        deps.dayOrder = &dayOrder;
        deps.eventStates = &eventStateRows;
        deps.calendar = calendar.get();
        deps.todos = [this] {
            if (auto read = todos.fetchTodos())
                lastTodos = std::move(read.value());
            return lastTodos;
        };
        deps.appDefaults = fixture.defaults.get();
        deps.separated = [this] { return separated; };
        deps.track = [this](const QString& e, const QVariantMap& p) { events.emplace_back(e, p); };
        return deps;
    }
};

} // namespace tev::plantest
