#pragma once

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Date.h"
#include "TevMac/Day/MacKeptCardWords.h"
#include "TevMac/Habits/MacHabitsSheet.h"
#include "TevMac/Models/Habit.h"
#include "TevMac/Models/QuitHabitEdit.h"
#include "TevMac/Models/QuitLogic.h"

#include <QString>
#include <optional>

namespace tev {

// The rules of the quit-habit cards (editor, start-over card, writing card), free of widgets:
// every function takes the current time from its caller.
namespace MacQuitCardRules {

// A typed time placed on `day` (whole minutes; a skipped time moves to the next valid one, a
// repeated one takes the first); none when the text does not read as a time.
std::optional<Date> momentOnDay(Date day, const QString& timeText, const Calendar& calendar);
// The moment as a time alone in the locale's short style.
QString timeText(Date moment);

// The quit habit editor's state and what it works out from it.
struct Editor {
    // Fixed when the editor opens.
    std::optional<QuitHabitDraft> opened;
    QuitLogic::Boundary boundary;
    std::optional<Date> floor;
    bool isStored = false;
    std::optional<Uuid> habitId;
    bool returnsToCard = false;
    // The fields.
    QString name;
    QString why;
    bool isEarlier = false;
    Date sinceDay;
    QString sinceTime;
    bool sinceTouched = false;

    // The editor's opening values for a habit (none: a new one) and the words kept across the
    // lock.
    static Editor opening(const std::optional<Habit>& habit, const std::optional<MacKeptHabitWords>& kept,
                          bool returnsToCard, Date now, const Calendar& calendar);

    // The start: now, the opened start while untouched, else the typed day and time bounded by
    // the floor and now.
    std::optional<Date> since(Date now, const Calendar& calendar) const;
    std::optional<QuitHabitDraft> draft(Date now, const Calendar& calendar) const;
    std::optional<QuitHabitEdit> edit(Date now, const Calendar& calendar) const;
    bool hasChanges(Date now, const Calendar& calendar) const;
    bool holdsUnsavedWords(Date now, const Calendar& calendar) const;
    MacKeptHabitWords keptWords(Date now, const Calendar& calendar) const;
    // The typed time read, placed and bounded; none (a beep) when it does not read.
    std::optional<Date> committedTime(Date now, const Calendar& calendar) const;
    // Bounded: never before the floor, never after now (the floor itself when it lies ahead).
    Date bounded(Date candidate, Date now) const;

    struct Foot {
        std::optional<QString> leading; // "Archive habit"
        QString cancel;
        std::optional<QString> confirm;
        bool confirmEnabled = false;
        bool operator==(const Foot&) const = default;
    };
    Foot foot(bool offersArchive, Date now, const Calendar& calendar) const;

    enum class Commit { beep, start, save, close };
    Commit commit(Date now, const Calendar& calendar) const;
};

// The name typed over several lines, trimmed and joined with single spaces.
QString cleanName(const QString& name);

// The start-over card's earlier moment: the typed day and time, bounded by the start of the
// current try and now.
std::optional<Date> startOverMoment(Date day, const QString& timeText, Date tryStart, Date now,
                                    const Calendar& calendar);

// The words a writing card opens with: the stored reason, or the lesson of the try the slip
// ended; "" when there are none.
QString openedWords(const Habit& habit, const MacQuitWriting& writing);
// Whether the words differ from the opened ones once both are trimmed.
bool writingChanged(const QString& opened, const QString& words);
// Trimmed, none when nothing is left.
std::optional<QString> trimmedWords(const QString& words);

} // namespace MacQuitCardRules
} // namespace tev
