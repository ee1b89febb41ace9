#pragma once

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Uuid.h"
#include "TevMac/Day/MacKeptCardWords.h"
#include "TevMac/Goals/MacDayCountTileRule.h"
#include "TevMac/Models/Goal.h"

#include <QString>
#include <optional>

namespace tev {

// The keyboard targets of the goal editor, card and page: the editor's title and month grid,
// the notes section's pad and a note being edited.
struct MacGoalFocus {
    enum class Case { name, month, newNote, editNote };
    Case kind = Case::name;
    Uuid note; // editNote only

    static MacGoalFocus name() { return {Case::name, {}}; }
    static MacGoalFocus month() { return {Case::month, {}}; }
    static MacGoalFocus newNote() { return {Case::newNote, {}}; }
    static MacGoalFocus editNote(const Uuid& id) { return {Case::editNote, id}; }
    bool operator==(const MacGoalFocus& o) const { return kind == o.kind && (kind != Case::editNote || note == o.note); }
};

// What the presenter keeps while an editor is up.
struct MacGoalEditorRequest {
    Uuid id;
    std::optional<Goal> goal; // none: a new item
    std::optional<MacKeptGoalWords> kept;
};

// The goal editor's rules: what it compares against, when its words count as changed, which
// foot it shows, which days it offers and how it follows the saved item while open.
namespace MacGoalEditorRule {

struct Stored {
    QString title;
    Date day; // the start of the completion day when completed (else of the item's day)
    bool isCompleted = false;
    bool operator==(const Stored&) const = default;
};
Stored stored(const Goal& goal, const Calendar& calendar);

// Trimmed, line breaks folded into single spaces; nothing else is collapsed.
QString cleanTitle(const QString& title);
// Cleaned titles compared as Unicode text (canonically equivalent forms are equal).
bool titleChanged(const QString& title, const std::optional<Stored>& stored);
bool dayChanged(Date day, const std::optional<Stored>& stored, const Calendar& calendar);

// The open day: the start of today, or of yesterday while the hour is below `boundaryHour`.
Date openDay(Date now, int boundaryHour, const Calendar& calendar);

struct Opening {
    QString title;
    Date day;
    Date today;
    Date visibleMonth;
};
Opening opening(const std::optional<Goal>& goal, const std::optional<MacKeptGoalWords>& kept, Date now,
                int boundaryHour, const Calendar& calendar);

enum class State { fresh, changed, unchanged };
struct Foot {
    State state = State::fresh;
    std::optional<QString> leading;
    QString cancel;
    QString confirm;
    bool confirmEnabled = true;
    bool confirmIsDefault = true;
    bool operator==(const Foot&) const = default;
};
// `isNew`: the editor opened without an item; `liveCompleted`: the item as the coordinator
// holds it now.
Foot foot(GoalKind kind, bool isNew, bool changed, bool liveCompleted, const QString& title);

enum class Submit { nothing, create, save };
Submit submit(bool isNew, bool changed, const QString& title);

struct SelectableDays {
    std::optional<Date> first;
    std::optional<Date> last;
    bool operator==(const SelectableDays&) const = default;
};
SelectableDays selectableDays(const std::optional<Stored>& live, Date today, const Calendar& calendar);

// A stored change that arrived while the editor is open: an untouched title or day follows
// it, whatever the person changed stays.
struct Words {
    QString title;
    Date day;
    bool operator==(const Words&) const = default;
};
Words merged(const Words& words, const Stored& before, const Stored& after, const Calendar& calendar);

// A new item never keeps a day before the open day; an existing one keeps its day.
Date dayAfterOpenDayChange(bool isNew, Date day, Date today, const Calendar& calendar);

MacDayCountTileRule::Face tileFace(bool liveCompleted, Date day, Date today, const Calendar& calendar);

// The words the lock keeps; the sheet hands them on only while it holds unsaved words.
MacKeptGoalWords keptWords(GoalKind kind, const std::optional<Uuid>& liveId, bool isNew, const QString& title,
                           bool titleChanged, Date day, bool dayChanged);

// "Edit Goal" / "Edit Countdown": the undo name of one save.
QString undoName(GoalKind kind);

} // namespace MacGoalEditorRule

} // namespace tev
