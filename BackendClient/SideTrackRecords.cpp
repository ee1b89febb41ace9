#include "BackendClient/SideTrackRecords.h"

#include "BackendClient/WireJson.h"

namespace tev {

Result<EventStateRow> EventStateRow::fromJson(const QJsonValue& value)
{
    auto object = WireJson::object(value);
    if (!object)
        return object.error();
    EventStateRow row;
    TEV_JSON_TAKE(row.eventId, Json::required<QString>(*object, u"event_id"));
    TEV_JSON_TAKE(row.completed, Json::required<bool>(*object, u"completed"));
    TEV_JSON_TAKE(row.sortOrder, Json::optional<int>(*object, u"sort_order"));
    TEV_JSON_TAKE(row.updatedAt, Json::required<QString>(*object, u"updated_at"));
    return row;
}

Result<EventStatesPullResponse> EventStatesPullResponse::fromJson(const QJsonValue& value)
{
    auto object = WireJson::object(value);
    if (!object)
        return object.error();
    EventStatesPullResponse page;
    TEV_JSON_TAKE(page.states, WireJson::requiredList<EventStateRow>(*object, u"states"));
    TEV_JSON_TAKE(page.nextTimestamp, Json::optional<QString>(*object, u"nextTimestamp"));
    TEV_JSON_TAKE(page.hasMore, Json::required<bool>(*object, u"hasMore"));
    return page;
}

std::optional<EventStatesCommitRequest::Entry> EventStatesCommitRequest::Entry::make(QString eventId,
                                                                                     std::optional<bool> completed,
                                                                                     std::optional<int> sortOrder)
{
    if (!completed && !sortOrder)
        return std::nullopt;
    return Entry{std::move(eventId), completed, sortOrder};
}

QJsonObject EventStatesCommitRequest::Entry::toJson() const
{
    QJsonObject object{{QStringLiteral("event_id"), eventId}};
    WireJson::insertIfPresent(object, QStringLiteral("completed"), completed);
    WireJson::insertIfPresent(object, QStringLiteral("sort_order"), sortOrder);
    return object;
}

QJsonObject EventStatesCommitRequest::toJson() const
{
    QJsonArray list;
    for (const auto& entry : states)
        list.append(entry.toJson());
    return QJsonObject{{QStringLiteral("states"), list}};
}

Result<SideTrackCommitResponse> SideTrackCommitResponse::fromJson(const QJsonValue& value)
{
    auto object = WireJson::object(value);
    if (!object)
        return object.error();
    SideTrackCommitResponse response;
    TEV_JSON_TAKE(response.accepted, Json::required<qint64>(*object, u"accepted"));
    TEV_JSON_TAKE(response.serverTime, Json::required<QString>(*object, u"server_time"));
    return response;
}

Result<HabitCompletionRow> HabitCompletionRow::fromJson(const QJsonValue& value)
{
    auto object = WireJson::object(value);
    if (!object)
        return object.error();
    HabitCompletionRow row;
    TEV_JSON_TAKE(row.habitId, Json::required<Uuid>(*object, u"habit_id"));
    TEV_JSON_TAKE(row.completionDate, Json::required<QString>(*object, u"completion_date"));
    TEV_JSON_TAKE(row.completed, Json::required<bool>(*object, u"completed"));
    TEV_JSON_TAKE(row.updatedAt, Json::required<QString>(*object, u"updated_at"));
    return row;
}

Result<HabitCompletionsPullResponse> HabitCompletionsPullResponse::fromJson(const QJsonValue& value)
{
    auto object = WireJson::object(value);
    if (!object)
        return object.error();
    HabitCompletionsPullResponse page;
    TEV_JSON_TAKE(page.completions, WireJson::requiredList<HabitCompletionRow>(*object, u"completions"));
    TEV_JSON_TAKE(page.nextTimestamp, Json::optional<QString>(*object, u"nextTimestamp"));
    TEV_JSON_TAKE(page.hasMore, Json::required<bool>(*object, u"hasMore"));
    return page;
}

QJsonObject HabitCompletionsCommitRequest::Entry::toJson() const
{
    return QJsonObject{{QStringLiteral("habit_id"), habitId.uuidString()},
                       {QStringLiteral("completion_date"), completionDate},
                       {QStringLiteral("completed"), completed}};
}

QJsonObject HabitCompletionsCommitRequest::toJson() const
{
    QJsonArray list;
    for (const auto& entry : completions)
        list.append(entry.toJson());
    return QJsonObject{{QStringLiteral("completions"), list}};
}

} // namespace tev
