#pragma once

#include <QString>
#include <vector>

namespace tev {

// Whether completing one item of the open day finishes that day.
namespace DayComplete {

struct Row {
    QString id; // the item's key
    bool isDone = false;

    bool operator==(const Row&) const = default;
};

// True exactly when `key` names an open row of the open day, the day has two rows or more,
// and every other row is done. A day with a single item never counts as finished.
bool finishesDay(const QString& key, const std::vector<Row>& rows, bool isOpenDay);

} // namespace DayComplete
} // namespace tev
