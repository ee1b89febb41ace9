// Habit statistics over ten years of daily check-ins, with every day and with a
// Monday-Wednesday-Friday schedule, plus the quit record's read-merge-write path.
#include "TevMac/Models/HabitStats.h"
#include "TevMac/Models/QuitRecord.h"

#include <benchmark/benchmark.h>

using namespace tev;

namespace {

Calendar utc() { return Calendar(TimeZone::utc(), Locale("en_US")); }

std::vector<Date> dailyCheckIns(int days, Date today)
{
    std::vector<Date> out;
    out.reserve(size_t(days));
    for (int i = 0; i < days; ++i)
        out.push_back(today.addingSeconds(-86400.0 * i + 3600));
    return out;
}

void BM_HabitStatsTenYearsEveryDay(benchmark::State& state)
{
    const Calendar calendar = utc();
    const Date today = *calendar.date(2026, 12, 16, 9);
    const std::vector<Date> checkIns = dailyCheckIns(3653, today);
    for (auto _ : state) {
        HabitStats stats = HabitStats::make(checkIns, today, std::nullopt, calendar);
        benchmark::DoNotOptimize(stats);
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(checkIns.size()));
}
BENCHMARK(BM_HabitStatsTenYearsEveryDay)->Unit(benchmark::kMillisecond);

void BM_HabitStatsTenYearsWeekdays(benchmark::State& state)
{
    const Calendar calendar = utc();
    const Date today = *calendar.date(2026, 12, 16, 9);
    const std::vector<Date> checkIns = dailyCheckIns(3653, today);
    const std::vector<int> weekdays{2, 4, 6};
    for (auto _ : state) {
        HabitStats stats = HabitStats::make(checkIns, today, weekdays, calendar);
        benchmark::DoNotOptimize(stats);
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(checkIns.size()));
}
BENCHMARK(BM_HabitStatsTenYearsWeekdays)->Unit(benchmark::kMillisecond);

void BM_QuitRecordMergeThousandSlips(benchmark::State& state)
{
    QuitRecord local;
    local.since = QuitSince{Date::fromSecondsSince1970(1e9), Date::fromSecondsSince1970(1e9), {}};
    for (int i = 0; i < 1000; ++i) {
        QuitSlip slip;
        slip.id = Uuid::create();
        slip.at = slip.atSet = Date::fromSecondsSince1970(1e9 + 3600.0 * i);
        local.slips.push_back({slip});
    }
    local = local.tidied();
    const QByteArray bytes = *local.encoded();
    for (auto _ : state) {
        Result<QuitRecord> read = QuitRecord::decode(bytes);
        std::optional<QuitRecord> merged = QuitRecord::merged(read.value(), local);
        benchmark::DoNotOptimize(merged->encoded());
    }
}
BENCHMARK(BM_QuitRecordMergeThousandSlips)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
