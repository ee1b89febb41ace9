// Month page benchmark: the full rebuild of a six-week grid (2,000 to-dos, 600 event
// occurrences, 1,000 stored event states, half of them another device's seeds) against its bare
// inputs read in the same run (the calendar's range read, the store's event-state facts and the
// seed fetch); and a 200-item day's list against one read of that day's stored states.
#include "bench/BenchSupport.h"
#include "Platform/Calendar/InMemoryCalendarStore.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/ScopedCurrentOverride.h"
#include "Platform/Foundation/UserDefaults.h"
#include "TevMac/App/AppServices.h"
#include "TevMac/Calendar/MacMonthPaneModel.h"
#include "TevMac/Store/CalendarAccessPrompt.h"
#include "TevMac/Store/EventKitManager.h"
#include "TevMac/Store/EventStateRepository.h"
#include "TevMac/Store/TodoStore.h"

#include <QSet>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace tev;

namespace {

Date at(int month, int day, int hour = 0)
{
    return *Calendar::current().date(2025, month, day, hour);
}

class NoPrompt final : public CalendarAccessPrompt {
public:
    std::optional<QString> askForCalendarFolder(const QString&) override { return std::nullopt; }
};

// March 2025 in Berlin: the grid runs from 23 February to 5 April (42 days). The 12th holds
// 200 items (150 to-dos, 50 events).
struct MonthFixture {
    TestClock clock{at(3, 5, 10)};
    ScopedCurrentOverride pinned{clock, QStringLiteral("Europe/Berlin"), QStringLiteral("en_US")};
    QTemporaryDir dir;
    std::shared_ptr<UserDefaults> defaults = UserDefaults::atPath(dir.filePath(QStringLiteral("defaults.json")));
    std::unique_ptr<AppServices> services;
    InMemoryCalendarStore calendarStore;
    NoPrompt prompt;
    std::unique_ptr<EventKitManager> eventKit;
    std::unique_ptr<EventStateRepository> states;
    std::vector<Todo> todos;
    QSet<QString> externalIds;

    MonthFixture()
    {
        AppServices::Options options;
        options.store.storeFolder = dir.filePath(QStringLiteral("store"));
        options.store.defaults = defaults.get();
        services = std::make_unique<AppServices>(std::move(options));
        CoreDataManager& manager = services->store();
        manager.persistentContainer();

        defaults->set(EventKitManager::accessKey, QStringLiteral("granted"));
        calendarStore.addCalendar({QStringLiteral("home"), QStringLiteral("Home"), {}, {}, true});
        EventKitManager::Dependencies deps;
        deps.store = &calendarStore;
        deps.defaults = defaults.get();
        deps.prompt = &prompt;
        deps.currentAccount = [] { return std::optional<Uuid>(); };
        deps.configureStore = [this](const QString&, CalendarAccess access) { calendarStore.setAccess(access); };
        eventKit = std::make_unique<EventKitManager>(deps);
        states = std::make_unique<EventStateRepository>(manager);

        const int todoCount = bench::sized(2000, 50);
        const int eventCount = bench::sized(600, 20);
        const int stateCount = bench::sized(1000, 30);
        TodoStore store(manager);
        for (int i = 0; i < todoCount; ++i) {
            auto row = store.context().insert<CDTodo>();
            row->setId(Uuid::create());
            row->setTitle(QStringLiteral("Todo %1").arg(i));
            row->setDueDate(i < 150 ? at(3, 12, 9) : at(2, 23, 9).addingSeconds(86400.0 * (i % 42)));
            row->setSortOrder(i);
        }
        std::vector<CalendarStoreEvent> events;
        for (int i = 0; i < eventCount; ++i) {
            CalendarStoreEvent event;
            event.identifier = QStringLiteral("event-%1").arg(i);
            event.title = event.identifier;
            event.start = (i < 50 ? at(3, 12) : at(2, 23).addingSeconds(86400.0 * (i % 42))).addingSeconds(1800.0 * (i % 40));
            event.end = event.start.addingSeconds(1800);
            event.isAllDay = i % 25 == 0;
            event.externalIdentifier = QStringLiteral("ext-%1").arg(i);
            event.calendarId = QStringLiteral("home");
            calendarStore.add(event);
            events.push_back(event);
            externalIds.insert(*event.externalIdentifier);
        }
        for (int i = 0; i < stateCount; ++i) {
            const CalendarStoreEvent& event = events[size_t(i) % events.size()];
            auto row = manager.viewContext().insert<CDEventState>();
            row->setId(Uuid::create());
            // Every second state is a seed: another device's row known by the external id only.
            if (i % 2 == 0)
                row->setEventIdentifier(event.identifier);
            row->setExternalEventIdentifier(event.externalIdentifier);
            row->setEventDate(Calendar::current().startOfDay(event.start));
            row->setEventTitle(event.title);
            row->setEventStartTime(event.start.addingSeconds(i < int(events.size()) ? 0 : 86400.0 * 30));
            row->setCompletedAt(i % 3 == 0 ? std::optional<Date>(at(3, 5, 9)) : std::nullopt);
            row->setSortOrder(i);
            row->setNeedsSync(false);
            row->setLastModified(at(3, 5, 9));
            row->setMarkedAsDeleted(false);
        }
        manager.save(SaveOrigin::local);
        todos = store.fetchTodos().value();
    }

    std::unique_ptr<MacMonthPaneModel> model()
    {
        MacMonthPaneModel::Dependencies deps;
        deps.calendar = eventKit.get();
        deps.eventStates = states.get();
        deps.todos = [this] { return todos; };
        deps.appDefaults = defaults.get();
        deps.separated = [] { return false; };
        deps.firstWeekday = [] { return 1; };
        deps.openDay = [] { return at(3, 5); };
        auto made = std::make_unique<MacMonthPaneModel>(deps, Calendar::current());
        made->shown();
        return made;
    }
};

MonthFixture& fixture()
{
    static MonthFixture made;
    return made;
}

void BM_ReindexMonth(benchmark::State& state)
{
    auto model = fixture().model();
    for (auto _ : state) {
        model->reindexMonth();
        benchmark::DoNotOptimize(model->cellEntries().size());
    }
    state.SetLabel("42 days: 2,000 to-dos, 600 events, 1,000 states");
}
BENCHMARK(BM_ReindexMonth)->Unit(benchmark::kMillisecond);

// The baseline: what the rebuild reads, read bare.
void BM_ReindexMonthBareInputs(benchmark::State& state)
{
    MonthFixture& f = fixture();
    for (auto _ : state) {
        benchmark::DoNotOptimize(f.eventKit->events(at(2, 23), at(4, 6)).ok());
        benchmark::DoNotOptimize(f.states->eventStateFacts(Calendar::current()).ok());
        benchmark::DoNotOptimize(f.states->cloudEventStates(f.externalIds).ok());
    }
    state.SetLabel("events(from:to:), eventStateFacts, seed fetch");
}
BENCHMARK(BM_ReindexMonthBareInputs)->Unit(benchmark::kMillisecond);

void BM_DayList(benchmark::State& state)
{
    auto model = fixture().model();
    for (auto _ : state)
        benchmark::DoNotOptimize(model->dayList(at(3, 12, 12)).rows.size());
    state.SetLabel("200 items");
}
BENCHMARK(BM_DayList)->Unit(benchmark::kMicrosecond);

void BM_DayListBareStateFetch(benchmark::State& state)
{
    MonthFixture& f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(f.states->eventStates(at(3, 12, 12), Calendar::current()).ok());
    state.SetLabel("one eventStates(onDayOf:) fetch");
}
BENCHMARK(BM_DayListBareStateFetch)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runWithApplication(argc, argv);
}
