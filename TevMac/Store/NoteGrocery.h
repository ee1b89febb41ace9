#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <optional>

namespace tev {

// Facts of stored grocery-list bytes (the groceryJSON column); none when absent or unreadable.
std::optional<QHash<QString, bool>> groceryOnListMap(const std::optional<QByteArray>& groceryJSON);
std::optional<QString> groceryPlainText(const std::optional<QByteArray>& groceryJSON);
std::optional<int> groceryItemCount(const std::optional<QByteArray>& groceryJSON);

} // namespace tev
