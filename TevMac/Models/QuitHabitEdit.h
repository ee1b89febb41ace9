#pragma once

#include "Platform/Foundation/Date.h"
#include "TevMac/Models/QuitLogic.h"

#include <QString>
#include <optional>

namespace tev {

// The values of the quit-habit form.
struct QuitHabitDraft {
    QString name;
    Date since;
    std::optional<QString> why;
    bool operator==(const QuitHabitDraft&) const = default;
};

// What editing an existing quit habit changes; each field holds only a difference.
struct QuitHabitEdit {
    std::optional<QString> name;
    std::optional<QuitLogic::BoundaryMove> since;
    // none: unchanged; a present none: cleared; a present text: set.
    std::optional<std::optional<QString>> why;

    bool operator==(const QuitHabitEdit&) const = default;
    bool isEmpty() const { return !name && !since && !why; }

    // The difference between the values the editor opened with and the current ones; the
    // since move names the boundary the editor opened on.
    static QuitHabitEdit between(const QuitHabitDraft& opened, const QuitHabitDraft& current,
                                 const QuitLogic::Boundary& boundary);
};

// A start-over after a slip.
struct QuitStartOver {
    Date moment;
    std::optional<QString> lesson;
    bool happenedEarlier = false;
    bool operator==(const QuitStartOver&) const = default;
};

// The start-over tray: first when the slip happened, then what will help next time.
struct QuitStartOverFlow {
    bool happenedEarlier = false;
    Date earlier;
    QString words;
    std::optional<Date> carried;

    bool operator==(const QuitStartOverFlow&) const = default;
    bool hasCarriedMoment() const { return carried.has_value(); }
    std::optional<QuitStartOver> choice() const;
};

namespace QuitHabitText {
QString newerVersion();
QString whyTitle();
QString triesTitle();
QString whyQuestion();
QString lessonQuestion();
QString whyPlaceholder();
QString lessonPlaceholder();
QString editHabit();
QString startOver();
QString startOverMenuItem();
QString unarchive();
QString deleteTitle();
QString deleteMessage();
} // namespace QuitHabitText

} // namespace tev
