#include "TevMac/App/MacNewItemKey.h"

#include "TevMac/Kit/MacKeyEquivalents.h"
#include "TevMac/App/MacNavModel.h"

#include <QApplication>
#include <QPointer>
#include <QShortcut>
#include <QWidget>

namespace tev::MacNewItemKey {

void run(MacNavModel& model, const std::function<void()>& beep)
{
    const auto kind = MacPlaces::newItemKind(model.place(), model.goalsFrontColumn() == GoalKind::countdown);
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
