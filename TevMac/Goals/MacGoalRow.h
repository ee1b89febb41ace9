#pragma once

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Date.h"
#include "TevMac/Day/MacDatePopover.h"
#include "TevMac/Kit/MacRowSelection.h"
#include "TevMac/Models/Goal.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

namespace tev {

class MacDayCountTile;
class MacRowSurface;
class MacTextView;
class MacTileBurstSource;

// The two date popovers of rows, cards and the goal page: another day for the item (for a
// completed item another completion day), and the day a past-dated item was done.
namespace MacGoalDatePopover {
MacDatePopover::Inputs inputs(const Goal& item, Date today, std::function<void(Date)> onPick,
                              const Calendar& calendar = Calendar::current());
}
namespace MacGoalWhenPopover {
MacDatePopover::Inputs inputs(const Goal& item, Date today, std::function<void(Date)> onPick,
                              const Calendar& calendar = Calendar::current());
}

// Shows a date popover in a pop-up window under `anchor` (no arrow); a pick closes it first and
// then runs the inputs' onPick; a dismissal runs nothing. The window deletes itself on close.
QWidget* macShowGoalDatePopover(QWidget* anchor, MacDatePopover::Inputs inputs);

// The burst key of a goal's tile or figure: "goal-" and the upper-case UUID.
QString macGoalBurstId(const Uuid& id);

// One line of the History lists: the day-count tile (a click completes or reopens), the
// title, and a short date that carries the date popover. It changes nothing itself.
class MacGoalRow : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        Goal item;
        bool isSelected = false;
        bool isKeyFocused = false;
        Date today;
        int celebrations = 0;
        QString completeTitle;
    };
    struct Callbacks {
        std::function<void(MacRowClick)> onSelect;
        std::function<void()> onOpen;
        std::function<void()> onOpenEditor;
        std::function<void()> onToggle;
        std::function<void(Date)> onRedate;
        std::function<void(Date)> onCompleteOn;
    };

    MacGoalRow(Inputs inputs, Callbacks callbacks, QWidget* parent = nullptr);
    void setInputs(const Inputs& inputs);
    const Inputs& inputs() const { return m_in; }

    void takeDateRequest(std::optional<Uuid>& request);
    void takeWhenRequest(std::optional<Uuid>& request);
    QWidget* openPopover() const { return m_popover; }

    QWidget* tileButton() const { return m_tileButton; }
    MacDayCountTile* tile() const { return m_tile; }
    MacTextView* dateLabel() const { return m_date; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void refresh();
    void click(QMouseEvent* event);

    Inputs m_in;
    Callbacks m_cb;
    MacRowSurface* m_surface;
    QWidget* m_tileButton;
    MacDayCountTile* m_tile;
    MacTextView* m_title;
    MacTextView* m_date;
    MacTileBurstSource* m_burst;
    QPointer<QWidget> m_popover;
};

} // namespace tev
