#pragma once

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Result.h"
#include "Platform/Foundation/Uuid.h"
#include "TevMac/Models/Habit.h"

#include <QWidget>
#include <functional>
#include <optional>
#include <set>

namespace tev {

class MacDayPagingControls;
class MacGoToTodayPill;
class MacHabitMonthGrid;
class MacOpenDayObserver;
class MacPopoverBackground;
class MacTextView;

// Which month a habit's month popover shows, free of widgets. The open day's month is the
// last a habit may show; an archived habit's last is the month it was archived in, when
// earlier. Paging back is never refused.
namespace MacHabitMonthRules {

Date latestMonth(Date openDay, const Habit& habit, const Calendar& calendar);
// The month the popover opens on: the anchor (the page's day, else an archived habit's archive
// time, else the open day), no later than the open day, no later than the last month.
Date placedMonth(Date openDay, std::optional<Date> pageDay, const Habit& habit, const Calendar& calendar);
// `visible` moved by `months`; none when the calendar cannot or the month is past the last.
std::optional<Date> pagedMonth(Date visible, int months, Date openDay, const Habit& habit, const Calendar& calendar);
// The month kept when the open day moves from `knownOpenDay` to `openDay`: the new open day's
// month when the old one's was shown, else the shown month (never later than either last month).
Date followedMonth(Date visible, Date knownOpenDay, Date openDay, const Habit& habit, const Calendar& calendar);
bool canGoForward(Date visible, Date openDay, const Habit& habit, const Calendar& calendar);
// The "Go to Today" pill: a habit that is not archived, away from the open day's month.
bool showsTodayPill(Date visible, Date openDay, const Habit& habit, const Calendar& calendar);

} // namespace MacHabitMonthRules

// The head of the month popover: the month's title, the "Go to Today" pill and the paging
// chevrons on one row while they fit, else the pill under a row of the title and chevrons.
class MacHabitMonthHead final : public QWidget {
    Q_OBJECT
public:
    MacHabitMonthHead(MacTextView* title, MacGoToTodayPill* pill, MacDayPagingControls* paging, QWidget* parent = nullptr);
    bool isOneRow() const { return m_oneRow; }
    // The width of the one-row arrangement at its ideal size.
    int oneRowWidth() const;
    void arrange();

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    MacTextView* m_title;
    MacGoToTodayPill* m_pill;
    MacDayPagingControls* m_paging;
    bool m_oneRow = true;
};

// A habit's month in a popover: the head over the habit's month grid, 300 points wide on the
// popover paper. It opens on its starting month, pages back freely and forward up to the last
// month, reads the check-in days of the shown month from the store (again on every
// "HabitCompletionsChanged"), follows the open day and starts over when the time zone changes.
// A failed read keeps the days shown (the next notice or page reads again).
class MacHabitMonthPopover final : public QWidget {
    Q_OBJECT
public:
    // The check-in days of a habit, each the start of its day; an error when they cannot be read.
    using ReadDays = std::function<Result<std::set<Date>>(const Uuid& habit)>;

    MacHabitMonthPopover(Habit habit, std::optional<Date> pageDay, ReadDays readDays, std::function<void()> onClose,
                         QWidget* parent = nullptr);
    ~MacHabitMonthPopover() override;

    // Opens under `anchor`'s bottom edge, leading edges aligned.
    void popUp(QWidget* anchor);

    void placeMonth();
    void reloadMonthDays();
    void page(int months);
    void goToCurrentMonth();
    void followOpenDay();
    QString monthTitle() const;

    Date visibleMonth() const { return m_visibleMonth; }
    Date knownOpenDay() const { return m_knownOpenDay; }
    const std::set<Date>& monthDays() const { return m_monthDays; }
    // Whether the last read of the days failed.
    bool lastReadFailed() const { return m_lastReadFailed; }
    MacHabitMonthGrid* grid() const { return m_grid; }
    MacHabitMonthHead* head() const { return m_head; }
    MacDayPagingControls* paging() const { return m_paging; }
    MacGoToTodayPill* todayPill() const { return m_pill; }
    MacTextView* titleLabel() const { return m_title; }

    static constexpr int bodyWidth = 300;
    static constexpr int inset = 16;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void setVisibleMonth(Date month);
    void refresh();

    Habit m_habit;
    std::optional<Date> m_pageDay;
    ReadDays m_readDays;
    std::function<void()> m_onClose;
    Date m_visibleMonth;
    Date m_knownOpenDay;
    std::set<Date> m_monthDays;
    bool m_lastReadFailed = false;
    MacPopoverBackground* m_background = nullptr;
    MacTextView* m_title = nullptr;
    MacGoToTodayPill* m_pill = nullptr;
    MacDayPagingControls* m_paging = nullptr;
    MacHabitMonthHead* m_head = nullptr;
    MacHabitMonthGrid* m_grid = nullptr;
    MacOpenDayObserver* m_openDay = nullptr;
};

} // namespace tev
