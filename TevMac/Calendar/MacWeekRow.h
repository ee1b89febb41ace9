#pragma once

#include "Platform/Foundation/Date.h"
#include "TevMac/Day/MacPlanAccessible.h"
#include "TevMac/Day/MacPlanOccurrence.h"
#include "TevMac/Kit/MacAnimatedValue.h"
#include "TevMac/Kit/MacRowDragging.h"
#include "TevMac/Kit/MacRowSelection.h"
#include "TevMac/Models/DayItem.h"

#include <QPixmap>
#include <QPointF>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QGraphicsOpacityEffect;
class QMenu;

namespace tev {

class MacDoneSweep;
class MacHabitRunMark;
class MacNumberTile;
class MacPlanActions;
class MacRowDragLift;
class MacTileBurstSource;
class AppTheme;

// The tooltip of a plan row: a to-do's title; an event's title over its time and calendar.
QString weekRowHelpText(const DayItem& item);

// One plan row of a week card (and of the month's day list): the small tile with the row's
// number (a click completes or reopens), the serif title, an event's time or a to-do's run.
// Event rows stand on an ink pill. A plain click selects and opens on the release of a press
// that did not become a drag; Control- and Shift-clicks only select. The day picker opens under
// the row while the plan actions' pending move names it.
class MacWeekRow final : public QWidget, public MacPlanAccessibleHost {
    Q_OBJECT
public:
    MacWeekRow(MacPlanActions& actions, DayItem item, Date day, QWidget* parent = nullptr);
    ~MacWeekRow() override;

    void setNumber(std::optional<int> number);
    void setIcon(std::optional<QString> icon);
    void setCompleted(bool completed);
    void setSelected(bool selected);
    void setKeyFocused(bool focused);
    void setRun(std::optional<int> run);
    // While the page carries this row (its drag is under way) it is drawn at 0.35.
    void setCarried(bool carried);

    std::function<void(MacRowClick)> onSelect;
    std::function<void()> onOpen;
    std::function<void()> onToggle;
    // Fills the row's context menu; its commands are also the row's accessibility actions.
    std::function<void(QMenu*)> fillMenu;
    // A right click selects the row before its menu opens.
    std::function<void()> onContextSelect;
    // Makes the picker's content; default: the date popover. It calls `pick` with the day.
    std::function<QWidget*(Date selected, std::function<void(Date)> pick)> pickerFactory;

    // The lift's handle for this row (none: the row is no drag source). The row's picture is a
    // drag chip of its title.
    void setDragHandle(MacRowDragLift* lift, std::optional<MacRowDragHandle> handle);

    const DayItem& item() const { return m_item; }
    Date day() const { return m_day; }
    MacPlanOccurrence occurrence() const;
    bool isEvent() const { return m_item.isEvent(); }
    bool isCompleted() const { return m_completed; }
    bool isSelected() const { return m_selected; }
    bool isCarried() const { return m_carried; }
    MacNumberTile* tile() const { return m_tile; }
    MacDoneSweep* titleView() const { return m_title; }
    QWidget* timeView() const { return m_time; }
    MacHabitRunMark* runMark() const { return m_runMark; }
    QWidget* picker() const { return m_picker; }
    QString timeText() const;
    // Whether the title and the time share one line at the current width.
    bool timeOnTitleLine() const { return m_timeInline; }

    // The wash behind the row and the ink veil of a key selection, as they settle.
    double washTarget() const;
    double focusInkTarget() const;
    double wash() const { return m_wash.value(); }
    double focusInk() const { return m_focusInk.value(); }
    // The drag picture: the title on a chip at 14 points.
    QPixmap dragPicture() const;

    QString planAccessibleValue() const override;
    bool planAccessibleSelected() const override { return m_selected; }
    QStringList planActionNames() const override;
    void planDoAction(const QString& name) override;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    int place(int width, bool apply) const;
    void refresh();
    void refreshSurface(bool animated);
    void moveRequestChanged();
    void closePicker();

    MacPlanActions& m_actions;
    DayItem m_item;
    Date m_day;
    std::optional<int> m_number;
    std::optional<int> m_run;
    bool m_completed = false;
    bool m_selected = false;
    bool m_keyFocused = false;
    bool m_hovering = false;
    bool m_carried = false;
    mutable bool m_timeInline = true;
    MacNumberTile* m_tile = nullptr;
    MacDoneSweep* m_title = nullptr;
    QWidget* m_time = nullptr;
    MacHabitRunMark* m_runMark = nullptr;
    MacTileBurstSource* m_burst = nullptr;
    QGraphicsOpacityEffect* m_carriedLook = nullptr;
    MacAnimatedValue m_wash;
    MacAnimatedValue m_focusInk;
    QPointer<QWidget> m_picker;
    QPointer<MacRowDragLift> m_lift;
    std::optional<QPointF> m_pressAt;
};

} // namespace tev
