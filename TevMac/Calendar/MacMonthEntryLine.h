#pragma once

#include "TevMac/Calendar/MacMonthAccessible.h"
#include "TevMac/Calendar/MacMonthCellHost.h"
#include "TevMac/Calendar/MacMonthEntry.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QMenu;

namespace tev {

class MacMiniPlanTile;
class MacTileBurstSource;

// One line of a month cell, 19 points high: a to-do with its tile, a timed event with its time,
// an all-day event by its title. A plain click selects the day and opens the item (on the
// release of a press that did not become a drag); Ctrl and Shift only select; the line drags
// to another day, hosts the Move date picker, and offers the row menu, also as accessibility
// actions.
class MacMonthEntryLine : public QWidget, public MacMonthAccessibleHost {
    Q_OBJECT
public:
    static constexpr double height = 19;
    static constexpr double inset = 4;
    static constexpr double spacing = 5;

    MacMonthEntryLine(MacMonthEntry entry, Date day, MacMonthCellHost host, QWidget* parent = nullptr);
    ~MacMonthEntryLine() override;

    // A redraw with the same line key: the entry, the host and what the layout shows.
    void setEntry(MacMonthEntry entry, MacMonthCellHost host);
    void setShows(bool showsTime, bool showsTile);
    void setAnchorsPopovers(bool anchors);
    std::function<void()> onSelect;
    // The cell's open-day action, offered by the row menu.
    std::function<void(Date)> onOpenDay;

    const MacMonthEntry& entry() const { return m_entry; }
    Date day() const { return m_day; }
    MacPlanOccurrence occurrence() const;
    std::optional<DayItem> item() const;
    // The text a drag carries: none for all-day, completed and read-only timed lines.
    std::optional<QString> dragPayload() const;
    bool isCarried() const;
    bool hovering() const { return m_hovering; }
    MacMiniPlanTile* tile() const { return m_tile; }
    QWidget* picker() const { return m_picker; }
    // The time label drawn, empty when none.
    QString shownTime() const;

    void openLine();
    void toggleCompletion();
    // The row menu (or the all-day event menu); false when the line offers none.
    bool fillMenu(QMenu* menu);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, int(height)}; }

    QAccessible::Role monthAccessibleRole() const override { return QAccessible::Button; }
    QString monthAccessibleValue() const override;
    QStringList monthActionNames() const override;
    void monthDoAction(const QString& name) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void rebuild();
    void layoutTile();
    void registerDrag();
    void moveRequestChanged();
    void closePicker();
    double contentLeft() const;

    MacMonthEntry m_entry;
    Date m_day;
    MacMonthCellHost m_host;
    bool m_showsTime = true;
    bool m_showsTile = true;
    bool m_anchorsPopovers = true;
    bool m_hovering = false;
    MacMiniPlanTile* m_tile = nullptr;
    MacTileBurstSource* m_burst = nullptr;
    QPointer<QWidget> m_picker;
    std::optional<QPointF> m_pressAt;
    QMetaObject::Connection m_moveWatch;
    QMetaObject::Connection m_carryWatch;
};

} // namespace tev
