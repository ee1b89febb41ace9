#pragma once

#include "Platform/Foundation/Calendar.h"
#include "TevMac/Calendar/MacMonthAccessible.h"
#include "TevMac/Calendar/MacMonthCellHost.h"
#include "TevMac/Calendar/MacMonthCellLines.h"

#include <QAbstractButton>
#include <QHash>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QMenu;
class QMimeData;

namespace tev {

class MacMonthEntryLine;
class MacMiniRepeatTile;

// The overflow line ("+4 more") and a folded line ("3 to-dos"): an ink button at 0.66 that
// rises to full ink under the pointer and never takes the keyboard focus.
class MacMonthFoldLine : public QAbstractButton {
    Q_OBJECT
public:
    MacMonthFoldLine(QWidget* parent = nullptr);
    void setLine(const QString& text, bool done, bool repeatTile, bool overflow);
    bool hovering() const { return m_hovering; }
    bool isDone() const { return m_done; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool m_done = false;
    bool m_overflow = false;
    bool m_hovering = false;
    MacMiniRepeatTile* m_tile = nullptr;
};

// One day of the month grid: a rounded tile with the day's number and as many of its lines as
// fit, an overflow line and at most one folded line of to-dos. A click selects the day; a double
// click on the number opens it, elsewhere on the tile asks for a new to-do. It takes dropped
// plan rows and text, shows the day's list beside itself and offers the paper menu.
class MacMonthCell : public QWidget, public MacMonthAccessibleHost {
    Q_OBJECT
public:
    static constexpr double padding = 7;
    static constexpr double headHeight = 30;
    static constexpr double numberHeight = 25;

    struct Config {
        Date day;
        bool inMonth = true;
        bool isSelected = false;
        bool isToday = false;
        Date today;
        std::vector<MacMonthEntry> entries;
        MacMonthCellLayout layout;
        MacMonthCellHost host;
        std::function<void(Date)> onSelect = [](Date) {};
        std::function<void(Date)> onOpen = [](Date) {};
    };

    explicit MacMonthCell(QWidget* parent = nullptr);
    ~MacMonthCell() override;

    void setConfig(Config config);
    const Config& config() const { return m_config; }

    // The lines as fitted: shown entries, hidden count, shown summaries.
    const MacMonthCellLines::Fit& fit() const { return m_fit; }
    std::vector<MacMonthEntryLine*> entryLines() const;
    MacMonthFoldLine* overflowLine() const { return m_overflow; }
    std::vector<MacMonthFoldLine*> foldLines() const;
    QRectF numberRect() const;
    QString numberText() const;
    bool hovering() const { return m_hovering; }
    bool isDropTarget() const;
    bool isListDay() const;
    // The opacity of the wash: 0.28 under a drag, 0.16 while hovered, else none.
    double washOpacity() const;
    QWidget* listPopover() const { return m_popover; }
    // The paper menu and the to-do switch.
    void fillMenu(QMenu* menu);
    // Drags: plan rows only from drags started in this program (`source` set), else text.
    bool takesDrag(const QMimeData* mime, const QObject* source) const;
    // The drag over the cell came or went; a row is never shown as droppable on its own day.
    void setTargeted(bool targeted);
    // Hands the first dropped row (or the text) to the host; whether it was taken.
    bool drop(const QMimeData* mime, const QObject* source);

    QAccessible::Role monthAccessibleRole() const override { return QAccessible::Grouping; }
    QString monthAccessibleValue() const override;
    bool monthAccessibleSelectable() const override { return true; }
    bool monthAccessibleSelected() const override { return m_config.isSelected; }
    QStringList monthActionNames() const override;
    void monthDoAction(const QString& name) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void rebuildLines();
    void layoutLines();
    void watchState();
    void listDayChanged();

    Config m_config;
    MacMonthCellLines::Fit m_fit;
    QHash<MacMonthEntry::LineKey, MacMonthEntryLine*> m_lines;
    std::vector<MacMonthEntryLine*> m_lineOrder;
    MacMonthFoldLine* m_overflow = nullptr;
    std::vector<MacMonthFoldLine*> m_folds;
    bool m_hovering = false;
    bool m_wasDropTarget = false;
    QPointer<QWidget> m_popover;
    QPointer<MacMonthCellState> m_watched;
    std::vector<QMetaObject::Connection> m_watches;
};

} // namespace tev
