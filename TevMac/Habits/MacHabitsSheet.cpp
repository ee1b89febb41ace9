#include "TevMac/Habits/MacHabitsSheet.h"

namespace tev {

QString macHabitsSheetId(const MacHabitsSheet& sheet)
{
    struct Id {
        QString operator()(const MacQuitHabitSheetRequest& r) const { return QStringLiteral("habit.") + r.id.uuidString(); }
        QString operator()(const Habit& h) const { return QStringLiteral("old.") + h.id.uuidString(); }
        QString operator()(const MacQuitHabitEditorRequest& r) const { return QStringLiteral("editor.") + r.id.uuidString(); }
        QString operator()(const MacQuitStartOverRequest& r) const { return QStringLiteral("startOver.") + r.id.uuidString(); }
        QString operator()(const MacQuitWritingRequest& r) const { return QStringLiteral("writing.") + r.id.uuidString(); }
    };
    return std::visit(Id {}, sheet);
}

std::optional<Uuid> macHabitsSheetHabit(const MacHabitsSheet& sheet)
{
    struct Of {
        std::optional<Uuid> operator()(const MacQuitHabitSheetRequest& r) const { return r.habit.id; }
        std::optional<Uuid> operator()(const Habit& h) const { return h.id; }
        std::optional<Uuid> operator()(const MacQuitHabitEditorRequest& r) const
        {
            return r.habit ? std::optional(r.habit->id) : std::nullopt;
        }
        std::optional<Uuid> operator()(const MacQuitStartOverRequest& r) const { return r.habit.id; }
        std::optional<Uuid> operator()(const MacQuitWritingRequest& r) const { return r.habit.id; }
    };
    return std::visit(Of {}, sheet);
}

} // namespace tev
