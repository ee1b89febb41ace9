#pragma once

#include "Platform/Foundation/Uuid.h"

#include <QHashFunctions>
#include <optional>

namespace tev {

// Where the keyboard stands on a habit's page or pop-up: the editor of a dated note, the
// weekday picker, the page's calendar control or the field for a new note. Pages hold it as an
// optional value (none: no habit control of theirs has the keyboard). Its `newNote` and
// `editNote` are the focus values the dated notes of a page set.
struct MacHabitFocus {
    enum class Kind { editNote, schedule, calendar, newNote };

    Kind kind = Kind::schedule;
    Uuid note; // the note being edited; only for editNote

    static MacHabitFocus editNote(const Uuid& id) { return {Kind::editNote, id}; }
    static MacHabitFocus schedule() { return {Kind::schedule, {}}; }
    static MacHabitFocus calendar() { return {Kind::calendar, {}}; }
    static MacHabitFocus newNote() { return {Kind::newNote, {}}; }

    bool operator==(const MacHabitFocus& other) const
    {
        return kind == other.kind && (kind != Kind::editNote || note == other.note);
    }
};

inline size_t qHash(const MacHabitFocus& focus, size_t seed = 0) noexcept
{
    return focus.kind == MacHabitFocus::Kind::editNote ? qHashMulti(seed, int(focus.kind), focus.note)
                                                       : qHashMulti(seed, int(focus.kind));
}

} // namespace tev
