#pragma once

#include "TevMac/Models/Habit.h"
#include "TevMac/Models/QuitRecord.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace tev::testsupport {

// A quit habit, "Sugar", begun at `start`, with slips (at, lesson words) in order and the words
// of its why.
inline Habit quitHabitFrom(Date start, std::vector<std::pair<Date, std::optional<QString>>> slips = {},
                       std::optional<QString> why = std::nullopt)
{
    Habit h;
    h.id = Uuid::create();
    h.title = QStringLiteral("Sugar");
    h.createdAt = start;
    QuitRecord& record = h.quit.emplace();
    record.since = QuitSince {start, start, {}};
    for (const auto& [when, words] : slips) {
        QuitSlip slip;
        slip.id = Uuid::create();
        slip.at = when;
        slip.atSet = when;
        if (words)
            slip.lessonWords = QuitWords::text(*words);
        record.slips.push_back(QuitSlipEntry {slip});
    }
    if (why)
        record.whyWords = QuitWords::text(*why);
    return h;
}

} // namespace tev::testsupport
