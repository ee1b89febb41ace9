#pragma once

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Uuid.h"
#include "TevMac/Day/MacEventStateLookups.h"
#include "TevMac/Day/MacPlanActions.h"
#include "TevMac/Day/MacPlanSettle.h"
#include "TevMac/Kit/MacRowDragging.h"
#include "TevMac/Kit/MacRowSelection.h"
#include "TevMac/Models/DayItem.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <optional>
#include <set>
#include <vector>

namespace tev {

class MacDayCompleteShower;

struct MacQStringHash {
    size_t operator()(const QString& s) const noexcept { return qHash(s); }
};
using MacDayPlanSelection = MacRowSelection<QString, MacQStringHash>;

// The rows a list shows, in the order it shows them: pinned (events kept apart), plan, record.
struct MacDayListedItems {
    std::vector<DayItem> pinned;
    std::vector<DayItem> plan;
    std::vector<DayItem> record;
};

// Whether the two lists hold the same entries in the same places with the same content.
bool dayItemsSameContent(const std::vector<DayItem>& a, const std::vector<DayItem>& b);

// One Day list's observable state: the day's items in stored order, the app-side completion
// dates of its events, the selection and selections waiting for an item, and the drag state
// shared with the panes around the list. It reads no store; the list loads it. Setters notify
// only on a change; every load raises `revision`. Main thread.
class MacDayPlanModel final : public QObject {
    Q_OBJECT
public:
    struct PendingSelection {
        QString id; // a to-do's UUID text, or an item key
        Date day;
        bool operator==(const PendingSelection&) const = default;
    };

    MacDayPlanModel(bool celebratesFinishedDay, MacPlanActions::Dependencies actions, QObject* parent = nullptr);
    ~MacDayPlanModel() override;

    MacPlanActions& actions() { return *m_actions; }
    bool celebratesFinishedDay() const { return m_celebrates; }
    // The calendar days are judged in; default: the current one.
    void setCalendar(const Calendar& calendar) { m_calendar = calendar; }
    const Calendar& calendar() const { return m_calendar; }
    // The shower a finished day plays; default: the shared one.
    void setShower(MacDayCompleteShower* shower) { m_shower = shower; }

    const QSet<QString>& completedSinceRead() const { return m_completedSinceRead; }
    void setCompletedSinceRead(const QSet<QString>& keys);
    const MacDayPlanSelection& selection() const { return m_selection; }
    void setSelection(const MacDayPlanSelection& selection);
    const QHash<EventStateKey, Date>& eventCompletionDates() const { return m_eventCompletionDates; }
    const std::vector<DayItem>& rows() const { return m_rows; }
    int revision() const { return m_revision; }
    bool separated() const { return m_separated; }
    const std::optional<QString>& draggingRowId() const { return m_draggingRowId; }
    void setDraggingRowId(const std::optional<QString>& key);
    const std::optional<MacRowDropTarget>& rowDropTarget() const { return m_rowDropTarget; }
    void setRowDropTarget(const std::optional<MacRowDropTarget>& target);
    const std::optional<QString>& headDropRequest() const { return m_headDropRequest; }
    void setHeadDropRequest(const std::optional<QString>& key);
    bool hasDerived() const { return m_hasDerived; }
    const std::optional<PendingSelection>& pendingTodoSelection() const { return m_pendingTodo; }
    const std::optional<PendingSelection>& pendingItemSelection() const { return m_pendingItem; }
    Date day() const { return m_day; }

    void load(std::vector<DayItem> items, QHash<EventStateKey, Date> completionDates, Date day, bool separated);
    void selectTodoWhenListed(const Uuid& todo, Date day);
    void selectItemWhenListed(const QString& key, Date day);
    void applyPendingSelection();

    bool isDone(const DayItem& item) const;
    std::vector<MacPlanSlot> planSlots() const;
    MacDayListedItems listedItems() const;
    // The listed keys in showing order (pinned, then plan).
    std::vector<QString> listedKeys() const;
    std::set<QString> actionKeys(const QString& key) const;
    std::vector<MacPlanSetRow> selectedSetRows() const;
    std::optional<DayItem> leadItem() const;
    std::optional<DayItem> soleSelectedItem() const;
    bool planContains(const DayItem& item) const;
    bool showsDay(Date date) const;
    std::optional<QString> edgeDropKey(bool atTop) const;

signals:
    void completedSinceReadChanged();
    void selectionChanged();
    void eventCompletionDatesChanged();
    void rowsChanged();
    void revisionChanged();
    void separatedChanged();
    void draggingRowIdChanged();
    void rowDropTargetChanged();
    void headDropRequestChanged();
    void hasDerivedChanged();
    void pendingSelectionChanged();
    void dayChanged();

private:
    void personWillComplete(const DayItem& item, Date day);
    const DayItem* firstRow(const QString& key) const;

    MacPlanActions* m_actions = nullptr;
    const bool m_celebrates;
    Calendar m_calendar = Calendar::current();
    MacDayCompleteShower* m_shower = nullptr;

    QSet<QString> m_completedSinceRead;
    MacDayPlanSelection m_selection;
    QHash<EventStateKey, Date> m_eventCompletionDates;
    std::vector<DayItem> m_rows;
    int m_revision = 0;
    bool m_separated = false;
    std::optional<QString> m_draggingRowId;
    std::optional<MacRowDropTarget> m_rowDropTarget;
    std::optional<QString> m_headDropRequest;
    bool m_hasDerived = false;
    std::optional<PendingSelection> m_pendingTodo;
    std::optional<PendingSelection> m_pendingItem;
    Date m_day;
};

} // namespace tev
