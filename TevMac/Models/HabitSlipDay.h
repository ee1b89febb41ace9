#pragma once

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Json.h"

#include <QJsonObject>
#include <QString>
#include <optional>
#include <vector>

namespace tev {

// A calendar day (YYYY-MM-DD) marked as a slip, or unmarked, with the time of the mark.
struct HabitSlipDay {
    QString day;
    bool slipped = false;
    Date modifiedAt = Date::distantPast();

    bool operator==(const HabitSlipDay&) const = default;

    // Never fails: missing or mistyped fields take their defaults.
    static HabitSlipDay fromJson(const QJsonValue& value, Json::DateEncoding dates);
    QJsonObject toJson(Json::DateEncoding dates) const;

    static bool isValidDay(const QString& text);
    // One entry per valid day (later mark wins; on a tie the slipped one), in day order.
    static std::vector<HabitSlipDay> folded(const std::vector<HabitSlipDay>& days);
    static bool sameSlipDays(const std::optional<std::vector<HabitSlipDay>>& a,
                             const std::optional<std::vector<HabitSlipDay>>& b);
    // The slip-days column: sorted keys, dates as seconds since 2001.
    static std::optional<QString> encodeList(const std::optional<std::vector<HabitSlipDay>>& days);
    // None when the text is absent or not a JSON array; the list is not folded.
    static std::optional<std::vector<HabitSlipDay>> decodeList(const std::optional<QString>& text);
};

} // namespace tev
