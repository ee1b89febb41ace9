#pragma once

#include "Platform/Foundation/Result.h"

#include <QJsonObject>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace tev {

// The rule of the earlier repeat scheme. It is carried unchanged (read, compared, written
// back); no repeat computation reads it.
struct TodoRepeatRule {
    QString cadence;
    std::optional<std::vector<std::int64_t>> weekdays;
    std::optional<std::int64_t> anchorDay;
    std::optional<std::int64_t> anchorMonth;
    std::optional<std::vector<QString>> skippedDays;

    // "cadence" is required; the other keys are optional but must have their type.
    static Result<TodoRepeatRule> fromJson(const QJsonObject& object);
    // Reads a JSON text holding one object (the store row's repeatRuleJSON).
    static Result<TodoRepeatRule> fromJsonText(const QByteArray& text);
    QJsonObject toJson() const;

    bool operator==(const TodoRepeatRule&) const = default;
};

} // namespace tev
