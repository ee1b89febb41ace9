#pragma once

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Date.h"
#include "TevMac/Kit/MacRewindDays.h"

#include <QRectF>
#include <QString>
#include <map>
#include <optional>
#include <set>
#include <vector>

class QPainter;
class QWidget;

namespace tev {

// The picture of a wheel of days: a tick per day, 7 points apart, the oldest at the top, under
// a fixed needle; month starts, marked days, one highlighted day and the hovered day, with their
// labels. A pure function of its fields; it draws only the rows in view.
struct MacRewindRuler {
    double position = 0;
    MacRewindDays days;
    std::set<Date> markedDays;
    std::optional<std::map<Date, int>> dayWeights;
    std::optional<int> highlightIndex;
    Date openDay;
    std::optional<double> hoverY;
    bool hasKeyboard = false;
    // How far the halo has faded in (it follows `hasKeyboard` over 0.15 seconds).
    double haloOpacity = 1;
    double height = 0;
    double needleFraction = 0.5;

    enum class Ink { brand, ink, meta, read, faint };

    struct Tick {
        int index = 0;
        QRectF rect;
        Ink ink = Ink::faint;
        bool operator==(const Tick&) const = default;
    };
    struct Label {
        QString text;
        double y = 0;
        enum class Kind { needle, hover, highlight, month } kind = Kind::month;
        bool operator==(const Label&) const = default;
    };
    // What one frame draws, in drawing order.
    struct Picture {
        std::vector<Tick> ticks;
        std::optional<QRectF> dot;
        std::vector<Label> labels;
        std::optional<QRectF> needle;
        // The needle label's text when the halo may show (the list is not empty).
        std::optional<QString> haloText;
    };

    Picture picture(const Calendar& calendar) const;
    // Draws the picture in `widget`'s theme; the halo only while `hasKeyboard`.
    void paint(QPainter& painter, const QWidget* widget, const Calendar& calendar) const;

    // "Today", the month and day within the open day's year, else with the year.
    static QString dayLabel(Date day, Date openDay, const Calendar& calendar);
    // The indexes first…last (held to the list) whose day is the first of its month.
    static std::vector<int> monthStarts(int first, int last, const MacRewindDays& days, const Calendar& calendar);

    static constexpr double labelX = 52;
    static constexpr double needleWidth = 42;
};

} // namespace tev
