#pragma once

#include "Platform/Foundation/Date.h"
#include "TevMac/Goals/MacGoalCard.h"
#include "TevMac/Models/Goal.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace tev {

class MacActionButton;
class MacTextView;

// The page of one goal or countdown beside the list: its detail in a scroll area, and a foot
// of "Edit goal" and the completion act, which carries the completion-day popover. It writes
// nothing: its acts go to the Goals page.
class MacGoalPage : public QWidget {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void()> onEdit;
        std::function<void()> onToggle;
        std::function<void(Date)> onCompleteOn;
        std::function<void()> onNotesEdited;
    };
    MacGoalPage(const Goal& item, Date today, MacGoalViewsContext context, Callbacks callbacks,
                QWidget* parent = nullptr);

    void setItem(const Goal& item, Date today);
    const Goal& item() const { return m_item; }
    // The one-shot request to ask for the day of completion: taken (cleared) when it names
    // this page's goal, left for another.
    void takeWhenRequest(std::optional<Uuid>& request);
    QWidget* whenPopover() const { return m_popover; }

    MacGoalDetail* detail() const { return m_detail; }
    MacActionButton* editButton() const { return m_edit; }
    MacActionButton* completeButton() const { return m_complete; }

private:
    Goal m_item;
    Date m_today;
    Callbacks m_cb;
    MacGoalDetail* m_detail;
    MacActionButton* m_edit;
    MacActionButton* m_complete;
    QPointer<QWidget> m_popover;
};

// The page of several chosen goals or countdowns: its title, their names (six at most, then
// "and N more"), "Delete…" and the set's completion act.
class MacGoalSetPage : public QWidget {
    Q_OBJECT
public:
    MacGoalSetPage(const std::vector<Goal>& items, GoalKind kind, const QString& completeTitle,
                   std::function<void()> onToggle, std::function<void()> onDelete, QWidget* parent = nullptr);

    // "3 goals selected", "2 countdowns selected".
    static QString title(int count, GoalKind kind);
    MacTextView* titleView() const { return m_title; }
    QStringList listedNames() const;
    MacTextView* moreLine() const { return m_more; }

private:
    MacTextView* m_title;
    QList<MacTextView*> m_names;
    MacTextView* m_more = nullptr;
};

} // namespace tev
