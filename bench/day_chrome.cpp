// The Day page's months: a scroll frame of the months column (241 months, blocks built only
// near the view) against a scroll area of 241 plain labels, and a live month grid painted
// against a calendar widget of the same size.
#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Clock.h"
#include "TevMac/Day/MacDayMonths.h"
#include "TevMac/Day/MacMonthGrid.h"
#include "bench/BenchSupport.h"

#include <QCalendarWidget>
#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int dayBenchHeight = 647;

// Steps the offset down and back by a third of a viewport per frame, draining posted work so
// built and dropped blocks count.
template <class Step>
void dayScrollFrames(benchmark::State& state, QWidget& drawn, int range, Step step)
{
    QImage frame(drawn.size(), QImage::Format_ARGB32_Premultiplied);
    int offset = 0;
    int direction = 1;
    for (auto _ : state) {
        offset += direction * dayBenchHeight / 3;
        if (offset >= range || offset <= 0)
            direction = -direction;
        step(std::clamp(offset, 0, range));
        QCoreApplication::processEvents();
        drawn.render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
}

// The usual column: ten years either side of today (241 months), at its default height.
std::unique_ptr<tev::MacDayMonths> dayBenchColumn()
{
    const tev::Date today = tev::Calendar::current().startOfDay(tev::Clock::current().now());
    const auto months = tev::monthsCovered(today, today, tev::Calendar::current());
    auto column = std::make_unique<tev::MacDayMonths>(today, today, months, std::nullopt, tev::MacDayMonths::Actions{});
    column->resize(280, dayBenchHeight);
    column->show();
    QCoreApplication::processEvents();
    return column;
}

void BM_MonthsColumnScroll(benchmark::State& state)
{
    auto holder = dayBenchColumn();
    tev::MacDayMonths& column = *holder;
    auto* bar = column.findChild<QScrollArea*>()->verticalScrollBar();
    dayScrollFrames(state, column, bar->maximum(), [bar](int y) { bar->setValue(y); });
}

// The same column drawn without moving: what a frame costs to paint alone.
void BM_MonthsColumnStill(benchmark::State& state)
{
    auto column = dayBenchColumn();
    QImage frame(column->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        column->render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
}

void BM_LabelsScroll(benchmark::State& state)
{
    QScrollArea area;
    auto* content = new QWidget;
    auto* stack = new QVBoxLayout(content);
    for (int i = 0; i < 241; ++i) {
        auto* label = new QLabel(QStringLiteral("Month %1").arg(i));
        label->setFixedHeight(260);
        stack->addWidget(label);
    }
    area.setWidget(content);
    area.setWidgetResizable(true);
    area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area.resize(280, dayBenchHeight);
    area.show();
    QCoreApplication::processEvents();
    auto* bar = area.verticalScrollBar();
    dayScrollFrames(state, area, bar->maximum(), [bar](int y) { bar->setValue(y); });
}

void BM_MonthGridPaint(benchmark::State& state)
{
    const tev::Calendar calendar = tev::Calendar::current();
    const tev::Date today = calendar.startOfDay(tev::Clock::current().now());
    tev::MacMonthGrid grid;
    tev::MacMonthGrid::Config config;
    config.visibleMonth = today;
    config.selectedDay = today;
    config.today = today;
    config.dottedDays = {today};
    grid.setConfig(config);
    grid.setKeyboard(tev::MacMonthGrid::Keyboard{});
    grid.resize(240, grid.heightForWidth(240));
    grid.show();
    QImage frame(grid.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        grid.render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
}

void BM_CalendarWidgetPaint(benchmark::State& state)
{
    QCalendarWidget calendar;
    calendar.setNavigationBarVisible(false);
    calendar.setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    tev::MacMonthGrid sized;
    calendar.resize(240, sized.heightForWidth(240));
    calendar.show();
    QImage frame(calendar.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        calendar.render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
}

} // namespace

BENCHMARK(BM_MonthsColumnScroll)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MonthsColumnStill)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LabelsScroll)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MonthGridPaint)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CalendarWidgetPaint)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    return tev::bench::runWithWidgetApplication(argc, argv);
}
