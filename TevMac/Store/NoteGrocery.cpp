#include "TevMac/Store/NoteGrocery.h"

#include "TevMac/Models/GroceryDocument.h"
#include "TevMac/Models/GroceryLogic.h"

namespace tev {

std::optional<QHash<QString, bool>> groceryOnListMap(const std::optional<QByteArray>& groceryJSON)
{
    const auto list = GroceryDocument::decode(groceryJSON);
    return list ? std::optional<QHash<QString, bool>>(GroceryLogic::onListMap(list->items)) : std::nullopt;
}

std::optional<QString> groceryPlainText(const std::optional<QByteArray>& groceryJSON)
{
    const auto list = GroceryDocument::decode(groceryJSON);
    return list ? std::optional<QString>(list->plainText()) : std::nullopt;
}

std::optional<int> groceryItemCount(const std::optional<QByteArray>& groceryJSON)
{
    const auto list = GroceryDocument::decode(groceryJSON);
    return list ? std::optional<int>(int(list->items.size())) : std::nullopt;
}

} // namespace tev
