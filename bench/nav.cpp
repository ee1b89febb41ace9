// Keyboard costs of moving through the main window: type-to-select over a long list against a
// plain prefix scan, and keystrokes into text with the menu key guard installed against none.

#include "bench/BenchSupport.h"
#include "TevMac/Kit/MacListKeys.h"
#include "TevMac/App/MacMainWindow.h"
#include "TevMac/App/MacMenuKeyGuard.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTextEdit>
#include <benchmark/benchmark.h>

namespace {

using namespace tev;

QStringList navBenchTitles()
{
    QStringList titles;
    const char* words[] = { "Groceries", "Gärtner call", "Taxes", "Élan review", "Trip to the coast", "Bills" };
    for (int i = 0; i < 1000; ++i)
        titles.append(QStringLiteral("%1 %2").arg(QString::fromUtf8(words[i % 6])).arg(i));
    titles.append(QStringLiteral("zebra")); // the match sits at the very end
    return titles;
}

const QString navBenchKeys = QStringLiteral("zebra");

// Each iteration: one key press, the buffer fresh, the match found by a full scan; the buffer
// starts over with every spelling of the word.
template <class Type>
void navBenchTyping(benchmark::State& state, Type type)
{
    int i = 0;
    std::optional<MacTypeToSelectBuffer> buffer;
    const Date now = Date::fromSecondsSince2001(0);
    for (auto _ : state) {
        if (i % navBenchKeys.size() == 0)
            buffer.reset();
        benchmark::DoNotOptimize(type(buffer, navBenchKeys.mid(i++ % navBenchKeys.size(), 1), now));
    }
}

void BM_TypeToSelect_FoldingEveryPress(benchmark::State& state)
{
    const QStringList titles = navBenchTitles();
    navBenchTyping(state, [&](auto& buffer, const QString& key, Date now) {
        return MacTypeToSelect::type(buffer, key, now, titles);
    });
}
BENCHMARK(BM_TypeToSelect_FoldingEveryPress);

void BM_TypeToSelect_FoldedOnce(benchmark::State& state)
{
    QStringList folded;
    for (const QString& title : navBenchTitles())
        folded.append(MacTypeToSelect::foldedTitle(title));
    navBenchTyping(state, [&](auto& buffer, const QString& key, Date now) {
        return MacTypeToSelect::typeFolded(buffer, key, now, folded);
    });
}
BENCHMARK(BM_TypeToSelect_FoldedOnce);

// Baseline: a case-insensitive startsWith scan without folding.
void BM_TypeToSelect_PlainStartsWith(benchmark::State& state)
{
    const QStringList titles = navBenchTitles();
    int i = 0;
    QString prefix;
    for (auto _ : state) {
        if (i % navBenchKeys.size() == 0)
            prefix.clear();
        prefix += navBenchKeys[i++ % navBenchKeys.size()];
        int found = -1;
        for (qsizetype r = 0; r < titles.size(); ++r)
            if (titles[r].startsWith(prefix, Qt::CaseInsensitive)) {
                found = int(r);
                break;
            }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_TypeToSelect_PlainStartsWith);

// 1,000 keystrokes (the shortcut override, then the press) into a text edit.
void navBenchKeystrokes(benchmark::State& state, bool guarded)
{
    MacMainWindow holder;
    MacMenuKeyGuard guard(holder, nullptr);
    if (guarded)
        guard.installFilter();
    QTextEdit edit;
    edit.show();
    edit.setFocus();
    for (auto _ : state) {
        for (int k = 0; k < 1000; ++k) {
            const int key = Qt::Key_A + k % 26;
            QKeyEvent shortcut(QEvent::ShortcutOverride, key, Qt::NoModifier, QString(QChar(u'a' + k % 26)));
            QApplication::sendEvent(&edit, &shortcut);
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(QChar(u'a' + k % 26)));
            QApplication::sendEvent(&edit, &press);
        }
        state.PauseTiming();
        edit.clear();
        state.ResumeTiming();
    }
}

void BM_Keystrokes_WithGuard(benchmark::State& state) { navBenchKeystrokes(state, true); }
void BM_Keystrokes_WithoutGuard(benchmark::State& state) { navBenchKeystrokes(state, false); }
BENCHMARK(BM_Keystrokes_WithoutGuard)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Keystrokes_WithGuard)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return tev::bench::runWithWidgetApplication(argc, argv);
}
