// Kit drawing against plain Qt: scrolling a list of kit rows, setting empty lines balanced,
// scrolling a long list under a notice band (fade mask) between two window-aligned panels on a
// gradient against the same list alone, and notices set by sentences against wrapped labels.
#include "bench/BenchSupport.h"
#include "TevMac/Kit/MacEnvironment.h"
#include "TevMac/Kit/MacFootNotice.h"
#include "TevMac/Kit/MacFootNoticeBand.h"
#include "TevMac/Kit/MacPaperPanel.h"
#include "TevMac/Kit/MacRowSurface.h"
#include "TevMac/Kit/MacTextView.h"
#include "TevMac/Kit/MacTexts.h"
#include "TevMac/Theme/ThemeBackgroundView.h"
#include "TevMac/Theme/ThemeEnvironmentValues.h"

#include <QApplication>
#include <QHBoxLayout>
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

// Renders `drawn` (the viewport unless given) at successive scroll offsets, as scrolling
// repaints it.
void kitScroll(benchmark::State& state, QAbstractScrollArea& area, QWidget* drawn = nullptr)
{
    QWidget* shown = drawn ? drawn : &area;
    shown->resize(drawn ? QSize(1100, 760) : QSize(480, 640));
    shown->show();
    QApplication::processEvents();
    QWidget* painted = drawn ? drawn : area.viewport();
    QImage frame(painted->size(), QImage::Format_ARGB32_Premultiplied);
    QScrollBar* bar = area.verticalScrollBar();
    int offset = 0;
    for (auto _ : state) {
        offset = (offset + 97) % std::max(1, bar->maximum());
        bar->setValue(offset);
        painted->render(&frame);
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

class PanelsWindow : public QWidget {
public:
    PanelsWindow()
    {
        tev::AppThemeKey::set(this, tev::AppTheme::gradient("dusk"));
        tev::ColorSchemeKey::set(this, tev::ColorScheme::dark);
        tev::MacWindowPaperSpace::install(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const tev::ThemeEnvironmentValues env = tev::ThemeEnvironmentValues::of(this);
        tev::ThemeBackgroundView { env.appTheme, env.colorScheme }.paint(p, QRectF(rect()));
    }
};

QScrollArea* panelsList()
{
    auto* area = new QScrollArea;
    area->setFrameShape(QFrame::NoFrame);
    area->viewport()->setAutoFillBackground(false);
    auto* column = new QWidget;
    auto* rows = new QVBoxLayout(column);
    rows->setSpacing(0);
    for (int i = 0; i < kitRowCount; ++i) {
        auto* row = new tev::MacTextView(QStringLiteral("Plan item %1: call the bakery about Saturday").arg(i + 1));
        row->setFixedHeight(32);
        rows->addWidget(row);
    }
    area->setWidget(column);
    area->setWidgetResizable(true);
    return area;
}

tev::MacPaperPanel* panelsSide()
{
    auto* panel = new tev::MacPaperPanel(12);
    auto* words = new tev::MacTextView(QStringLiteral("Details of the chosen day"));
    words->setFixedSize(180, 400);
    panel->setContent(words);
    return panel;
}

void BM_ScrollUnderBandBetweenPanels(benchmark::State& state)
{
    PanelsWindow window;
    auto* row = new QHBoxLayout(&window);
    QScrollArea* area = panelsList();
    auto* notice = new tev::MacFootNotice({ QStringLiteral("An update is ready"),
                                            QStringLiteral("Restart when it suits you."), std::nullopt,
                                            { { QStringLiteral("Later"), tev::MacFootNoticeAct::Role::dismiss, {} } },
                                            std::nullopt });
    auto* band = new tev::MacFootNoticeBand(area, notice);
    tev::MacEnvironment::set<tev::MacEnv::ReduceMotion>(band, true);
    band->setPresented(true);
    row->addWidget(panelsSide());
    row->addWidget(band, 1);
    row->addWidget(panelsSide());
    window.resize(1100, 760);
    window.show();
    for (int i = 0; i < 50 && band->presence() < 1; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    kitScroll(state, *area, &window);
}

void BM_ScrollBareList(benchmark::State& state)
{
    PanelsWindow window;
    auto* row = new QHBoxLayout(&window);
    QScrollArea* area = panelsList();
    row->addSpacing(212);
    row->addWidget(area, 1);
    row->addSpacing(212);
    kitScroll(state, *area, &window);
}

void BM_SentenceNotices(benchmark::State& state)
{
    kitLines(state, [](const QString& text) {
        auto notice = std::make_unique<tev::MacFootNotice>(
            tev::MacFootNotice::Content { QStringLiteral("Update"), text, std::nullopt, {}, std::nullopt });
        tev::MacEnvironment::set<tev::MacEnv::PaperPanelInWindow>(notice.get(), true);
        return notice;
    });
}

void BM_LabelWordWrapNotices(benchmark::State& state)
{
    kitLines(state, [](const QString& text) {
        auto label = std::make_unique<QLabel>(QStringLiteral("Update\n") + text);
        label->setWordWrap(true);
        return label;
    });
}

} // namespace

BENCHMARK(BM_ScrollKitRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollListView)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BalancedEmptyLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LabelWordWrap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollUnderBandBetweenPanels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollBareList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SentenceNotices)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LabelWordWrapNotices)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return tev::bench::runWithWidgetApplication(argc, argv); }
