#include "TevMac/Notes/NotesShelfRow.h"

#include "Platform/Foundation/TextFolding.h"

namespace tev {

Uuid NotesShelfRow::id() const
{
    return isFolder() ? folderRow()->folder.id : noteRow()->id;
}

qint64 NotesShelfRow::pinOrder() const
{
    return isFolder() ? folderRow()->folder.pinOrder : noteRow()->pinOrder;
}

QString NotesShelfRow::name() const
{
    return isFolder() ? folderRow()->folder.name : noteRow()->title;
}

bool NotesShelfRow::pinOrderPrecedes(const NotesShelfRow& a, const NotesShelfRow& b)
{
    if (a.pinOrder() != b.pinOrder())
        return a.pinOrder() < b.pinOrder();
    return a.id().uuidString() < b.id().uuidString();
}

bool NotesShelfRow::namePrecedes(const NotesShelfRow& a, const NotesShelfRow& b)
{
    const int order = localizedStandardCompare(a.name(), b.name());
    if (order != 0)
        return order < 0;
    return a.id().uuidString() < b.id().uuidString();
}

} // namespace tev
