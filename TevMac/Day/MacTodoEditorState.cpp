#include "TevMac/Day/MacTodoEditorState.h"

#include "TevMac/Day/EntryLines.h"
#include "TevMac/Day/MacQuickEntryRule.h"
#include "TevMac/Kit/MacSheet.h"
#include "TevMac/Models/ModelText.h"
#include "TevMac/Store/TodoRepeatBookkeeping.h"

namespace tev {

namespace {

QString todoEditorTrimmedNotes(const std::optional<QString>& notes) { return notes.value_or(QString()).trimmed(); }

} // namespace

MacTodoEditorState MacTodoEditorState::open(const std::optional<Todo>& todo, Date openedOn,
                                            const std::optional<MacKeptTodoWords>& kept,
                                            const TodoRepeatChoice& storedChoice, Date openDay,
                                            const Calendar& calendar)
{
    MacTodoEditorState state;
    state.todo = todo;
    state.current = todo;
    state.openedOn = openedOn;
    state.openDay = openDay;
    state.title = kept && kept->title ? *kept->title : todo ? todo->title : QString();
    state.notes = kept && kept->notes ? *kept->notes : todo ? todo->notes.value_or(QString()) : QString();
    state.day = calendar.startOfDay(kept && kept->day ? *kept->day : todo ? todo->dueDate : openedOn);
    state.openedRepeat = todo ? storedChoice : TodoRepeatChoice::never();
    state.repeatChoice = kept && kept->repeating ? *kept->repeating : state.openedRepeat;
    state.openedOnHeldWords = !todo && kept && kept->title && !kept->title->isEmpty();
    state.nameHoldsReturnedList = !todo && kept && kept->title && splitEntryLines(*kept->title).size() >= 2;
    return state;
}

QString MacTodoEditorState::cleanName() const { return cleanTodoName(title); }

bool MacTodoEditorState::hasChanges(const Calendar& calendar) const
{
    if (!current)
        return false;
    return cleanName() != cleanTodoName(current->title) || notes.trimmed() != todoEditorTrimmedNotes(current->notes)
           || !calendar.isDate(day, current->dueDate) || !(repeatChoice == openedRepeat);
}

bool MacTodoEditorState::holdsUnsavedWords(const Calendar& calendar) const
{
    return MacQuitRule::holdsUnsavedWords(isNew(), {title, notes}, !isNew() && hasChanges(calendar));
}

MacTodoEditorFoot MacTodoEditorState::foot(const Calendar& calendar) const
{
    const auto text = [](const char* key) { return ModelText::localized(QString::fromUtf8(key)); };
    const bool named = !cleanName().isEmpty();
    if (isNew()) {
        if (sitting.empty())
            return {std::nullopt, text("Cancel"), text("Create to-do"), named, false};
        return {std::nullopt, text("Close"), title.trimmed().isEmpty() ? text("Done") : text("Create to-do"), true, false};
    }
    if (hasChanges(calendar))
        return {std::nullopt, text("Cancel changes"), text("Save changes"), named, true};
    const bool completed = current && current->isCompleted;
    return {text("Delete to-do"), text("Close"), completed ? text("Uncomplete to-do") : text("Complete to-do"), true,
            false};
}

MacKeptTodoWords MacTodoEditorState::keptWords(const Calendar& calendar) const
{
    MacKeptTodoWords kept;
    kept.openedOn = openedOn;
    if (!current) {
        kept.title = title;
        kept.notes = notes;
        kept.day = day;
        kept.repeating = repeatChoice;
        return kept;
    }
    kept.todoId = current->id;
    if (cleanName() != cleanTodoName(current->title))
        kept.title = title;
    if (notes.trimmed() != todoEditorTrimmedNotes(current->notes))
        kept.notes = notes;
    if (!calendar.isDate(day, current->dueDate))
        kept.day = day;
    if (!(repeatChoice == openedRepeat))
        kept.repeating = repeatChoice;
    return kept;
}

void MacTodoEditorState::follow(const Todo& stored, const Calendar& calendar)
{
    if (!current) {
        current = stored;
        return;
    }
    const Todo old = *current;
    current = stored;
    if (title == old.title)
        title = stored.title;
    if (notes == old.notes.value_or(QString()))
        notes = stored.notes.value_or(QString());
    if (calendar.isDate(day, old.dueDate))
        day = calendar.startOfDay(stored.dueDate);
}

void MacTodoEditorState::followStoredChoice(const TodoRepeatChoice& stored)
{
    if (repeatChoice == openedRepeat)
        repeatChoice = stored;
    openedRepeat = stored;
}

void MacTodoEditorState::setDay(Date newDay, const Calendar& calendar)
{
    const Date old = day;
    day = calendar.startOfDay(newDay);
    if (!(openedRepeat == TodoRepeatChoice::never()))
        return;
    const auto from = civilDayInCurrentZone(old);
    const auto to = civilDayInCurrentZone(day);
    if (from && to)
        repeatChoice = repeatChoice.moved(*from, *to);
}

} // namespace tev
