#pragma once

#include <QString>
#include <optional>
#include <vector>

namespace tev {

// The default calendar for new events as kept with the account: the calendar's title and
// the title of the account that holds it (identifiers differ from Mac to Mac).
struct AccountCalendarChoice {
    QString title;
    QString account;

    // A calendar of this Mac that can take new events.
    struct Candidate {
        QString id;      // the calendar's identifier on this Mac
        QString title;
        QString account; // the title of the account (source) that holds it
        bool operator==(const Candidate&) const = default;
    };

    // The calendar the kept choice means among the candidates (in the calendar manager's
    // order): the first with the same title and account; else the only one with the same
    // title; else none. Comparisons are exact.
    static std::optional<QString> calendarId(const AccountCalendarChoice& choice, const std::vector<Candidate>& candidates);

    bool operator==(const AccountCalendarChoice&) const = default;
};

} // namespace tev
