#pragma once

#include "Platform/Foundation/Date.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <set>

class QLabel;

namespace tev {

class MacGoToTodayPill;
class MacMonthGrid;

// The callbacks every month block of the column calls through; refilled as the column's
// actions change, put back to inert ones when the column goes away.
struct MacDayMonthDoors {
    std::function<void(Date)> pick = [](Date) {};
    std::function<void()> goToToday = [] {};
    std::function<bool(const QString&, Date)> dropRow = [](const QString&, Date) { return false; };
    std::function<bool(Date)> dropLights = [](Date) { return false; };
    void reset() { *this = MacDayMonthDoors{}; }
};

// The title line of a month block ("December 2026").
QString monthHeading(Date month);

// One small month of the column: its heading (with the way-home pill on one month) over a grid
// without weekday letters, the keyboard cursor shown as a halo.
class MacDayMonthBlock final : public QWidget {
    Q_OBJECT
public:
    struct Values {
        Date month;
        bool isLive = false;
        bool wearsPill = false;
        std::optional<Date> chosen;
        Date openDay;
        std::optional<Date> halo;
        std::set<Date> dots;
        bool operator==(const Values&) const = default;
    };

    MacDayMonthBlock(std::shared_ptr<MacDayMonthDoors> doors, QWidget* parent = nullptr);

    // Redraws only when the values differ.
    void setValues(const Values& values);
    const Values& values() const { return m_values; }
    MacMonthGrid* grid() const { return m_grid; }
    MacGoToTodayPill* pill() const { return m_pill; }
    int redraws() const { return m_redraws; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutParts();

    std::shared_ptr<MacDayMonthDoors> m_doors;
    Values m_values;
    bool m_hasValues = false;
    int m_redraws = 0;
    QLabel* m_title;
    MacGoToTodayPill* m_pill;
    MacMonthGrid* m_grid;
};

// The single row of weekday letters above the column's months.
class MacDayMonthLetters final : public QWidget {
    Q_OBJECT
public:
    explicit MacDayMonthLetters(QWidget* parent = nullptr);
    QStringList letters() const;
    QSize sizeHint() const override { return {240, 13}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace tev
