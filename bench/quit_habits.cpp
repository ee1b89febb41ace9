// The Habits page's 30-second tick at scale: 200 quit-habit list cards take a new `now` (their
// counts and day bars worked out again) and the column is painted, against 200 QLabels of the
// same titles painted the same way. Read the figure as a ratio against its baseline in the same
// run.
#include "BenchSupport.h"
#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Locale.h"
#include "Platform/Foundation/TimeZone.h"
#include "TevMac/Habits/MacQuitHabitListCard.h"

#include <QImage>
#include <QLabel>
#include <QVBoxLayout>

using namespace tev;

namespace {

Calendar utc()
{
    return Calendar(TimeZone::utc(), Locale("en_US"));
}

std::vector<Habit> quitHabits(int count, Date now)
{
    std::vector<Habit> out;
    for (int i = 0; i < count; ++i) {
        Habit h;
        h.id = Uuid::create();
        h.title = QStringLiteral("Quit habit number %1 with a name of some length").arg(i + 1);
        h.createdAt = now.addingSeconds(-86400.0 * (1 + i % 300) - 3600.0 * (i % 24));
        h.quit.emplace().since = QuitSince {h.createdAt, h.createdAt, {}};
        out.push_back(h);
    }
    return out;
}

void paint(QWidget& column, QImage& frame)
{
    column.render(&frame);
    benchmark::DoNotOptimize(frame.constBits());
}

void BM_TickOfQuitHabitCards(benchmark::State& state)
{
    const Date start = *utc().date(2026, 12, 16, 12);
    QWidget column;
    auto* layout = new QVBoxLayout(&column);
    std::vector<MacQuitHabitListCard*> cards;
    for (const Habit& h : quitHabits(bench::sized(200, 10), start)) {
        cards.push_back(new MacQuitHabitListCard({h, start, false, false}, {}));
        layout->addWidget(cards.back());
    }
    column.resize(480, column.sizeHint().height());
    column.show();
    QApplication::processEvents();
    QImage frame(column.size(), QImage::Format_ARGB32_Premultiplied);
    Date now = start;
    for (auto _ : state) {
        now = now.addingSeconds(30);
        for (MacQuitHabitListCard* card : cards) {
            MacQuitHabitListCard::Inputs inputs = card->inputs();
            inputs.now = now;
            card->setInputs(inputs);
        }
        paint(column, frame);
    }
}

void BM_PaintLabelsOfTitles(benchmark::State& state)
{
    const Date start = *utc().date(2026, 12, 16, 12);
    QWidget column;
    auto* layout = new QVBoxLayout(&column);
    for (const Habit& h : quitHabits(bench::sized(200, 10), start))
        layout->addWidget(new QLabel(h.title));
    column.resize(480, column.sizeHint().height());
    column.show();
    QApplication::processEvents();
    QImage frame(column.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state)
        paint(column, frame);
}

} // namespace

BENCHMARK(BM_TickOfQuitHabitCards)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintLabelsOfTitles)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return bench::runWithWidgetApplication(argc, argv);
}
