// Calendar store benchmark: a vdir of 5,000 events (200 of them repeating series) over four
// calendars. Cold: the first read of a new store (folder scan and parsing). Warm: range reads
// of a day, a week, a month and 13 months from parsed files; "Unwatched" reads check every
// file's time as a store without a folder watch must.
#include "bench/BenchSupport.h"
#include "Platform/Calendar/VdirCalendarStore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace tev;

namespace {

constexpr int eventCount = 5000;
constexpr int seriesCount = 200;

Date benchDate(int dayOffset, int hour = 0)
{
    return Date::fromQDateTime(QDateTime(QDate(2026, 1, 1).addDays(dayOffset), QTime(hour, 0), Qt::UTC));
}

QString benchStamp(Date date)
{
    return date.toQDateTime().toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
}

struct CalendarFolder {
    QTemporaryDir dir;
    CalendarFolder()
    {
        const char* rules[] = {"FREQ=WEEKLY;BYDAY=MO,WE", "FREQ=DAILY", "FREQ=MONTHLY;BYMONTHDAY=15",
                               "FREQ=WEEKLY;INTERVAL=2;BYDAY=FR"};
        for (int i = 0; i < eventCount; ++i) {
            const QString folder = dir.filePath(QStringLiteral("account/cal%1").arg(i % 4));
            QDir().mkpath(folder);
            const Date start = benchDate((i * 7) % 396, 8 + i % 10);
            QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Bench//EN\r\nBEGIN:VEVENT\r\nUID:bench-"
                              + QByteArray::number(i) + "\r\nDTSTAMP:20260101T000000Z\r\nSUMMARY:Event "
                              + QByteArray::number(i) + "\r\nDTSTART:" + benchStamp(start).toLatin1()
                              + "\r\nDTEND:" + benchStamp(start.addingSeconds(3600)).toLatin1() + "\r\n";
            if (i < seriesCount)
                text += QByteArray("RRULE:") + rules[i % 4] + "\r\nEXDATE:"
                        + benchStamp(start.addingSeconds(7 * 86400)).toLatin1() + "\r\n";
            text += "END:VEVENT\r\nEND:VCALENDAR\r\n";
            QFile file(QDir(folder).filePath(QStringLiteral("bench-%1.ics").arg(i)));
            file.open(QIODevice::WriteOnly);
            file.write(text);
        }
    }
};

CalendarFolder& benchFolder()
{
    static CalendarFolder folder;
    return folder;
}

VdirCalendarStore::Options benchOptions(bool watch)
{
    VdirCalendarStore::Options options;
    options.root = benchFolder().dir.path();
    options.watch = watch;
    return options;
}

void BM_ColdParse(benchmark::State& state)
{
    for (auto _ : state) {
        VdirCalendarStore store(benchOptions(false));
        auto events = store.events(benchDate(160), benchDate(161));
        benchmark::DoNotOptimize(events);
    }
}
BENCHMARK(BM_ColdParse)->Unit(benchmark::kMillisecond);

void warmRead(benchmark::State& state, bool watch)
{
    VdirCalendarStore store(benchOptions(watch));
    const int days = int(state.range(0));
    (void)store.events(benchDate(0), benchDate(1));
    size_t found = 0;
    for (auto _ : state) {
        auto events = store.events(benchDate(160), benchDate(160 + days));
        found = events.ok() ? events->size() : 0;
        benchmark::DoNotOptimize(events);
    }
    state.counters["events"] = double(found);
}

void BM_WarmRead(benchmark::State& state) { warmRead(state, true); }
BENCHMARK(BM_WarmRead)->Arg(1)->Arg(7)->Arg(31)->Arg(396)->Unit(benchmark::kMicrosecond);

void BM_WarmReadUnwatched(benchmark::State& state) { warmRead(state, false); }
BENCHMARK(BM_WarmReadUnwatched)->Arg(1)->Arg(31)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) { return tev::bench::runWithApplication(argc, argv); }
