// The month grid redrawn after one change: a six-week month with five lines a day and one day
// of 200, against a 6×7 QTableWidget holding the same titles; and a 200-row day list opened and
// scrolled, against a QListView of the same titles. Read the figures as ratios within a run.
#include "BenchSupport.h"

#include "TevMac/Calendar/MacMonthDayList.h"
#include "TevMac/Calendar/MacMonthLensGrid.h"
#include "TevMac/Day/MacPlanActions.h"
#include "TevMac/Models/CalendarGridDays.h"

#include <QImage>
#include <QListView>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringListModel>
#include <QTableWidget>

using namespace tev;

namespace {

const QSize gridSize(1100, 860);

Date benchMonth()
{
    // August 2025 from Sunday: six weeks.
    return *Calendar::current().date(2025, 8, 1);
}

MacMonthDayEntries monthEntries(int busy)
{
    const Calendar calendar = Calendar::current();
    MacMonthDayEntries entries;
    int n = 0;
    const std::vector<Date> days = monthGridDays(benchMonth(), 1, calendar);
    for (size_t d = 0; d < days.size(); ++d) {
        const int count = d == 10 ? busy : 5;
        std::vector<MacMonthEntry> lines;
        for (int i = 0; i < count; ++i) {
            MacMonthEntry entry;
            entry.id = QStringLiteral("todo-%1").arg(n++);
            entry.kind = i % 2 ? MacMonthEntry::Kind::timed : MacMonthEntry::Kind::todo;
            entry.title = QStringLiteral("Line %1 of day %2").arg(i).arg(d);
            entry.timeLabel = QStringLiteral("9am");
            entry.order = i;
            lines.push_back(std::move(entry));
        }
        entries.emplace(days[d], std::move(lines));
    }
    return entries;
}

void render(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image);
    benchmark::DoNotOptimize(image.constBits());
}

void BM_MonthGridRedrawAfterOneChange(benchmark::State& state)
{
    MacMonthLensGrid grid;
    grid.resize(gridSize);
    MacMonthLensGrid::Config config;
    config.visibleMonth = benchMonth();
    config.selectedDay = benchMonth();
    config.today = benchMonth();
    config.entries = monthEntries(bench::sized(200, 20));
    config.showsTodos = true;
    grid.setConfig(config);
    render(grid);
    const Date changed = Calendar::current().startOfDay(benchMonth());
    int round = 0;
    for (auto _ : state) {
        config.entries[changed].front().title = QStringLiteral("Changed %1").arg(++round);
        grid.setConfig(config);
        render(grid);
    }
}
BENCHMARK(BM_MonthGridRedrawAfterOneChange)->Unit(benchmark::kMillisecond);

void BM_TableWidgetRedrawAfterOneChange(benchmark::State& state)
{
    QTableWidget table(6, 7);
    table.resize(gridSize);
    const MacMonthDayEntries entries = monthEntries(bench::sized(200, 20));
    int cell = 0;
    for (const auto& [day, lines] : entries) {
        QStringList titles;
        for (const MacMonthEntry& line : lines)
            titles.append(line.title);
        table.setItem(cell / 7, cell % 7, new QTableWidgetItem(titles.join(QLatin1Char('\n'))));
        ++cell;
    }
    render(table);
    int round = 0;
    for (auto _ : state) {
        table.item(0, 0)->setText(QStringLiteral("Changed %1").arg(++round));
        render(table);
    }
}
BENCHMARK(BM_TableWidgetRedrawAfterOneChange)->Unit(benchmark::kMillisecond);

MacMonthDayListContent dayContent(int rows)
{
    const Date day = Calendar::current().startOfDay(benchMonth());
    MacMonthDayListContent content;
    for (int i = 0; i < rows; ++i) {
        Todo todo;
        todo.id = Uuid::create();
        todo.title = QStringLiteral("Row %1").arg(i);
        todo.dueDate = day;
        const DayItem item = DayItem::todo(todo);
        content.rows.push_back({MacPlanOccurrence::of(item, day), item, false, i + 1, false});
    }
    return content;
}

void BM_DayList200OpenedAndScrolled(benchmark::State& state)
{
    MacPlanActions actions(MacPlanActions::Dependencies{});
    const MacMonthDayListContent content = dayContent(bench::sized(200, 20));
    for (auto _ : state) {
        MacMonthDayList::Inputs inputs;
        inputs.day = benchMonth();
        inputs.content = content;
        inputs.actions = &actions;
        MacMonthDayList list(std::move(inputs));
        render(list);
        QScrollBar* bar = list.scrollArea()->verticalScrollBar();
        for (int step = 1; step <= 10; ++step) {
            bar->setValue(bar->maximum() * step / 10);
            render(list);
        }
    }
}
BENCHMARK(BM_DayList200OpenedAndScrolled)->Unit(benchmark::kMillisecond);

void BM_ListView200OpenedAndScrolled(benchmark::State& state)
{
    QStringList titles;
    for (int i = 0; i < bench::sized(200, 20); ++i)
        titles.append(QStringLiteral("%1. Row %1").arg(i + 1));
    for (auto _ : state) {
        QStringListModel model(titles);
        QListView view;
        view.setModel(&model);
        view.resize(300, 460);
        render(view);
        QScrollBar* bar = view.verticalScrollBar();
        for (int step = 1; step <= 10; ++step) {
            bar->setValue(bar->maximum() * step / 10);
            render(view);
        }
    }
}
BENCHMARK(BM_ListView200OpenedAndScrolled)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return tev::bench::runWithWidgetApplication(argc, argv); }
