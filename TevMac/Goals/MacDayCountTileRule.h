#pragma once

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Date.h"
#include "TevMac/Models/Goal.h"

#include <QString>

namespace tev {

// What a goal's day-count tile says, and the words spoken for it. Counts are whole calendar
// days from the holder's `today` (noon to noon); completion wins over the date.
namespace MacDayCountTileRule {

struct Face {
    enum class Case { days, date, today, past };
    Case kind = Case::today;
    int days = 0;   // days: 1 or more
    QString month;  // date: the month word ("SEPT")
    QString day;    // date: the day of the month ("5")

    static Face count(int n) { return {Case::days, n, {}, {}}; }
    static Face date(QString month, QString day) { return {Case::date, 0, std::move(month), std::move(day)}; }
    static Face todayFace() { return {Case::today, 0, {}, {}}; }
    static Face past() { return {Case::past, 0, {}, {}}; }
    bool operator==(const Face&) const = default;
};

// The face of a completed item: the month word and the day of `day`.
Face dateFace(Date day, const Calendar& calendar);
// The face of an open item dated `day`, counted from `today`.
Face countFace(Date today, Date day, const Calendar& calendar);
Face face(const Goal& goal, Date today, const Calendar& calendar);
// "Completed September 5, 2026", "Past due", "Today", "12 days left".
QString accessibilityValue(const Face& face, const Goal& goal);

} // namespace MacDayCountTileRule

} // namespace tev
