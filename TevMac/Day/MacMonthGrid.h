#pragma once

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Date.h"

#include <QWidget>
#include <functional>
#include <optional>
#include <set>
#include <vector>

class QMimeData;

namespace tev {

// "Today", "Has plans", "Written" as they apply, joined by ", ".
QString monthDayAccessibilityValue(bool isToday, bool hasPlan, bool written);
// Wide weekday, wide month and day number, with the year when it differs from today's.
QString macDayAccessibilityLabel(Date day, Date today, const Calendar& calendar);

// The slots of one month laid out in weeks: leading and trailing empty slots (none) around
// the day starts; six weeks (42 slots) when asked.
std::vector<std::optional<Date>> monthGridSlots(Date visibleMonth, int firstWeekday, bool holdsSixWeeks,
                                                const Calendar& calendar);

// The plan rows a drag carries, read from the lift's one private format: the pressed row's
// key. Day cells take it only from drags started in this application.
namespace MacRowDragPayload {
QString mimeType();
std::optional<QString> value(const QMimeData* data);
} // namespace MacRowDragPayload

// The small calendar of one month: weekday letters, a cell per day painted by its state
// (selected, marked, today, dotted, out of range, halo), a pick by click, plan rows dropped
// on a day and, with a keyboard, a cursor walked by arrows, Home and End.
class MacMonthGrid : public QWidget {
    Q_OBJECT
public:
    struct Config {
        Date visibleMonth;
        Date selectedDay;
        std::set<Date> markedDays;
        std::set<Date> dottedDays;
        std::optional<Date> firstSelectableDay;
        std::optional<Date> lastSelectableDay;
        Date today;
        double cellHeight = 30;
        bool showsWeekdays = true;
        std::optional<Date> haloDay;
        bool holdsSixWeeks = false;
        bool isLive = true;
    };
    struct Keyboard {
        std::function<void(int monthDelta)> onPage; // unset: the cursor stays in its month
        std::function<void()> onLeave;              // unset: Escape and Tab go on
    };
    enum class CellStyle { selected, marked, today, plain };

    explicit MacMonthGrid(QWidget* parent = nullptr);

    void setConfig(Config config);
    const Config& config() const { return m_config; }
    void setCalendar(const Calendar& calendar);
    const Calendar& calendar() const { return m_calendar; }
    // With a keyboard the grid takes focus and runs a cursor; without, it never takes focus.
    void setKeyboard(std::optional<Keyboard> keyboard);
    void setOnSelect(std::function<void(Date)> onSelect) { m_onSelect = std::move(onSelect); }
    void setDropHandlers(std::function<bool(const QString&, Date)> onDropRow, std::function<bool(Date)> dropLights);

    std::optional<Date> cursor() const { return m_cursor; }
    void setCursor(std::optional<Date> cursor);
    // The cursor drawn: only while the grid has the keyboard.
    std::optional<Date> keyboardCursorDay() const;
    std::optional<Date> dropTargetDay() const { return m_dropTarget; }

    int firstWeekday() const;
    std::vector<std::optional<Date>> daySlots() const;
    CellStyle cellStyle(Date day) const;
    bool isOutOfRange(Date day) const;
    bool hasHalo(Date day) const;
    // The cell of a day, in widget coordinates; empty when the day is not shown.
    QRectF cellRect(Date day) const;
    std::optional<Date> dayAt(QPointF point) const;
    // A pick of a day, as a click on it (an assistive technology's press); out of range: none.
    void selectDay(Date day);

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

signals:
    void cursorChanged(std::optional<Date> cursor);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void focusInEvent(QFocusEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool handleKey(int key);
    void moveBy(int days);
    void moveToEdge(bool end);
    void placeCursor(Date day);
    std::optional<Date> startCursor() const;
    bool withinRange(Date day) const;
    void updateDropTarget(std::optional<Date> day);
    double headerHeight() const;

    // Day starts and slots of the shown month, computed when the month or calendar changes.
    void recomputeSlots();
    std::optional<size_t> slotIndex(Date day) const;
    QRectF slotRect(size_t index) const;

    Config m_config;
    Calendar m_calendar;
    std::vector<std::optional<Date>> m_slots;
    int m_slotsWeekday = 0;
    Date m_selectedStart;
    Date m_todayStart;
    std::optional<Keyboard> m_keyboard;
    std::function<void(Date)> m_onSelect;
    std::function<bool(const QString&, Date)> m_onDropRow;
    std::function<bool(Date)> m_dropLights;
    std::optional<Date> m_cursor;
    std::optional<Date> m_dropTarget;
};

} // namespace tev
