// Timeline search benchmark: one search keystroke (the rule's hits for a query over 5,000
// to-dos and 2,000 events, matched ignoring case and accents, sorted into the list order)
// against a plain case-insensitive QString::contains loop over the same titles. Compare the
// ratio of one run.
#include "bench/BenchSupport.h"
#include "Platform/Foundation/Calendar.h"
#include "TevMac/Calendar/MacTimelineSearchRule.h"

using namespace tev;

namespace {

Date searchBenchDay(int offset, int hour)
{
    return Calendar::current().date(2026, 1, 1, hour).value_or(Date()).addingSeconds(86400.0 * offset);
}

struct SearchInputs {
    std::vector<Todo> todos;
    std::vector<CalendarEventSnapshot> events;

    SearchInputs()
    {
        const QStringList words{QStringLiteral("Café"), QStringLiteral("Call"), QStringLiteral("Order"),
                                QStringLiteral("Meeting"), QStringLiteral("Review")};
        for (int i = 0; i < 5000; ++i) {
            Todo todo;
            todo.id = Uuid::create();
            todo.title = QStringLiteral("%1 item %2").arg(words[i % words.size()]).arg(i);
            todo.dueDate = searchBenchDay(i % 400, 8 + i % 10);
            todo.sortOrder = i % 37;
            todos.push_back(std::move(todo));
        }
        for (int i = 0; i < 2000; ++i) {
            CalendarEventSnapshot event;
            event.identifier = QStringLiteral("event-%1").arg(i);
            event.title = QStringLiteral("%1 slot %2").arg(words[(i + 2) % words.size()]).arg(i);
            event.startDate = searchBenchDay(i % 400, 9 + i % 8);
            event.endDate = event.startDate.addingSeconds(3600);
            event.isAllDay = i % 50 == 0;
            events.push_back(std::move(event));
        }
    }
};

const SearchInputs& inputs()
{
    static const SearchInputs made;
    return made;
}

void BM_SearchKeystroke(benchmark::State& state)
{
    const SearchInputs& in = inputs();
    for (auto _ : state) {
        auto hits = MacTimelineSearchRule::results(QStringLiteral("cafe"), in.todos, in.events);
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMillisecond);

void BM_PlainContainsLoop(benchmark::State& state)
{
    const SearchInputs& in = inputs();
    for (auto _ : state) {
        int found = 0;
        for (const Todo& todo : in.todos)
            found += todo.title.contains(QStringLiteral("cafe"), Qt::CaseInsensitive) ? 1 : 0;
        for (const CalendarEventSnapshot& event : in.events)
            found += event.title.contains(QStringLiteral("cafe"), Qt::CaseInsensitive) ? 1 : 0;
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_PlainContainsLoop)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runWithApplication(argc, argv);
}
