#include "TevMac/App/MacNewItemKey.h"

#include "TevMac/App/MacKeyEquivalents.h"
#include "TevMac/App/MacNavModel.h"

#include <QApplication>
#include <QPointer>
#include <QShortcut>
#include <QWidget>

namespace tev::MacNewItemKey {

std::optional<MacNewItemKind> kindOf(MacPlace place, bool countdownsInFront)
{
    switch (place) {
    case MacPlace::calendarToday:
    case MacPlace::calendarWeek:
    case MacPlace::calendarMonth:
    case MacPlace::calendarTimeline: return MacNewItemKind::todo;
    case MacPlace::habitsToday:
    case MacPlace::habitsArchived: return MacNewItemKind::habit;
    case MacPlace::goals:
    case MacPlace::goalsCompleted: return countdownsInFront ? MacNewItemKind::countdown : MacNewItemKind::goal;
    case MacPlace::countdowns:
    case MacPlace::countdownsPast: return MacNewItemKind::countdown;
    case MacPlace::notes:
    case MacPlace::notesArchived:
    case MacPlace::notesDeleted: return MacNewItemKind::note;
    case MacPlace::journalToday:
    case MacPlace::journalTimeline:
    case MacPlace::journalMonth: return MacNewItemKind::journalEntry;
    case MacPlace::settings: return std::nullopt;
    }
    return std::nullopt;
}

void run(MacNavModel& model, const std::function<void()>& beep)
{
    const auto kind = kindOf(model.place(), model.goalsFrontColumn() == GoalKind::countdown);
    // Like the menu item: refused with a beep while locked, loading or behind a sheet.
    if (!kind || !model.windowIsOpen()) {
        if (beep)
            beep();
        return;
    }
    switch (*kind) {
    case MacNewItemKind::todo: model.requestNewTodo(); break;
    case MacNewItemKind::habit: model.requestNewHabit(); break;
    case MacNewItemKind::goal: model.requestNewGoal(); break;
    case MacNewItemKind::countdown: model.requestNewCountdown(); break;
    case MacNewItemKind::note: model.requestNewNote(); break;
    case MacNewItemKind::journalEntry: model.requestJournalEntry(); break;
    }
}

QShortcut* install(QWidget* window, MacNavModel& model)
{
    auto* key = new QShortcut(MacKeyEquivalents::keySequence(MacKeyEquivalents::newItem()), window);
    key->setContext(Qt::WindowShortcut);
    QObject::connect(key, &QShortcut::activated, window, [nav = QPointer<MacNavModel>(&model)] {
        if (nav)
            run(*nav, [] { QApplication::beep(); });
    });
    return key;
}

} // namespace tev::MacNewItemKey
