#pragma once

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Uuid.h"
#include "TevMac/Models/Goal.h"

#include <QSet>
#include <QString>
#include <optional>
#include <variant>
#include <vector>

namespace tev {

// An act the Goals page's sheets and side pages report, queued on the page for the list
// column of its kind, which carries it out. Every queued order has a fresh id, so the same act
// posted twice is carried out twice.
struct MacGoalsSheetOrder {
    struct Create {
        QString title;
        Date day;
        bool operator==(const Create&) const = default;
    };
    struct Save {
        Uuid id;
        std::optional<QString> title; // none: unchanged
        std::optional<Date> day;       // none: unchanged
        bool operator==(const Save&) const = default;
    };
    struct Toggle {
        Uuid id;
        bool asksOnPage = false;
        bool operator==(const Toggle&) const = default;
    };
    struct CompleteOn {
        Uuid id;
        Date day;
        bool operator==(const CompleteOn&) const = default;
    };
    struct ConfirmDelete {
        Uuid id;
        bool operator==(const ConfirmDelete&) const = default;
    };
    struct ToggleSelection {
        bool operator==(const ToggleSelection&) const = default;
    };
    struct ConfirmDeleteSelection {
        bool operator==(const ConfirmDeleteSelection&) const = default;
    };
    struct QuietNotice {
        bool operator==(const QuietNotice&) const = default;
    };
    using Act = std::variant<Create, Save, Toggle, CompleteOn, ConfirmDelete, ToggleSelection, ConfirmDeleteSelection,
                             QuietNotice>;

    Uuid id;
    GoalKind kind = GoalKind::goal;
    Act act;

    bool operator==(const MacGoalsSheetOrder&) const = default;
    // The goal an act names (save, toggle, completeOn, confirmDelete); none for the others.
    static std::optional<Uuid> goalId(const Act& act);
};

// The rows of a goals column: the active list (open goals of the kind, and completed ones
// still lingering, earliest day first) and History (completed goals of the kind that no
// longer linger, latest completion first, the day standing in for a missing completion).
// Both sorts are stable.
struct MacGoalsRowRule {
    static std::vector<Goal> activeRows(const std::vector<Goal>& goals, GoalKind kind, const QSet<Uuid>& lingering);
    static std::vector<Goal> historyRows(const std::vector<Goal>& goals, GoalKind kind, const QSet<Uuid>& lingering);
};

} // namespace tev
