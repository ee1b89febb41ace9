#pragma once

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Date.h"

#include <QWidget>
#include <optional>
#include <set>
#include <vector>

namespace tev {

// What one day of a habit's month shows, from the day and the clock alone.
struct MacHabitDayFlags {
    bool inMonth = false;
    bool completed = false;
    bool openDay = false;
    bool future = false;
    bool restDay = false;
    bool operator==(const MacHabitDayFlags&) const = default;
};

// The rules of a habit's month grid, free of widgets. A rest day is a day up to the open day
// on which the habit is not scheduled; days after the open day are never rest days.
namespace MacHabitMonthCells {

MacHabitDayFlags flags(Date day, Date visibleMonth, const std::set<Date>& completedDays, Date openDay,
                       const std::optional<std::vector<int>>& scheduledWeekdays, const Calendar& calendar);
// The spoken value of a day that is not future: "Done" or "Not done", inside "Today, %@" on
// the open day.
QString dayValue(bool isCompleted, bool isOpenDay);

enum class Fill { none, mark, wash };
enum class Ink { mark, meta, plain };
Fill fill(const MacHabitDayFlags& flags);
Ink ink(const MacHabitDayFlags& flags);

} // namespace MacHabitMonthCells

// One month of a habit: weekday letters over a row of seven day cells per week (4 to 6 rows,
// following the month). Check-in days carry the mark, the open day a light wash, rest days a
// faint number; days after the open day are disabled, dimmed buttons that take neither clicks
// nor focus; days of the neighbouring months keep their places, empty. Every shown day is one
// accessible element. It only displays; the open day is read at each rebuild.
class MacHabitMonthGrid final : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        Date visibleMonth;
        std::set<Date> completedDays;
        double cellHeight = 30;
        std::optional<std::vector<int>> scheduledWeekdays;
    };

    explicit MacHabitMonthGrid(QWidget* parent = nullptr);

    void setInputs(Inputs inputs);
    const Inputs& inputs() const { return m_inputs; }
    // Reads the open day and week start again and rebuilds the cells.
    void rebuild();

    int firstWeekday() const { return m_firstWeekday; }
    int rowCount() const { return int(m_slots.size() / 7); }
    // The weekday letters of the head, from the first weekday.
    QStringList weekdayLetters() const;
    // The cell of a day, when the day is shown.
    QWidget* cellFor(Date day) const;
    std::vector<QWidget*> cells() const;
    MacHabitDayFlags flagsOf(Date day) const;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

    static constexpr double spacing = 6;
    static constexpr double headerHeight = 14;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    Inputs m_inputs;
    Date m_openDay;
    int m_firstWeekday = 1;
    std::vector<std::optional<Date>> m_slots;
    std::vector<QWidget*> m_cells; // one per slot; null for an empty slot
};

} // namespace tev
