#pragma once

#include "TevMac/Models/GroceryDocument.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace tev {

struct RichTextDocument;

// Pure operations on grocery items: stamps, identifiers, merges, edits, conversions.
namespace GroceryLogic {

// Whole seconds since 1970, at least one second after `after`.
Date stamp(Date now, std::optional<Date> after = std::nullopt);
// A version-5 style id from the item's id and trimmed name: the same on every device.
Uuid derivedId(const GroceryItem& item);
std::vector<GroceryItem> repairingDuplicateIds(std::vector<GroceryItem> items);

// Trimmed, case and diacritics folded, no locale; empty for a blank name.
QString foldedKey(const QString& name);

struct Entry {
    QString name;
    bool needed = false;
    std::optional<std::int64_t> acted;
    std::optional<std::int64_t> named;
    std::optional<QString> replaced;
    std::optional<std::int64_t> replacedAt;
    bool operator==(const Entry&) const = default;
};

// Folded keys in the merge's order (Unicode scalars of the composed form).
struct KeyLess {
    bool operator()(const QString& a, const QString& b) const;
};
using ItemsByKey = std::map<QString, GroceryItem, KeyLess>;

std::optional<Date> latest(std::optional<Date> a, std::optional<Date> b);
const GroceryItem& nameSource(const GroceryItem& base, const GroceryItem& other);
GroceryItem mergeItem(const GroceryItem& base, const GroceryItem& other, std::optional<bool> wasOnList);
ItemsByKey indexByName(const std::vector<GroceryItem>& items);
std::vector<GroceryItem> merge(const std::vector<GroceryItem>& local, const std::vector<GroceryItem>& remote,
                               bool remoteIsNewer, const std::optional<QHash<QString, bool>>& baseline = std::nullopt);
std::map<QString, Entry, KeyLess> entries(const std::vector<GroceryItem>& items);
QHash<QString, bool> onListMap(const std::vector<GroceryItem>& items);

// Edits.
std::vector<GroceryItem> onListItems(const std::vector<GroceryItem>& items);
std::vector<GroceryItem> crossedOffItems(const std::vector<GroceryItem>& items);
std::vector<GroceryItem> crossOff(const Uuid& id, std::vector<GroceryItem> items, Date now);
std::vector<GroceryItem> putBack(const Uuid& id, std::vector<GroceryItem> items, Date now);
std::vector<GroceryItem> removeItem(const Uuid& id, std::vector<GroceryItem> items);
std::vector<GroceryItem> rename(const Uuid& id, const QString& rawText, std::vector<GroceryItem> items, Date now);

// Conversions to and from rich text.
std::vector<GroceryItem> items(const RichTextDocument& document, Date now);
RichTextDocument checklistDocument(const std::vector<GroceryItem>& items);

// Typed and pasted names.
QString cleanPastedItem(const QString& line);
bool isSeparatorLine(const QString& line);
QStringList itemNames(const QString& pasted);
QString singleLineName(const QString& text);
std::optional<QString> editedText(const QString& text, const QString& baseline);

} // namespace GroceryLogic
} // namespace tev
