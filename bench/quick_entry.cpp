// Quick Entry per keystroke against plain Qt: 60 characters typed into the panel's field, each
// key reading the line into a title and a day and naming the day word, against the same keys
// in a bare QLineEdit.
#include "BenchSupport.h"
#include "TevMac/Day/MacQuickEntryModel.h"
#include "TevMac/Day/MacQuickEntryView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

using namespace tev;

const QString quickEntryBenchLine = QStringLiteral("Buy milk and bread and eggs for the weekend picnic, tomorrow");

void quickEntryBenchType(QWidget* target)
{
    for (const QChar c : quickEntryBenchLine) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &press);
    }
}

void BM_QuickEntryTyping(benchmark::State& state)
{
    MacQuickEntryModel model;
    MacQuickEntryView view(model);
    view.show();
    QApplication::processEvents();
    for (auto _ : state) {
        model.setText(QString());
        quickEntryBenchType(view.field());
        benchmark::DoNotOptimize(model.dayWord());
    }
    state.SetItemsProcessed(state.iterations() * quickEntryBenchLine.size());
}
BENCHMARK(BM_QuickEntryTyping);

void BM_PlainLineEditTyping(benchmark::State& state)
{
    QLineEdit field;
    field.resize(560, 28);
    field.show();
    QApplication::processEvents();
    for (auto _ : state) {
        field.clear();
        quickEntryBenchType(&field);
        benchmark::DoNotOptimize(field.text());
    }
    state.SetItemsProcessed(state.iterations() * quickEntryBenchLine.size());
}
BENCHMARK(BM_PlainLineEditTyping);

} // namespace

int main(int argc, char** argv) { return tev::bench::runWithWidgetApplication(argc, argv); }
