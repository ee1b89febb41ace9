// Page chrome against plain Qt: a carousel frame dragged over a live page of 200 rows against
// painting that page alone, and a frame of six tile bursts (156 chips) against 156 fillRects.
#include "BenchSupport.h"

#include "TevMac/Kit/MacPageCarousel.h"
#include "TevMac/Kit/MacTileBurst.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <memory>

namespace {

using namespace tev;

constexpr int chromeRows = 200;

QWidget* chromeLivePage()
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setSpacing(0);
    for (int i = 0; i < chromeRows; ++i)
        column->addWidget(new QLabel(QStringLiteral("Plan item %1: call the bakery about Saturday").arg(i + 1)));
    return page;
}

QWidget* chromeStill()
{
    auto* still = new QWidget;
    still->setAutoFillBackground(true);
    return still;
}

void BM_CarouselDragFrame(benchmark::State& state)
{
    QWidget host;
    MacPageCarousel::Config config;
    config.neighbour = [](QDate d, int s) { return std::optional(d.addDays(s)); };
    config.still = [](QDate, int) { return chromeStill(); };
    auto* carousel = new MacPageCarousel(config, chromeLivePage(), QDate(2026, 12, 17), &host);
    carousel->setGeometry(0, 0, 800 + 112, 5000 + 112);
    host.resize(912, 5112);
    host.show();
    QApplication::processEvents();
    QImage frame(host.size(), QImage::Format_ARGB32_Premultiplied);
    double x = -1;
    for (auto _ : state) {
        carousel->handDrag(x);
        x = x <= -400 ? -1 : x - 7;
        host.render(&frame);
        benchmark::DoNotOptimize(frame.bits());
    }
    carousel->handRelease(0);
}

void BM_LivePageAlone(benchmark::State& state)
{
    std::unique_ptr<QWidget> page(chromeLivePage());
    page->resize(800, 5000);
    page->show();
    QApplication::processEvents();
    QImage frame(page->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        page->render(&frame);
        benchmark::DoNotOptimize(frame.bits());
    }
}

void BM_TileBurstFrame(benchmark::State& state)
{
    std::vector<MacTileBurstChip> chips;
    for (int i = 0; i < MacTileBurstCenter::chipsPerBatch * MacTileBurstCenter::maxBatches; ++i)
        chips.push_back(MacTileBurstChip::random());
    QImage frame(600, 400, QImage::Format_ARGB32_Premultiplied);
    const QColor ink(30, 30, 60);
    double t = 0.2;
    for (auto _ : state) {
        frame.fill(Qt::transparent);
        QPainter p(&frame);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(300, 250);
        for (const MacTileBurstChip& c : chips)
            MacTileBurstLayer::paintChip(p, c, c.progressAt(t), ink);
        p.end();
        t = t > 0.9 ? 0.2 : t + 0.016;
        benchmark::DoNotOptimize(frame.bits());
    }
}

void BM_FillRects(benchmark::State& state)
{
    QImage frame(600, 400, QImage::Format_ARGB32_Premultiplied);
    const QColor ink(30, 30, 60);
    for (auto _ : state) {
        frame.fill(Qt::transparent);
        QPainter p(&frame);
        for (int i = 0; i < 156; ++i)
            p.fillRect(QRectF(100 + (i * 37) % 400, 50 + (i * 23) % 300, 6, 10), ink);
        p.end();
        benchmark::DoNotOptimize(frame.bits());
    }
}

} // namespace

BENCHMARK(BM_CarouselDragFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LivePageAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TileBurstFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FillRects)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    return tev::bench::runWithWidgetApplication(argc, argv);
}
