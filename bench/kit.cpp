// Kit drawing against plain Qt: scrolling a list of kit rows, and setting empty lines balanced.
#include "TevMac/Kit/MacRowSurface.h"
#include "TevMac/Kit/MacTextView.h"
#include "TevMac/Kit/MacTexts.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringListModel>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int kitRowCount = 1000;
constexpr int kitLineCount = 200;

QStringList kitTitles()
{
    QStringList titles;
    for (int i = 0; i < kitRowCount; ++i)
        titles << QStringLiteral("Plan item %1: call the bakery about Saturday").arg(i + 1);
    return titles;
}

QString kitSentence(int i)
{
    return QStringLiteral("Nothing is planned for day %1 yet, so this column stays quiet until something is added.")
        .arg(i + 1);
}

// Renders the viewport at successive scroll offsets, as scrolling repaints it.
void kitScroll(benchmark::State& state, QAbstractScrollArea& area)
{
    area.resize(480, 640);
    area.show();
    QApplication::processEvents();
    QImage frame(area.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    QScrollBar* bar = area.verticalScrollBar();
    int offset = 0;
    for (auto _ : state) {
        offset = (offset + 97) % std::max(1, bar->maximum());
        bar->setValue(offset);
        area.viewport()->render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
}

void BM_ScrollKitRows(benchmark::State& state)
{
    QScrollArea area;
    auto* column = new QWidget;
    auto* rows = new QVBoxLayout(column);
    rows->setSpacing(0);
    int i = 0;
    for (const QString& title : kitTitles()) {
        auto* row = new tev::MacRowSurface(new tev::MacTextView(title), 6);
        tev::MacRowState s;
        s.isSelected = i++ == 3;
        row->setState(s);
        rows->addWidget(row);
    }
    area.setWidget(column);
    area.setWidgetResizable(true);
    kitScroll(state, area);
}

void BM_ScrollListView(benchmark::State& state)
{
    QStringListModel model(kitTitles());
    QListView view;
    view.setModel(&model);
    view.setCurrentIndex(model.index(3));
    kitScroll(state, view);
}

// Lays out and draws a column of empty lines at two alternating widths (no size caches help).
template <class Make>
void kitLines(benchmark::State& state, Make make)
{
    std::vector<std::unique_ptr<QWidget>> lines;
    for (int i = 0; i < kitLineCount; ++i)
        lines.push_back(make(kitSentence(i)));
    QImage frame(620, 120, QImage::Format_ARGB32_Premultiplied);
    int width = 600;
    for (auto _ : state) {
        width = width == 600 ? 587 : 600;
        for (const auto& line : lines) {
            const int height = line->heightForWidth(width);
            line->resize(width, height);
            line->render(&frame);
        }
        benchmark::DoNotOptimize(frame.constBits());
    }
}

void BM_BalancedEmptyLines(benchmark::State& state)
{
    kitLines(state, [](const QString& text) {
        return std::make_unique<tev::MacEmptyLine>(text, tev::MacEmptyLine::Size::column);
    });
}

void BM_LabelWordWrap(benchmark::State& state)
{
    kitLines(state, [](const QString& text) {
        auto label = std::make_unique<QLabel>(text);
        label->setWordWrap(true);
        QFont font = label->font();
        font.setItalic(true);
        label->setFont(font);
        return label;
    });
}

} // namespace

BENCHMARK(BM_ScrollKitRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollListView)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BalancedEmptyLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LabelWordWrap)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("XCTestConfigurationFilePath", QByteArrayLiteral("bench"));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
