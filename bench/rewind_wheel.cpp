// One touchpad event on the wheel of days (the engine's advance, the scrub with its detent and
// selection, and the repaint of the ruler in view) over thirty years of days, against a plain
// QListView of the same day rows scrolled by the same pixels and repainted.
#include "bench/BenchSupport.h"
#include "TevMac/Kit/MacRewindWheel.h"

#include <QImage>
#include <QListView>
#include <QScrollBar>
#include <QStringListModel>
#include <benchmark/benchmark.h>

namespace {

using namespace tev;

constexpr int wheelYears = 30;

MacRewindDays wheelDays(int years)
{
    const Calendar calendar = Calendar::current();
    MacRewindDays days;
    Date day = calendar.startOfDay(*calendar.date(2000, 1, 1));
    const int count = bench::sized(years * 365, 400);
    days.dates.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        days.dates.push_back(day);
        day = calendar.startOfDay(*calendar.date(CalendarComponent::day, 1, day));
    }
    return days;
}

void BM_WheelTouchpadEvent(benchmark::State& state)
{
    const MacRewindDays days = wheelDays(wheelYears);
    MacRewindWheel wheel;
    wheel.resize(260, 640);
    wheel.setAnchor(days, days.dates[days.dates.size() / 2]);
    wheel.show();
    QApplication::processEvents();
    QImage frame(wheel.size(), QImage::Format_ARGB32_Premultiplied);
    MacRewindScrollInput input {MacRewindScrollInput::Phase::changed, MacRewindScrollInput::Momentum::none, 0, true, false};
    wheel.handleScroll({MacRewindScrollInput::Phase::began, {}, 0, true, false});
    int i = 0;
    for (auto _ : state) {
        // Back and forth over a few hundred days, 5 points an event.
        input.deltaY = (i++ / 400) % 2 == 0 ? -5 : 5;
        wheel.handleScroll(input);
        wheel.render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
    wheel.quietTimer().cancel();
}
BENCHMARK(BM_WheelTouchpadEvent);

void BM_ListViewSamePixels(benchmark::State& state)
{
    const MacRewindDays days = wheelDays(wheelYears);
    QStringList labels;
    labels.reserve(qsizetype(days.dates.size()));
    for (size_t k = 0; k < days.dates.size(); ++k)
        labels << QStringLiteral("Day %1").arg(k);
    QStringListModel model(labels);
    QListView view;
    view.setModel(&model);
    view.setUniformItemSizes(true);
    view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view.resize(260, 640);
    view.show();
    QApplication::processEvents();
    QScrollBar* bar = view.verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    QImage frame(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    int i = 0;
    for (auto _ : state) {
        bar->setValue(bar->value() + ((i++ / 400) % 2 == 0 ? 5 : -5));
        view.viewport()->render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BM_ListViewSamePixels);

} // namespace

int main(int argc, char** argv)
{
    return tev::bench::runWithWidgetApplication(argc, argv);
}
