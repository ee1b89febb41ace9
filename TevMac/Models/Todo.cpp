#include "TevMac/Models/Todo.h"

namespace tev {

namespace {

bool sameText(const QString& a, const QString& b)
{
    return a == b || a.normalized(QString::NormalizationForm_D) == b.normalized(QString::NormalizationForm_D);
}

bool sameText(const std::optional<QString>& a, const std::optional<QString>& b)
{
    if (a.has_value() != b.has_value())
        return false;
    return !a || sameText(*a, *b);
}

// A lenient key: anything unreadable reads as absent.
std::optional<Uuid> lenientUuid(const QJsonObject& object, QStringView key)
{
    auto value = Json::optional<Uuid>(object, key);
    return value ? *value : std::nullopt;
}

} // namespace

const QStringList& Todo::codingKeys()
{
    static const QStringList keys{"id",        "title",    "dueDate",    "isCompleted",      "completedAt",
                                  "createdAt", "lastModified", "sortOrder", "notes",          "seriesId",
                                  "repeatRule", "isRecurrenceCopy", "repeatSeries", "repeat"};
    return keys;
}

Result<Todo> Todo::fromJson(const QJsonObject& object, Json::DateEncoding dates)
{
    Todo todo;
    auto id = Json::required<Uuid>(object, u"id");
    if (!id)
        return id.error();
    todo.id = *id;
    auto title = Json::required<QString>(object, u"title");
    if (!title)
        return title.error();
    todo.title = *title;
    auto dueDate = Json::requiredDate(object, u"dueDate", dates);
    if (!dueDate)
        return dueDate.error();
    todo.dueDate = *dueDate;
    auto isCompleted = Json::required<bool>(object, u"isCompleted");
    if (!isCompleted)
        return isCompleted.error();
    todo.isCompleted = *isCompleted;
    auto completedAt = Json::optionalDate(object, u"completedAt", dates);
    if (!completedAt)
        return completedAt.error();
    todo.completedAt = *completedAt;
    auto createdAt = Json::requiredDate(object, u"createdAt", dates);
    if (!createdAt)
        return createdAt.error();
    todo.createdAt = *createdAt;
    auto lastModified = Json::requiredDate(object, u"lastModified", dates);
    if (!lastModified)
        return lastModified.error();
    todo.lastModified = *lastModified;
    auto sortOrder = Json::required<qint64>(object, u"sortOrder");
    if (!sortOrder)
        return sortOrder.error();
    todo.sortOrder = *sortOrder;
    auto notes = Json::optional<QString>(object, u"notes");
    if (!notes)
        return notes.error();
    todo.notes = *notes;

    todo.seriesId = lenientUuid(object, u"seriesId");
    if (const QJsonValue rule = object.value(u"repeatRule"); rule.isObject()) {
        if (auto read = TodoRepeatRule::fromJson(rule.toObject()))
            todo.repeatRule = *read;
    }
    const QJsonValue copy = object.value(u"isRecurrenceCopy");
    todo.isRecurrenceCopy = copy.isBool() && copy.toBool();
    todo.repeatSeries = lenientUuid(object, u"repeatSeries");
    if (const QJsonValue repeat = object.value(u"repeat"); repeat.isObject()) {
        if (auto read = TodoRepeat::fromJson(repeat.toObject()))
            todo.repeatRuleInBlob = *read;
    }
    return todo;
}

QJsonObject Todo::toJson(Json::DateEncoding dates) const
{
    QJsonObject object;
    object.insert(u"id", id.uuidString());
    object.insert(u"title", title);
    object.insert(u"dueDate", Json::dateValue(dueDate, dates));
    object.insert(u"isCompleted", isCompleted);
    if (completedAt)
        object.insert(u"completedAt", Json::dateValue(*completedAt, dates));
    object.insert(u"createdAt", Json::dateValue(createdAt, dates));
    object.insert(u"lastModified", Json::dateValue(lastModified, dates));
    object.insert(u"sortOrder", QJsonValue(qint64(sortOrder)));
    if (notes)
        object.insert(u"notes", *notes);
    if (seriesId)
        object.insert(u"seriesId", seriesId->uuidString());
    if (repeatRule)
        object.insert(u"repeatRule", repeatRule->toJson());
    object.insert(u"isRecurrenceCopy", isRecurrenceCopy);
    if (repeatSeries)
        object.insert(u"repeatSeries", repeatSeries->uuidString());
    if (repeatRuleInBlob)
        object.insert(u"repeat", repeatRuleInBlob->toJson());
    return object;
}

std::optional<TodoRepeat> Todo::seriesRule() const
{
    if (!repeatSeries)
        return std::nullopt;
    return repeatRuleInBlob;
}

std::optional<TodoRepeat> Todo::seriesRule(const std::vector<Todo>& carriers) const
{
    if (!repeatSeries)
        return std::nullopt;
    for (const Todo& carrier : carriers)
        if (carrier.repeatSeries == repeatSeries)
            return carrier.seriesRule();
    return std::nullopt;
}

bool Todo::operator==(const Todo& other) const
{
    return id == other.id && sameText(title, other.title) && dueDate == other.dueDate
           && isCompleted == other.isCompleted && completedAt == other.completedAt
           && lastModified == other.lastModified && sortOrder == other.sortOrder && sameText(notes, other.notes)
           && seriesId == other.seriesId && repeatRule == other.repeatRule
           && isRecurrenceCopy == other.isRecurrenceCopy && repeatSeries == other.repeatSeries
           && repeatRuleInBlob == other.repeatRuleInBlob;
}

} // namespace tev
