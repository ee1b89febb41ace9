#pragma once

#include "TevMac/Calendar/MacMonthCellHost.h"
#include "TevMac/Calendar/MacMonthCellLines.h"
#include "TevMac/Calendar/MacMonthStills.h"
#include "TevMac/Day/MacScrollEdges.h"
#include "TevMac/Kit/MacPageCarousel.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QScrollArea;

namespace tev {

class MacMonthCell;

// The page's hooks for turning months over stills.
struct MacMonthLensPaging {
    Date page;                                               // the month to rest on
    std::function<void(int)> onTurn = [](int) {};            // months turned, negative for earlier
    std::function<void(Date)> onShown = [](Date) {};         // the month the carousel shows
    std::function<MacMonthDayEntries(Date)> stillEntries = [](Date) { return MacMonthDayEntries(); };
    std::function<std::optional<Date>(Date)> stillSelection = [](Date) { return std::optional<Date>(); };
    std::function<bool(Date)> hasDrawn = [](Date) { return true; };
    std::function<bool(Date)> isOneDrawing = [](Date) { return false; };
    // Trackpad and wheel paging (none: the carousel turns only when told).
    std::function<void(QWidget*, MacPageCarouselScrollHooks)> installScrollPaging;
};

// The weeks of one month as rows of day cells, laid out at a row pitch.
class MacMonthWeeks : public QWidget {
    Q_OBJECT
public:
    struct Config {
        Date month;
        int firstWeekday = 1;
        double pitch = 96;
        MacMonthCellLayout layout;
        Date selectedDay;
        bool hasSelection = true;
        Date today;
        MacMonthDayEntries entries;
        MacMonthCellHost host;
        std::function<void(Date)> onSelect = [](Date) {};
        std::function<void(Date)> onOpen = [](Date) {};
    };
    explicit MacMonthWeeks(QWidget* parent = nullptr);
    void setConfig(const Config& config);
    const std::vector<MacMonthCell*>& cells() const { return m_cells; }
    MacMonthCell* cell(Date day) const;
    int weekCount() const { return m_weeks; }
    // (weeks × pitch) − 8.
    double contentHeight() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutCells();
    std::vector<MacMonthCell*> m_cells;
    int m_weeks = 0;
    double m_pitch = 96;
};

// The Month page's grid: the weekday names over the month's weeks, cells sized to the space
// (four to six rows, at least 96 points apart), scrolled to the edge a turn came from, and,
// with paging, a vertical carousel turning months over stills from the edges of the weeks.
class MacMonthLensGrid : public QWidget {
    Q_OBJECT
public:
    struct Config {
        Date visibleMonth;
        Date selectedDay;
        Date today;
        MacMonthDayEntries entries;
        MacMonthCellHost host;
        std::function<void(Date)> onSelect = [](Date) {};
        std::function<void(Date)> onOpen = [](Date) {};
        bool showsTodos = false;
        std::optional<MacMonthLensPaging> paging;
    };

    explicit MacMonthLensGrid(QWidget* parent = nullptr);
    ~MacMonthLensGrid() override;

    void setConfig(Config config);
    const Config& config() const { return m_config; }

    int firstWeekday() const;
    double rowPitch() const;
    MacMonthCellLayout cellLayout() const;
    MacScrollEdges edges() const;
    bool canTurn(int delta) const;
    MacMonthWeeks* liveWeeks() const { return m_weeks; }
    QScrollArea* scrollArea() const { return m_scroll; }
    MacPageCarousel* carousel() const { return m_carousel; }
    MacMonthCell* cell(Date day) const;
    // A still of `month` for a side (-1 above the live weeks): cells without actions, aligned
    // to the bottom when an earlier month overflows, else to the top.
    QWidget* stillPage(Date month, int side);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void relayout();
    void refreshWeeks();
    MacMonthWeeks::Config weeksConfig(Date month) const;

    Config m_config;
    QScrollArea* m_scroll = nullptr;
    MacMonthWeeks* m_weeks = nullptr;
    MacPageCarousel* m_carousel = nullptr;
    std::optional<Date> m_shownMonth;
};

} // namespace tev
