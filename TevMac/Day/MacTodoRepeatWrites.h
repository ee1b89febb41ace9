#pragma once

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Result.h"
#include "Platform/Foundation/Uuid.h"
#include "TevMac/Models/TodoRepeatChoice.h"

#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace tev {

class TodoStore;

// One row of a repeat series as it stood at a moment.
struct MacTodoSeriesRow {
    Uuid id;
    QString title;                       // "" when the row has none
    Date dueDate = Date::distantPast();  // the distant past when the row has none
    bool isDeleted = false;

    // By day; rows on one instant by the text of their id.
    static void sortByDay(std::vector<MacTodoSeriesRow>& rows);
};

// What one write did to the rows of a series: the difference of a snapshot before and after.
// It travels with the write's undo so that undo and redo take back exactly the copies the
// write laid down and revive exactly the rows it took away. Main thread, store's view context.
struct MacTodoRepeatWrites {
    struct Renamed {
        Uuid id;
        QString was;
        QString now;
        bool operator==(const Renamed&) const = default;
    };
    enum class Side { was, now };

    std::vector<Uuid> taken;   // live before, deleted after
    std::vector<Uuid> laid;    // live after, deleted before or new
    std::vector<Renamed> renamed;

    MacTodoRepeatWrites() = default;
    MacTodoRepeatWrites(const std::vector<MacTodoSeriesRow>& before, const std::vector<MacTodoSeriesRow>& after);
    bool operator==(const MacTodoRepeatWrites&) const = default;

    // Every row of the to-do's series, soft-deleted ones included; the to-do alone when it has
    // no series; nothing when the row is gone. Fails when a row cannot be read: a snapshot
    // missing rows would make the write's record wrong (its undo taking back rows it never laid).
    static Result<std::vector<MacTodoSeriesRow>> seriesRows(TodoStore& store, const Uuid& todoId);
    // The record of a write between two snapshots; fails when either failed.
    static Result<MacTodoRepeatWrites> between(const Result<std::vector<MacTodoSeriesRow>>& before,
                                               const Result<std::vector<MacTodoSeriesRow>>& after);

    // Puts `choice` on the to-do's series. Over earlier writes (an undo or redo) the copies they
    // laid down go again, unless completed or edited since, and the rows they took come back
    // (for a repeating choice only those on or before the to-do's day: the rule lays the later
    // ones down again). Fails, writing nothing, when the series cannot be read first; fails
    // after writing when it cannot be read again (the write then has no record to undo by).
    static Result<MacTodoRepeatWrites> apply(TodoStore& store, const TodoRepeatChoice& choice, const Uuid& todoId,
                                             const std::optional<MacTodoRepeatWrites>& undoing);

    // Brings back a soft-deleted row as a local edit (saved); nothing for a live, missing or
    // unread row.
    static void revive(TodoStore& store, const Uuid& id);

    // The titles to put back: entries whose live row still shows `expecting`, paired with the
    // `writing` side. Rows renamed again since are left alone.
    static std::vector<std::pair<Uuid, QString>> titlesToWrite(TodoStore& store, const std::vector<Renamed>& renamed,
                                                               Side expecting, Side writing);
    // Writes the titles (one save, none when nothing changed); the edited to-do is stamped as a
    // person's edit, rows that only followed it move their clock on by a millisecond.
    static void writeTitles(TodoStore& store, const std::vector<std::pair<Uuid, QString>>& titles,
                            const Uuid& editedTodo);

    // The choice of the rule in force for the to-do's series; never without one.
    static TodoRepeatChoice seriesChoice(TodoStore& store, const Uuid& todoId);
    // The to-do is live and its series holds `expected`.
    static bool seriesHolds(TodoStore& store, const TodoRepeatChoice& expected, const Uuid& todoId);
};

// The title and notes written together with a repeat change, kept so that undo and redo put
// them back only where the rows still show what the change left.
struct WordsWritten {
    struct Notes {
        std::optional<QString> was;
        std::optional<QString> now;
        bool operator==(const Notes&) const = default;
    };
    std::vector<MacTodoRepeatWrites::Renamed> renamed;
    std::optional<Notes> notes;

    // nil title or notes: unchanged; empty notes: cleared. Nothing is written for a row that is
    // gone or cannot be read.
    static WordsWritten write(TodoStore& store, const std::optional<QString>& title,
                              const std::optional<QString>& notes, const Uuid& todoId);
    static void restore(TodoStore& store, const WordsWritten& words, bool undoing, const Uuid& todoId);
};

// The "todo_repeat_set" properties of a repeating choice on a day ("cadence", "choice");
// none for never and other.
std::optional<std::pair<QString, QString>> repeatSetRecord(const TodoRepeatChoice& choice, Date day);

} // namespace tev
