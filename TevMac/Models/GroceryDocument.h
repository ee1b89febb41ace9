#pragma once

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Uuid.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <optional>
#include <vector>

namespace tev {

struct GroceryItem {
    struct Naming {
        QString name;
        Date at;
        bool operator==(const Naming&) const = default;
    };

    Uuid id;
    QString name;
    std::optional<Date> stagedAt;
    std::optional<Date> crossedAt;
    std::optional<Date> nameSetAt;
    // An earlier naming the current name replaced; kept only while nameSetAt is absent.
    std::optional<Naming> replacedNaming;

    bool operator==(const GroceryItem&) const = default;

    // Staged and not crossed off.
    bool isOnList() const { return stagedAt.has_value() && !crossedAt.has_value(); }
    // Trimmed name, at most one of the two dates, the construction invariant applied.
    GroceryItem normalized() const;
    // Renames in place, stamping nameSetAt; the same exact name changes nothing.
    void rename(const QString& newName, Date now);
    // nameSetAt, or the time of the replaced naming.
    std::optional<Date> namingTime() const;

    static std::optional<GroceryItem> fromJson(const QJsonValue& value);
    QJsonObject toJson() const;
};

// A note's grocery list: {"version":1,"items":[...]}, dates as seconds since 1970.
struct GroceryDocument {
    std::vector<GroceryItem> items;

    bool operator==(const GroceryDocument&) const = default;

    // Absent or unreadable bytes give none: a list is read whole or not at all. Duplicate
    // ids are repaired on reading.
    static std::optional<GroceryDocument> decode(const std::optional<QByteArray>& bytes);
    QByteArray encode() const;
    QJsonObject toJson() const;
    QString plainText() const;
    static QString defaultTitle();
};

} // namespace tev
