// The main window's per-event costs: key presses into a text field with the quit guard's press
// filter and the hidden rail's edge filter installed against none, and dragging the notes
// list's seam against a QSplitter's handle.

#include "bench/BenchSupport.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Security/InMemoryKeychainStore.h"
#include "TevMac/App/AppServices.h"
#include "TevMac/App/MacNavModel.h"
#include "TevMac/App/MacNavigation.h"
#include "TevMac/App/MacQuitSheets.h"
#include "TevMac/App/MacShell.h"
#include "TevMac/App/MacShellPages.h"
#include "TevMac/App/MacSidebarEdge.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSplitter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using namespace tev;

// 10,000 key presses (and releases) into a line edit in a shown window.
void rootBenchKeys(benchmark::State& state, bool filtered)
{
    QWidget window;
    auto* edit = new QLineEdit(&window);
    // A short field, so the cost measured is the delivery rather than relaying out a growing line.
    edit->setMaxLength(100);
    window.resize(900, 600);
    MacQuitSheets guard;
    MacSidebarEdgeView* edge = nullptr;
    if (filtered) {
        guard.startWatching();
        edge = new MacSidebarEdgeView([] {}, &window);
        edge->setGeometry(0, 40, 64, 560);
    }
    window.show();
    edit->setFocus();
    for (auto _ : state) {
        for (int k = 0; k < 10000; ++k) {
            const QString text(QChar(u'a' + k % 26));
            QKeyEvent press(QEvent::KeyPress, Qt::Key_A + k % 26, Qt::NoModifier, text);
            QApplication::sendEvent(edit, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_A + k % 26, Qt::NoModifier, text);
            QApplication::sendEvent(edit, &release);
        }
        state.PauseTiming();
        edit->clear();
        state.ResumeTiming();
    }
}

void BM_LineEditKeys_NoFilters(benchmark::State& state) { rootBenchKeys(state, false); }
void BM_LineEditKeys_PressAndEdgeFilters(benchmark::State& state) { rootBenchKeys(state, true); }
BENCHMARK(BM_LineEditKeys_NoFilters)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LineEditKeys_PressAndEdgeFilters)->Unit(benchmark::kMillisecond);

// 200 drag steps across a seam, back and forth over 100 points.
void rootBenchDrag(QWidget* handle, QPoint start)
{
    const auto send = [handle](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(at), handle->mapToGlobal(QPointF(at)), Qt::LeftButton, buttons, {});
        QApplication::sendEvent(handle, &event);
    };
    send(QEvent::MouseButtonPress, start, Qt::LeftButton);
    for (int step = 0; step < 200; ++step) {
        const int dx = step < 100 ? step : 200 - step;
        send(QEvent::MouseMove, start + QPoint(dx, 0), Qt::LeftButton);
    }
    send(QEvent::MouseButtonRelease, start, Qt::NoButton);
}

void BM_NotesSeamDrag_Shell(benchmark::State& state)
{
    QTemporaryDir dir;
    auto defaults = UserDefaults::atPath(dir.filePath(QStringLiteral("defaults.json")));
    AppServices::Options options;
    options.store.storeFolder = dir.filePath(QStringLiteral("store"));
    options.store.defaults = defaults.get();
    options.keychain = std::make_shared<InMemoryKeychainStore>();
    AppServices services(std::move(options));
    MacShellPages pages;
    MacNavModel& model = services.navigation().model();
    model.go(MacPlace::notes);
    QWidget window;
    auto* shell = new MacShell(services.coordinator(), model, services.navigation().columns(), *defaults, pages, {}, &window);
    window.resize(1240, 800);
    shell->resize(1240, 800);
    window.show();
    QApplication::processEvents();
    QWidget* handle = shell->dragHandle();
    for (auto _ : state)
        rootBenchDrag(handle, handle->rect().center());
}

void BM_NotesSeamDrag_QSplitter(benchmark::State& state)
{
    QSplitter splitter;
    splitter.addWidget(new QWidget);
    splitter.addWidget(new QWidget);
    splitter.resize(1240, 800);
    splitter.setSizes({290, 950});
    splitter.show();
    QApplication::processEvents();
    QWidget* handle = splitter.handle(1);
    for (auto _ : state)
        rootBenchDrag(handle, handle->rect().center());
}

BENCHMARK(BM_NotesSeamDrag_Shell)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NotesSeamDrag_QSplitter)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return tev::bench::runWithWidgetApplication(argc, argv);
}
