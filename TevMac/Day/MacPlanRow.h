#pragma once

#include "TevMac/Day/MacPlanAccessible.h"
#include "TevMac/Day/MacPlanActions.h"
#include "TevMac/Day/MacPlanRowFace.h"
#include "TevMac/Kit/MacAnimatedValue.h"
#include "TevMac/Kit/MacRowDragging.h"
#include "TevMac/Kit/MacRowSelection.h"
#include "TevMac/Kit/MacRowSurface.h"

#include <QAbstractButton>
#include <QPointF>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QPainter;

class QMenu;

namespace tev {

class MacDoneSweep;
class MacRowDragLift;
class MacTileBurstSource;
struct MacTileBurstKey;

// One row of a day's numbered plan: the tile (a click completes or reopens), the title, and
// an event's time or a repeating to-do's run. The row routes clicks to its list, hosts the
// day picker while the plan actions' pending move names it, and is one accessible element.
class MacHabitRunMark;

class MacPlanRow : public QWidget, public MacPlanAccessibleHost {
    Q_OBJECT
public:
    MacPlanRow(MacPlanActions& actions, DayItem item, Date day, QWidget* parent = nullptr);
    ~MacPlanRow() override;

    // Shows another item (a list reusing its rows): number, run and icon cleared, the
    // completion shown at once, a picker for the old item closed.
    void setItem(DayItem item, Date day, bool completed);

    void setNumber(std::optional<int> number);
    void setIcon(std::optional<QString> icon);
    void setCompleted(bool completed);
    void setSelected(bool selected);
    void setKeyFocused(bool focused);
    // A repeating to-do's current run of done days.
    void setRun(std::optional<int> run);

    std::function<void(MacRowClick)> onSelect;
    std::function<void()> onToggle;
    std::function<void()> onOpen;
    // Fills the row's context menu; its commands are also the row's accessibility actions.
    std::function<void(QMenu*)> fillMenu;
    // The list's drag handle for this row (none: the row is no drag source), registered with
    // the list's lift while the row lives.
    void setDragHandle(MacRowDragLift* lift, std::optional<MacRowDragHandle> handle);
    // Makes the picker's content; default: the date popover. It calls `pick` with the day.
    std::function<QWidget*(Date selected, std::function<void(Date)> pick)> pickerFactory;

    const DayItem& item() const { return m_item; }
    MacNumberTile* tile() const { return m_tile; }
    MacTileBurstSource* burstSource() const { return m_burst; }
    // The burst key of this row's tile: the item's key on the start of the row's day.
    MacTileBurstKey burstKey() const;
    MacRowSurface* surface() const { return m_surface; }
    MacPlanRowFace* face() const { return m_face; }
    QWidget* picker() const { return m_picker; }
    // The event's time; empty for a to-do.
    QString trailingText() const;
    // A repeating to-do's run mark, shown while the row has a run.
    MacHabitRunMark* runMark() const { return m_runMark; }

    QString planAccessibleValue() const override;
    bool planAccessibleSelected() const override { return m_state.isSelected; }
    QStringList planActionNames() const override;
    // The default action: select plainly, then open.
    void planDoAction(const QString& name) override;

    static QString accessibilityLabel(std::optional<int> number, const QString& title);
    static QString accessibilityValue(bool isEvent, const std::optional<QString>& time, bool completed,
                                      std::optional<int> run);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void refresh();
    void moveRequestChanged();
    void closePicker();

    MacPlanActions& m_actions;
    DayItem m_item;
    Date m_day;
    std::optional<int> m_number;
    bool m_completed = false;
    std::optional<int> m_run;
    MacRowState m_state;
    MacRowSurface* m_surface = nullptr;
    MacNumberTile* m_tile = nullptr;
    MacDoneSweep* m_title = nullptr;
    MacPlanRowFace* m_face = nullptr;
    MacHabitRunMark* m_runMark = nullptr;
    QPointer<QWidget> m_picker;
    MacTileBurstSource* m_burst = nullptr;
    QPointer<MacRowDragLift> m_lift;
    // Where a left press that may still become a click went down, in the row.
    std::optional<QPointF> m_pressAt;
};

} // namespace tev
