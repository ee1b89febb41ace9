#pragma once

#include "Platform/Foundation/Date.h"
#include "TevMac/Day/MacDayNavigationActions.h"
#include "TevMac/Kit/MacPageHeader.h"
#include "TevMac/Kit/MacRowDragging.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

namespace tev {

class MacDayPlanModel;

// What a page that shows one day of the plan puts in its head.
struct MacDayPageHeadWords {
    QString title;
    QString line;
    MacPageDateLine dateLine;
    // The open day: the head reserves the width of every title its neighbouring days may take.
    Date openDay;
};

// The head's hooks back into its page, read when a control is pressed (the page may be gone).
struct MacDayPageHeadHooks {
    // The page's day steps; none once the page has gone.
    std::function<std::optional<MacDayNavigationActions>()> navigation = [] {
        return std::optional<MacDayNavigationActions>();
    };
    std::function<void()> requestNewTodo = [] {};
    std::function<void()> requestNewEvent = [] {};
};

// The head of the Day and Timeline pages: their words and date line, the Calendar tabs, search,
// the day paging controls (Today spelled out, shortcuts shown, no spring-loading) and the
// Calendar's creators.
MacPageHeader::Config macDayPageHeadConfig(MacDayPageHeadWords words, MacDayPageHeadHooks hooks);

// The head's paging controls built earlier follow the page's day steps (whether it may go
// forward); the head keeps them across a change of its words.
void macDayPageHeadFollow(MacPageHeader& head, const MacDayNavigationActions& navigation);

// Plan rows dropped on a day page's head go to the top of its list. The head offers the first
// listed row not dragged as its target, none while no drag would change the order; a drop
// leaves the row's key as the model's head-drop request, which the list takes up.
class MacPlanHeadDrop : public QObject {
    Q_OBJECT
public:
    // Takes drops on `head` (and lives as long as it does).
    MacPlanHeadDrop(MacDayPlanModel& model, QWidget* head);

    std::optional<MacRowDropTarget> target() const;
    // False (and nothing asked) when the key is not listed or no drag is under way.
    bool drop(const QString& key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<MacDayPlanModel> m_model;
};

} // namespace tev
