#include "TevMac/Models/DayComplete.h"

#include <algorithm>

namespace tev::DayComplete {

bool finishesDay(const QString& key, const std::vector<Row>& rows, bool isOpenDay)
{
    if (!isOpenDay)
        return false;
    if (std::find(rows.begin(), rows.end(), Row{key, false}) == rows.end())
        return false;
    if (rows.size() < 2)
        return false;
    return std::all_of(rows.begin(), rows.end(), [&](const Row& row) { return row.isDone || row.id == key; });
}

} // namespace tev::DayComplete
