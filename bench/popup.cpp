// The event pop-up against plain Qt: 100 characters typed into the event pop-up's name field
// (each key refreshes the draft, the foot and the sheet's reports) against a bare
// QPlainTextEdit, and a pasted list of 1,000 lines split into entries against QString::split.
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/ScopedCurrentOverride.h"
#include "TevMac/Day/EntryLines.h"
#include "TevMac/Day/MacEventEditor.h"
#include "TevMac/Day/MacEventEditorActions.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

using namespace tev;

class PopupBenchActions : public MacEventEditorActions {
public:
    std::optional<CalendarStoreEvent> createEvent(const MacEventDraft&) override { return std::nullopt; }
    bool saveEvent(const CalendarEvent&, const MacEventDraft&, const std::optional<MacEventDraft>&, bool) override
    {
        return false;
    }
    void confirmDeleteEvent(const CalendarEvent&) override {}
    void setAfterEditorCloses(std::function<void()>) override {}
    bool isEventCompleted(const CalendarEvent&, Date) const override { return false; }
    bool setEventCompleted(const CalendarEvent&, Date, bool) override { return false; }
    QString completionAnnouncement(const QString& title, bool) const override { return title; }
    void openEventInCalendar(const CalendarStoreEvent&, Date) override {}
};

void popupType(QWidget* target, int count)
{
    for (int i = 0; i < count; ++i) {
        const QChar c = QChar(u'a' + i % 26);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A + i % 26, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A + i % 26, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &release);
    }
}

void BM_EventTitleTyping(benchmark::State& state)
{
    PopupBenchActions actions;
    MacEventEditor::Inputs inputs;
    inputs.openedOn = Date::now();
    inputs.actions = &actions;
    inputs.calendars = { { QStringLiteral("home"), QStringLiteral("Home"), {}, QStringLiteral("#22aa44"), true } };
    inputs.beep = [] {};
    MacEventEditor editor(std::move(inputs));
    editor.resize(600, 900);
    editor.show();
    QApplication::processEvents();
    auto* title = static_cast<QPlainTextEdit*>(editor.fieldWidget(MacEventEditor::Field::title));
    for (auto _ : state) {
        title->clear();
        popupType(title, 100);
        QApplication::processEvents();
        benchmark::DoNotOptimize(editor.draft().title.size());
    }
}
BENCHMARK(BM_EventTitleTyping)->Unit(benchmark::kMillisecond);

void BM_BarePlainTextTyping(benchmark::State& state)
{
    QPlainTextEdit edit;
    edit.resize(520, 60);
    edit.show();
    QApplication::processEvents();
    for (auto _ : state) {
        edit.clear();
        popupType(&edit, 100);
        QApplication::processEvents();
        benchmark::DoNotOptimize(edit.toPlainText().size());
    }
}
BENCHMARK(BM_BarePlainTextTyping)->Unit(benchmark::kMillisecond);

QString popupPastedList()
{
    QStringList lines;
    for (int i = 0; i < 1000; ++i)
        lines << (i % 3 == 0 ? QStringLiteral("• Item %1 to buy").arg(i)
                  : i % 3 == 1 ? QStringLiteral("%1. Call about %2").arg(i % 100).arg(i)
                               : QStringLiteral("- [ ] Task %1").arg(i));
    return lines.join(QStringLiteral("\r\n"));
}

void BM_SplitEntryLines(benchmark::State& state)
{
    const QString text = popupPastedList();
    for (auto _ : state)
        benchmark::DoNotOptimize(splitEntryLines(text).size());
}
BENCHMARK(BM_SplitEntryLines)->Unit(benchmark::kMicrosecond);

void BM_QStringSplit(benchmark::State& state)
{
    const QString text = popupPastedList();
    for (auto _ : state)
        benchmark::DoNotOptimize(text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts).size());
}
BENCHMARK(BM_QStringSplit)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    tev::TestClock clock(tev::Date::now());
    tev::ScopedCurrentOverride pinned(clock, QStringLiteral("Europe/Berlin"), QStringLiteral("en_US"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
