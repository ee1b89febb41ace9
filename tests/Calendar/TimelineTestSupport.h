#pragma once

#include "Platform/Calendar/InMemoryCalendarStore.h"
#include "Platform/Foundation/ScopedCurrentOverride.h"
#include "TevMac/Calendar/MacTimelineStore.h"
#include "TevMac/Store/CalendarReads.h"
#include "TevMac/Store/LateCheckoutHour.h"

#include <QCoreApplication>
#include <algorithm>
#include <gtest/gtest.h>

namespace tev::timelinetest {

// Off-main work held until the test runs it: user-initiated jobs first, then their results are
// delivered as the main loop would.
struct ManualExecutor {
    std::vector<std::pair<MacTimelinePriority, std::function<void()>>> jobs;

    void add(MacTimelinePriority priority, std::function<void()> work) { jobs.emplace_back(priority, std::move(work)); }
    // Runs the jobs queued now (not those they cause) and delivers their results.
    int runQueued()
    {
        auto now = std::move(jobs);
        jobs.clear();
        std::stable_partition(now.begin(), now.end(),
                              [](const auto& job) { return job.first == MacTimelinePriority::userInitiated; });
        for (auto& job : now)
            job.second();
        deliver();
        return int(now.size());
    }
    // Runs until nothing is left.
    int drain()
    {
        int total = 0;
        while (!jobs.empty())
            total += runQueued();
        return total;
    }
    static void deliver() { QCoreApplication::sendPostedEvents(nullptr, 0); }
};

inline Date at(int y, int m, int d, int hour = 0, int minute = 0)
{
    return *Calendar::current().date(y, m, d, hour, minute);
}

// Sources over an in-memory calendar and fake store reads that fail on demand.
struct FakeSources {
    ManualExecutor executor;
    InMemoryCalendarStore calendar;
    MacTimelineScope scope{true, {}, false};
    std::vector<MacTimelineStateRow> rows;
    bool statesFail = false;
    int stateReads = 0;
    QHash<Uuid, std::int64_t> orders;
    bool ordersFail = false;
    std::vector<Date> monthReads; // the start of each event read

    MacTimelineSources make()
    {
        MacTimelineSources sources;
        sources.calendar = [] { return Calendar::current(); };
        sources.scope = [this] { return scope; };
        sources.events = [this](Date from, Date to, const MacTimelineScope& readScope, const QString& untitled) {
            monthReads.push_back(from);
            return OffMainCalendarReads::eventSnapshots(calendar, from, to, readScope, untitled);
        };
        sources.stateRows = [this]() -> Result<std::vector<MacTimelineStateRow>> {
            ++stateReads;
            if (statesFail)
                return Error{QStringLiteral("test"), QStringLiteral("states unreadable")};
            return rows;
        };
        sources.todoSortOrders = [this]() -> Result<QHash<Uuid, std::int64_t>> {
            if (ordersFail)
                return Error{QStringLiteral("test"), QStringLiteral("orders unreadable")};
            return orders;
        };
        sources.openDay = [](const Calendar& calendar) {
            return MacTimelineSources::openDayAt(Clock::current().now(), calendar, 0);
        };
        sources.run = [this](MacTimelinePriority priority, std::function<void()> work) {
            executor.add(priority, std::move(work));
        };
        return sources;
    }

    void addEvent(const QString& id, Date start, Date end, bool allDay = false, const QString& title = {})
    {
        calendar.add(CalendarStoreEvent{id, title.isEmpty() ? id : title, start, end, allDay, std::nullopt, false, {}, false});
    }
};

// A store over fake sources with the clock pinned to Wednesday 2025-03-05 10:00 in Berlin.
class TimelineStoreTest : public ::testing::Test {
protected:
    TestClock clock{at(2025, 3, 5, 10)};
    ScopedCurrentOverride pinned{clock, QStringLiteral("Europe/Berlin"), QStringLiteral("en_US")};
    FakeSources fake;
    std::unique_ptr<MacTimelineStore> store;

    void SetUp() override
    {
        clock.set(at(2025, 3, 5, 10));
        setLateCheckoutHour(0);
        store = std::make_unique<MacTimelineStore>(fake.make());
    }
    void TearDown() override { store.reset(); }
    // A new store over emptied sources (for tables of cases).
    void fresh()
    {
        store.reset();
        fake.executor.jobs.clear();
        fake.calendar.removeAll();
        fake.calendar.setReadState(InMemoryCalendarStore::ReadState::ready);
        fake.rows.clear();
        fake.monthReads.clear();
        store = std::make_unique<MacTimelineStore>(fake.make());
    }

    static Date month(int y, int m) { return at(y, m, 1); }
    static Todo todo(const QString& title, Date due, std::int64_t order = 0, bool done = false)
    {
        Todo value;
        value.id = Uuid::create();
        value.title = title;
        value.dueDate = due;
        value.sortOrder = order;
        value.isCompleted = done;
        return value;
    }
};

} // namespace tev::timelinetest
