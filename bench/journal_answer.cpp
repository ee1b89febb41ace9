// Journal answer typing: 1,000 keystrokes into an answer on stage (the edit's permission, the
// form model's edit, the autosave restarted, the question list redrawn) against the same
// keystrokes into a bare QTextEdit (the baseline). Compare the per-key times of one run.
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/UserDefaults.h"
#include "TevMac/App/AppServices.h"
#include "TevMac/Journal/JournalStore.h"
#include "TevMac/Journal/MacJournalFormModel.h"
#include "TevMac/Journal/MacJournalQuestionList.h"
#include "TevMac/Journal/MacJournalTextView.h"
#include "bench/BenchSupport.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTextEdit>
#include <benchmark/benchmark.h>

using namespace tev;

namespace {

constexpr int keystrokes = 1000;

void typeKeys(QWidget& target, int count)
{
    static const QString letters = QStringLiteral("the quiet evening train ");
    for (int i = 0; i < count; ++i) {
        const QString letter = letters.mid(i % letters.size(), 1);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, letter);
        QApplication::sendEvent(&target, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, letter);
        QApplication::sendEvent(&target, &release);
    }
}

void BM_BareTextEditKeys(benchmark::State& state)
{
    QTextEdit view;
    view.setAcceptRichText(false);
    view.resize(600, 400);
    view.show();
    for (auto _ : state) {
        typeKeys(view, keystrokes);
        state.PauseTiming();
        view.clear();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * keystrokes);
}
BENCHMARK(BM_BareTextEditKeys)->Unit(benchmark::kMillisecond);

void BM_AnswerOnStageKeys(benchmark::State& state)
{
    QTemporaryDir dir;
    auto defaults = UserDefaults::atPath(dir.filePath(QStringLiteral("defaults.json")));
    AppServices::Options options;
    options.store.storeFolder = dir.filePath(QStringLiteral("store"));
    options.store.defaults = defaults.get();
    AppServices services(std::move(options));
    services.journal().reload();
    MacJournalFormEnvironment environment;
    MacJournalFormModel form(Clock::current().now(), environment, services.journal(), services.journalEntries(),
                             services.store());
    QWidget page;
    MacJournalQuestionList list(form, {}, &page);
    const QString kind = QStringLiteral("best");
    MacJournalTextView::Hooks hooks;
    hooks.permitEdit = [&](bool inserts) { return form.mayEdit(kind, inserts); };
    hooks.onEdit = [&](const QString& text, bool inserts) {
        const bool taken = form.edit(kind, text, inserts);
        list.update();
        return taken;
    };
    MacJournalTextView view(hooks, &page);
    page.resize(600, 800);
    page.show();
    for (auto _ : state) {
        typeKeys(view, keystrokes);
        state.PauseTiming();
        form.field(kind)->replaceText(QString());
        view.showAnswer(QString(), form.field(kind)->replacementSerial());
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * keystrokes);
}
BENCHMARK(BM_AnswerOnStageKeys)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runWithWidgetApplication(argc, argv);
}
