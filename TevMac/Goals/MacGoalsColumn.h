#pragma once

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Locale.h"
#include "Platform/Foundation/Uuid.h"
#include "TevMac/Goals/MacGoalSubjectRule.h"
#include "TevMac/Goals/MacGoalsSheetOrder.h"
#include "TevMac/Models/Goal.h"
#include "TevMac/Models/MacGoalNotice.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <optional>
#include <vector>

namespace tev {

class CoreDataManager;
class GoalRepository;
class UndoManager;

// Which empty state a column shows when its list has no rows.
enum class MacGoalsEmptyCase { noGoals = 0, allGoalsCompleted = 1, noCountdowns = 2, noCompletedGoals = 3, noPastCountdowns = 4 };

// The words and glyph of a column with no rows, and of its tip card; free of widgets.
namespace MacGoalsColumnWords {
// From every goal and countdown held, not only the column's rows.
MacGoalsEmptyCase emptyCase(const std::vector<Goal>& goals, GoalKind kind, bool inHistory);
QString emptyGlyph(MacGoalsEmptyCase emptyCase);
QString emptyTitle(MacGoalsEmptyCase emptyCase);
// The examples line shows only while the tip card does not say the same words.
std::optional<QString> emptyLine(MacGoalsEmptyCase emptyCase, bool showsExamples);
QString tipLine(GoalKind kind);
// The stored flag of a kind's tip card.
QString tipKey(GoalKind kind);
} // namespace MacGoalsColumnWords

// The list column of one kind of goal on the Goals page, as a model with no widget: it carries
// out the page's orders and makes every change to the column's goals (create, rename, re-date,
// complete, reopen, delete), each one step on the undo manager. A write that changed no row
// registers no undo, records nothing and celebrates nothing; the reload and the widget refresh
// still run.
class MacGoalsColumn : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        GoalRepository* store = nullptr;
        CoreDataManager* manager = nullptr;
        UndoManager* undo = nullptr;                   // none: changes register nothing
        std::function<std::vector<Goal>()> goals;      // the coordinator's goals
        std::function<Date()> openDay;                 // the open day (late checkout counted)
        std::function<std::vector<Uuid>()> rowIds;     // the column's rows in row order
        std::function<MacGoalSelection()> selection;
        std::function<void(const MacGoalSelection&)> setSelection;
        // Asks "Delete this goal?" and answers whether "Delete" was pressed.
        std::function<bool(const QString& title)> confirmDelete;
        std::function<void(const QString& event, const QVariantMap& properties)> track;
        // The properties of a "…_created" event (first of kind, first ever); unset: none.
        std::function<QVariantMap(GoalKind)> createdProperties;
        std::function<void()> beep;
        std::function<void(const QString&)> announce;
        std::function<void()> reload;
        std::function<void()> refreshWidgets;
        std::function<void(const Uuid&)> burst;
        // Runs `then` after `seconds` on the sleep clock; unset: a single-shot timer.
        std::function<void(double seconds, std::function<void()> then)> after;
        std::function<void(const Uuid&)> followRow;
        // The goal whose row (or page) asks on which day it was done.
        std::function<void(const Uuid&, bool onPage)> askCompletionDay;
    };

    MacGoalsColumn(Dependencies deps, GoalKind kind, QObject* parent = nullptr);

    GoalKind kind() const { return m_kind; }
    const std::optional<MacGoalNotice>& notice() const { return m_notice; }
    // Completed goals whose rows still linger in the list.
    QSet<Uuid> lingering() const;
    static constexpr double lingerSeconds = 1.1;

    // ---- Completion notice clock: 5 s, held while the pointer is over it, then 1.5 s.
    std::optional<MacGoalNoticeClock> noticeClock() const;
    bool noticeHovered() const { return m_noticeHovered; }
    void setNoticeHovered(bool hovered);

    // ---- Orders
    void carryOut(const std::vector<MacGoalsSheetOrder>& orders, bool besidePage = false);
    void carryOut(const MacGoalsSheetOrder::Act& act, bool besidePage = false);

    // ---- Acts
    std::optional<Goal> create(const QString& title, Date day);
    void save(const Uuid& id, const std::optional<QString>& title, std::optional<Date> day);
    bool rename(const Goal& goal, const QString& title, bool registersUndo, const QString& actionName = {});
    bool move(const Goal& goal, Date day, bool registersUndo, const QString& actionName = {});
    void toggle(const Goal& goal, bool asksOnPage);
    void toggleSet(const std::vector<Goal>& goals, const Goal& lead);
    void complete(const Uuid& id, Date day);
    bool completeOne(const Goal& goal, std::optional<Date> day, bool registersUndo);
    bool reopen(const Goal& goal, bool registersUndo);
    void undoNotice();
    void quietNotice();
    // Asks before deleting; Cancel changes nothing.
    void confirmDeletion(const std::vector<Goal>& goals);
    void remove(const std::vector<Goal>& goals);
    bool deleteOne(const Goal& goal, bool registersUndo);

    // ---- Reading
    std::optional<Goal> liveGoal(const Uuid& id) const;
    std::vector<Goal> selectedGoals() const;
    bool isPastDated(const Goal& goal) const;
    QString deleteConfirmTitle(int count) const;
    // The goal's command: "Complete", "Complete…" (asks the day) or "Uncomplete".
    QString completeTitle(const Goal& goal) const;
    // The row after the last removed row that stays, else the nearest before the first; none.
    static std::optional<Uuid> survivor(const std::vector<Uuid>& rows, const QSet<Uuid>& removing);
    // The selection with `id` stepped off it: the row that took its place alone.
    static MacGoalSelection stepSelectionOff(const MacGoalSelection& selection, const Uuid& id,
                                             const std::vector<Uuid>& rows);

signals:
    void noticeChanged();
    // Whether a completion notice shows changed.
    void celebrationChanged(bool showing);
    void lingeringChanged();

private:
    struct PendingSet {
        Uuid lead;
        std::vector<Goal> ask;
        std::vector<Goal> now;
    };
    void refresh();
    void celebrate(const Goal& goal);
    void endLinger(const Uuid& id, int beat);
    void announceGoals(const std::vector<Goal>& goals, bool completed);
    void grouped(const QString& actionName, const std::function<void()>& body);
    void registerStep(const QString& name, std::function<void()> undo, std::function<void()> redo);
    void setNotice(std::optional<MacGoalNotice> notice);
    void widenNotice(const std::vector<Goal>& goals);
    void runNoticeClock();
    void noticeClockEnded(int run);
    Date openDay() const;

    Dependencies m_deps;
    GoalKind m_kind;
    std::optional<MacGoalNotice> m_notice;
    int m_noticeCount = 0;
    bool m_noticeHovered = false;
    std::optional<int> m_noticeOverdue;
    std::optional<MacGoalNoticeClock> m_runningClock;
    int m_clockRun = 0;
    QHash<Uuid, int> m_beats;
    int m_beatCount = 0;
    std::optional<PendingSet> m_pendingSet;
};

// "Completed A, B, and C" / "Back on your list: A"; empty for no titles.
QString goalsCompletionAnnouncement(const QStringList& titles, bool completed, const Locale& locale);

} // namespace tev
