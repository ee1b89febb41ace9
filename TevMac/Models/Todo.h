#pragma once

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/HeapOptional.h"
#include "Platform/Foundation/Json.h"
#include "Platform/Foundation/Result.h"
#include "Platform/Foundation/Uuid.h"
#include "TevCore/TodoRepeat.h"
#include "TevMac/Models/TodoRepeatRule.h"

#include <QJsonObject>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace tev {

// One to-do as the application passes it around: day lists, the pop-up, the repeat logic,
// widget projections and the synced document. A store holds tens of thousands of them: the
// repeat rules, large and rarely set, stand on the heap.
struct Todo {
    Uuid id;
    QString title;
    Date dueDate;
    bool isCompleted = false;
    std::optional<Date> completedAt;
    Date createdAt;
    Date lastModified;
    std::int64_t sortOrder = 0;
    std::optional<QString> notes;
    std::optional<Uuid> seriesId;                   // earlier repeat scheme, kept with repeatRule
    HeapOptional<TodoRepeatRule> repeatRule;        // earlier repeat scheme, carried unchanged
    bool isRecurrenceCopy = false;                  // laid down by a series
    std::optional<Uuid> repeatSeries;
    HeapOptional<TodoRepeat> repeatRuleInBlob;      // JSON key "repeat"

    // The JSON keys, in field order.
    static const QStringList& codingKeys();

    // Required keys fail the decode when missing, null or mistyped; "completedAt" and "notes"
    // may be absent but must read when present; "seriesId", "repeatRule", "repeatSeries",
    // "repeat" and "isRecurrenceCopy" fall back to none (false) when unreadable. Unknown keys
    // are ignored.
    static Result<Todo> fromJson(const QJsonObject& object,
                                 Json::DateEncoding dates = Json::DateEncoding::iso8601WithFraction);
    // Absent optionals write no key.
    QJsonObject toJson(Json::DateEncoding dates = Json::DateEncoding::iso8601WithFraction) const;

    // The rule this to-do carries as a member of a series; none outside a series.
    std::optional<TodoRepeat> seriesRule() const;
    // The rule in force for this to-do's series: that of the first carrier of the series.
    std::optional<TodoRepeat> seriesRule(const std::vector<Todo>& carriers) const;
    bool isRepeating(const std::vector<Todo>& carriers) const { return seriesRule(carriers).has_value(); }

    // Every field but createdAt; texts compare as canonically equivalent Unicode.
    bool operator==(const Todo& other) const;
};

} // namespace tev
