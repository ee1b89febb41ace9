#include "TevMac/Store/TodoRowValues.h"

#include <QJsonDocument>

namespace tev {

namespace {

struct TodoColumns {
    std::optional<Uuid> id;
    std::optional<QString> title;
    std::optional<Date> dueDate;
    bool isCompleted = false;
    std::optional<Date> completedAt;
    std::optional<Date> createdAt;
    std::optional<Date> lastModified;
    qint64 sortOrder = 0;
    std::optional<QString> notes;
    std::optional<Uuid> seriesId;
    std::optional<QString> repeatRuleJSON;
    bool isRecurrenceCopy = false;
    std::optional<Uuid> repeatSeries;
    std::optional<QString> repeatJSON;
};

Todo todoFromColumns(const TodoColumns& c)
{
    const Date now = Date::now();
    Todo todo;
    todo.id = c.id.value_or(Uuid::create());
    todo.title = c.title.value_or(QString());
    todo.dueDate = c.dueDate.value_or(now);
    todo.isCompleted = c.isCompleted;
    todo.completedAt = c.completedAt;
    todo.createdAt = c.createdAt.value_or(now);
    todo.lastModified = c.lastModified.value_or(now);
    todo.sortOrder = c.sortOrder;
    todo.notes = c.notes;
    todo.seriesId = c.seriesId;
    todo.repeatRule = todoRepeatRuleFromJson(c.repeatRuleJSON);
    todo.isRecurrenceCopy = c.isRecurrenceCopy;
    todo.repeatSeries = c.repeatSeries;
    todo.repeatRuleInBlob = todoRepeatFromJson(c.repeatJSON);
    return todo;
}

std::optional<QString> compactText(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// A text in memory of its own: the read's rows are freed once a load has taken its to-dos, and
// texts still sharing their buffers would keep those pages resident, a few bytes on each.
std::optional<QString> ownText(const std::optional<QString>& text)
{
    if (!text || text->isNull())
        return text;
    return QString(text->constData(), text->size());
}

} // namespace

Todo toTodo(const CDTodo& row)
{
    TodoColumns c;
    c.id = row.id();
    c.title = row.title();
    c.dueDate = row.dueDate();
    c.isCompleted = row.isCompleted();
    c.completedAt = row.completedAt();
    c.createdAt = row.createdAt();
    c.lastModified = row.lastModified();
    c.sortOrder = row.sortOrder();
    c.notes = row.notes();
    c.seriesId = row.seriesId();
    c.repeatRuleJSON = row.repeatRuleJSON();
    c.isRecurrenceCopy = row.isRecurrenceCopy();
    c.repeatSeries = row.repeatSeries();
    c.repeatJSON = row.repeatJSON();
    return todoFromColumns(c);
}

Todo todoFromFetchedValues(const FetchedValues& v)
{
    TodoColumns c;
    c.id = v[u"id"].toUuid();
    c.title = ownText(v[u"title"].toString());
    c.dueDate = v[u"dueDate"].toDate();
    c.isCompleted = v[u"isCompleted"].toBool().value_or(false);
    c.completedAt = v[u"completedAt"].toDate();
    c.createdAt = v[u"createdAt"].toDate();
    c.lastModified = v[u"lastModified"].toDate();
    c.sortOrder = qint32(v[u"sortOrder"].toInteger().value_or(0));
    c.notes = ownText(v[u"notes"].toString());
    c.seriesId = v[u"seriesId"].toUuid();
    c.repeatRuleJSON = v[u"repeatRuleJSON"].toString();
    c.isRecurrenceCopy = v[u"isRecurrenceCopy"].toBool().value_or(false);
    c.repeatSeries = v[u"repeatSeries"].toUuid();
    c.repeatJSON = v[u"repeatJSON"].toString();
    return todoFromColumns(c);
}

const QStringList& todoFetchedKeys()
{
    static const QStringList keys{QStringLiteral("id"),          QStringLiteral("title"),
                                  QStringLiteral("dueDate"),     QStringLiteral("isCompleted"),
                                  QStringLiteral("completedAt"), QStringLiteral("createdAt"),
                                  QStringLiteral("lastModified"), QStringLiteral("sortOrder"),
                                  QStringLiteral("notes"),       QStringLiteral("seriesId"),
                                  QStringLiteral("repeatRuleJSON"), QStringLiteral("isRecurrenceCopy"),
                                  QStringLiteral("repeatSeries"), QStringLiteral("repeatJSON")};
    return keys;
}

// ---- To-do rule texts ----

std::optional<TodoRepeat> todoRepeatFromJson(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    auto rule = TodoRepeat::fromJsonText(text->toUtf8());
    return rule ? std::optional<TodoRepeat>(rule.value()) : std::nullopt;
}

std::optional<TodoRepeatRule> todoRepeatRuleFromJson(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    auto rule = TodoRepeatRule::fromJsonText(text->toUtf8());
    return rule ? std::optional<TodoRepeatRule>(rule.value()) : std::nullopt;
}

std::optional<QString> jsonString(const std::optional<TodoRepeat>& rule)
{
    return rule ? compactText(rule->toJson()) : std::nullopt;
}

std::optional<QString> jsonString(const std::optional<TodoRepeatRule>& rule)
{
    return rule ? compactText(rule->toJson()) : std::nullopt;
}

} // namespace tev
