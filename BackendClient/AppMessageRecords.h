#pragma once

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Result.h"

#include <QJsonObject>
#include <QList>
#include <QHashFunctions>
#include <QString>

#include <optional>

namespace tev {

// One message the backend publishes for the person.
struct AppMessageRow {
    QString id;
    QString icon;
    QString title;
    QString body;
    std::optional<QString> buttonText;
    std::optional<QString> buttonUrl; // the link as sent, not parsed
    std::optional<Date> expiresAt;

    bool operator==(const AppMessageRow&) const = default;
    static Result<AppMessageRow> fromJson(const QJsonValue& value);
};

struct AppMessagesResponse {
    QList<AppMessageRow> messages; // in the server's order

    bool operator==(const AppMessagesResponse&) const = default;
    static Result<AppMessagesResponse> fromJson(const QJsonValue& value);
};

} // namespace tev

template <>
struct std::hash<tev::AppMessageRow> {
    std::size_t operator()(const tev::AppMessageRow& row) const noexcept
    {
        std::size_t seed = qHashMulti(0, row.id, row.icon, row.title, row.body, row.buttonText.value_or(QString()),
                                      row.buttonUrl.value_or(QString()), row.buttonText.has_value(), row.buttonUrl.has_value());
        if (row.expiresAt)
            seed = qHashMulti(seed, row.expiresAt->secondsSince2001());
        return seed;
    }
};
