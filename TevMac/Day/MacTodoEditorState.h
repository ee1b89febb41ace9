#pragma once

#include "Platform/Foundation/Calendar.h"
#include "TevMac/Models/Todo.h"
#include "TevMac/Models/TodoRepeatChoice.h"

#include <QString>
#include <optional>
#include <vector>

namespace tev {

// What a to-do pop-up hands the app lock so that it opens again as it was: for an existing
// to-do only what differs from the stored one.
struct MacKeptTodoWords {
    std::optional<Uuid> todoId;
    Date openedOn;
    std::optional<QString> title;
    std::optional<QString> notes;
    std::optional<Date> day;
    std::optional<TodoRepeatChoice> repeating;
};

// The words of the to-do pop-up's foot for its state.
struct MacTodoEditorFoot {
    std::optional<QString> leading;
    QString cancel;
    QString confirm;
    bool confirmEnabled = true;
    bool confirmIsDefault = false;
    bool operator==(const MacTodoEditorFoot&) const = default;
};

// The to-do pop-up's state without its widgets: what it opened with, what the person changed,
// whether that counts as a change, and how it follows the store while open. Main thread.
struct MacTodoEditorState {
    std::optional<Todo> todo;    // as opened; none for a new to-do
    std::optional<Todo> current; // the stored to-do now
    Date openedOn;
    QString title;
    QString notes;
    Date day;
    TodoRepeatChoice repeatChoice;
    TodoRepeatChoice openedRepeat;
    std::vector<Todo> sitting;
    Date openDay;
    bool openedOnHeldWords = false;
    bool nameHoldsReturnedList = false;

    // `storedChoice`: the choice of the rule in force for the to-do's series.
    static MacTodoEditorState open(const std::optional<Todo>& todo, Date openedOn,
                                   const std::optional<MacKeptTodoWords>& kept, const TodoRepeatChoice& storedChoice,
                                   Date openDay, const Calendar& calendar);

    bool isNew() const { return !todo.has_value(); }
    QString cleanName() const;
    bool hasChanges(const Calendar& calendar) const;
    // The quit guard's question: typed words of a new to-do, any change of an existing one.
    bool holdsUnsavedWords(const Calendar& calendar) const;
    MacTodoEditorFoot foot(const Calendar& calendar) const;
    MacKeptTodoWords keptWords(const Calendar& calendar) const;

    // The stored to-do changed: fields the person left alone follow it.
    void follow(const Todo& stored, const Calendar& calendar);
    // The stored repeat choice changed: followed unless the person changed the choice.
    void followStoredChoice(const TodoRepeatChoice& stored);
    // A new day; a choice that did not repeat when opened moves with it (weekly on the old
    // weekday only, monthly on the old day of the month).
    void setDay(Date newDay, const Calendar& calendar);
};

} // namespace tev
