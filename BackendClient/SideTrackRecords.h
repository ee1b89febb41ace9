#pragma once

#include "Platform/Foundation/Result.h"
#include "Platform/Foundation/Uuid.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace tev {

// Event-state and habit-completion sync. Timestamps and cursors travel as text and are
// never parsed here.

struct EventStateRow {
    QString eventId;
    bool completed = false;
    std::optional<int> sortOrder;
    QString updatedAt;

    bool operator==(const EventStateRow&) const = default;
    static Result<EventStateRow> fromJson(const QJsonValue& value);
};

struct EventStatesPullResponse {
    static inline const QString initialCursor = QStringLiteral("1970-01-01T00:00:00.000Z");

    QList<EventStateRow> states;
    std::optional<QString> nextTimestamp;
    bool hasMore = false;

    bool operator==(const EventStatesPullResponse&) const = default;
    static Result<EventStatesPullResponse> fromJson(const QJsonValue& value);
};

struct EventStatesCommitRequest {
    // Carries a completion flag, a sort order, or both.
    struct Entry {
        QString eventId;
        std::optional<bool> completed;
        std::optional<int> sortOrder;

        static Entry completion(QString eventId, bool completed)
        {
            return Entry{std::move(eventId), completed, std::nullopt};
        }
        // None when both are absent.
        static std::optional<Entry> make(QString eventId, std::optional<bool> completed, std::optional<int> sortOrder);
        bool operator==(const Entry&) const = default;
        QJsonObject toJson() const;
    };

    QList<Entry> states;

    bool operator==(const EventStatesCommitRequest&) const = default;
    QJsonObject toJson() const;
};

// The answer to either side-track commit; callers rely only on it decoding.
struct SideTrackCommitResponse {
    qint64 accepted = 0;
    QString serverTime;

    bool operator==(const SideTrackCommitResponse&) const = default;
    static Result<SideTrackCommitResponse> fromJson(const QJsonValue& value);
};
using EventStatesCommitResponse = SideTrackCommitResponse;

struct HabitCompletionRow {
    Uuid habitId;
    QString completionDate; // "YYYY-MM-DD", not validated here
    bool completed = false;
    QString updatedAt;

    bool operator==(const HabitCompletionRow&) const = default;
    static Result<HabitCompletionRow> fromJson(const QJsonValue& value);
};

struct HabitCompletionsPullResponse {
    static inline const QString initialCursor = QStringLiteral("1970-01-01T00:00:00.000Z");

    QList<HabitCompletionRow> completions;
    std::optional<QString> nextTimestamp;
    bool hasMore = false;

    bool operator==(const HabitCompletionsPullResponse&) const = default;
    static Result<HabitCompletionsPullResponse> fromJson(const QJsonValue& value);
};

struct HabitCompletionsCommitRequest {
    struct Entry {
        Uuid habitId; // written upper-case
        QString completionDate;
        bool completed = false;

        bool operator==(const Entry&) const = default;
        QJsonObject toJson() const;
    };

    QList<Entry> completions;

    bool operator==(const HabitCompletionsCommitRequest&) const = default;
    QJsonObject toJson() const;
};

using HabitCompletionsCommitResponse = SideTrackCommitResponse;

} // namespace tev

template <>
struct std::hash<tev::EventStatesCommitRequest::Entry> {
    std::size_t operator()(const tev::EventStatesCommitRequest::Entry& entry) const noexcept
    {
        return qHash(entry.eventId) ^ (entry.completed ? (*entry.completed ? 3u : 5u) : 7u)
            ^ (std::hash<int>()(entry.sortOrder.value_or(-1)) << 3);
    }
};

template <>
struct std::hash<tev::HabitCompletionsCommitRequest::Entry> {
    std::size_t operator()(const tev::HabitCompletionsCommitRequest::Entry& entry) const noexcept
    {
        return entry.habitId.hash() ^ (qHash(entry.completionDate) << 1) ^ (entry.completed ? 1u : 0u);
    }
};
