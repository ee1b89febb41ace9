// The menu bar's costs: re-evaluating every entry after a focus change against setting the same
// number of actions' enabled state, text and shortcut directly; and Ctrl+Shift+C through the
// Item menu's action to the list's completion against a bare QShortcut calling the same closure.

#include "bench/BenchSupport.h"
#include "TevMac/Commands/MacCommandTable.h"
#include "TevMac/Commands/MacCommands.h"
#include "TevMac/Commands/MacUndoCommands.h"
#include "TevMac/Commands/MacMenuBar.h"
#include "TevMac/Day/MacItemActions.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QShortcut>
#include <QTest>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>

namespace {

using namespace tev;

// A window with a list-like focus target and a second one, the menu bar installed over fakes.
struct CommandsBenchWindow {
    QWidget window;
    QWidget* first = new QLineEdit(&window);
    QWidget* second = new QLineEdit(&window);
    std::unique_ptr<MacCommands> commands;
    MacMenuBar* bar = nullptr;
    int completed = 0;

    CommandsBenchWindow()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(first);
        layout->addWidget(second);
        MacCommands::Dependencies deps;
        deps.activeWindow = [this] { return &window; };
        deps.navigation.place = [] { return MacPlace::calendarToday; };
        deps.navigation.shellCommandsAreLive = [] { return true; };
        commands = std::make_unique<MacCommands>(deps);
        bar = MacMenuBar::install(&window, *commands);
        MacItemActions items;
        items.toggleComplete = [this] { ++completed; };
        MacFocusedValues::of(&window).itemActions = items;
        MacFocusedValues::of(&window).publish();
        window.show();
        window.activateWindow();
        (void)QTest::qWaitForWindowActive(&window);
    }
};

void BM_MenuBar_ReevaluateAfterFocusChange(benchmark::State& state)
{
    CommandsBenchWindow w;
    w.first->setFocus();
    bool toggle = true; // the first iteration moves the focus to the second field
    const int before = w.bar->refreshCount();
    for (auto _ : state) {
        // The bar follows the focus change by itself.
        (toggle = !toggle) ? w.first->setFocus() : w.second->setFocus();
        QCoreApplication::sendPostedEvents(w.bar);
    }
    if (w.bar->refreshCount() == before && state.iterations() > 0)
        state.SkipWithError("the focus change did not reach the menu bar");
    state.counters["entries"] = double(MacCommandTable::entries().size());
}
BENCHMARK(BM_MenuBar_ReevaluateAfterFocusChange);

// The same focus change, then every item's three values set by hand.
void BM_MenuBar_SetActionsDirectly(benchmark::State& state)
{
    QWidget window;
    auto* first = new QLineEdit(&window);
    auto* second = new QLineEdit(&window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(first);
    layout->addWidget(second);
    QList<QAction*> actions;
    for (const MacCommandEntry& e : MacCommandTable::entries())
        if (e.kind == MacCommandEntry::Kind::item) {
            actions.append(new QAction(e.title, &window));
            window.addAction(actions.last());
        }
    window.show();
    window.activateWindow();
    (void)QTest::qWaitForWindowActive(&window);
    first->setFocus();
    bool toggle = true;
    for (auto _ : state) {
        (toggle = !toggle) ? first->setFocus() : second->setFocus();
        for (QAction* action : std::as_const(actions)) {
            action->setEnabled(toggle);
            action->setText(toggle ? QStringLiteral("On") : QStringLiteral("Off"));
            action->setShortcut(toggle ? QKeySequence(Qt::CTRL | Qt::Key_K) : QKeySequence());
        }
    }
    state.counters["actions"] = double(actions.size());
}
BENCHMARK(BM_MenuBar_SetActionsDirectly);

void BM_CompleteKey_ThroughTheMenuAction(benchmark::State& state)
{
    CommandsBenchWindow w;
    w.first->setFocus();
    for (auto _ : state)
        QTest::keyClick(w.first, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    if (w.completed == 0)
        state.SkipWithError("the key did not reach the action");
}
BENCHMARK(BM_CompleteKey_ThroughTheMenuAction);

void BM_CompleteKey_BareShortcut(benchmark::State& state)
{
    QWidget window;
    auto* field = new QLineEdit(&window);
    (new QVBoxLayout(&window))->addWidget(field);
    int completed = 0;
    const std::function<void()> complete = [&completed] { ++completed; };
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), &window);
    QObject::connect(shortcut, &QShortcut::activated, &window, complete);
    window.show();
    window.activateWindow();
    (void)QTest::qWaitForWindowActive(&window);
    field->setFocus();
    for (auto _ : state)
        QTest::keyClick(field, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    if (completed == 0)
        state.SkipWithError("the key did not reach the shortcut");
}
BENCHMARK(BM_CompleteKey_BareShortcut);

} // namespace

int main(int argc, char** argv)
{
    return tev::bench::runWithWidgetApplication(argc, argv);
}
