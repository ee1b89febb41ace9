#pragma once

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Result.h"

#include <QJsonObject>
#include <QList>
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
