#include "TevMac/Models/Todo.h"

#include <gtest/gtest.h>

// Each test file keeps its helpers to itself (the tests build in unity batches).
namespace todoTests {

using namespace tev;

namespace {

QJsonObject object(const char* json) { return Json::decodeObject(json).valueOr({}); }

const char* fullDocument = R"({
  "id": "9f3c2a10-5b7e-4d21-8c6a-1e2f3a4b5c6d", "title": "Walk", "dueDate": "2025-03-10T08:00:00.000Z",
  "isCompleted": true, "completedAt": "2025-03-10T09:30:00Z", "createdAt": "2025-03-01T00:00:00.000Z",
  "lastModified": "2025-03-10T09:30:00.250Z", "sortOrder": 4, "notes": "a/b",
  "seriesId": "00112233-4455-6677-8899-AABBCCDDEEFF", "repeatRule": {"cadence": "weekly", "weekdays": [2]},
  "isRecurrenceCopy": true, "repeatSeries": "00112233-4455-6677-8899-AABBCCDDEEFF",
  "repeat": {"every": "week", "weekdays": [2], "day": "2025-03-10", "set": 1741600000000, "hue": 3},
  "unknown": 1
})";

Todo minimalTodo()
{
    Todo todo;
    todo.id = *Uuid::fromString(u"9F3C2A10-5B7E-4D21-8C6A-1E2F3A4B5C6D");
    todo.title = "Walk";
    todo.dueDate = Date::fromSecondsSince1970(1741593600);
    todo.createdAt = Date::fromSecondsSince1970(1740787200);
    todo.lastModified = Date::fromSecondsSince1970(1741599000.25);
    return todo;
}

QJsonObject without(QJsonObject o, const char* key)
{
    o.remove(QString::fromLatin1(key));
    return o;
}

QJsonObject with(QJsonObject o, const char* key, QJsonValue value)
{
    o.insert(QString::fromLatin1(key), value);
    return o;
}

} // namespace

TEST(Todo, ReadsAndWritesEveryField)
{
    const auto todo = Todo::fromJson(object(fullDocument));
    ASSERT_TRUE(todo.ok()) << todo.error().message.toStdString();
    EXPECT_EQ(todo->id.uuidString(), "9F3C2A10-5B7E-4D21-8C6A-1E2F3A4B5C6D");
    EXPECT_EQ(todo->completedAt, Date::fromSecondsSince1970(1741599000));
    EXPECT_EQ(todo->sortOrder, 4);
    EXPECT_EQ(todo->repeatRule->weekdays, std::vector<std::int64_t>{2});
    EXPECT_TRUE(todo->isRecurrenceCopy);
    EXPECT_EQ(todo->repeatRuleInBlob->setAt, 1741600000000);
    EXPECT_EQ(todo->repeatRuleInBlob->extras.at("hue"), JSONValue::fromInt(3));

    const QJsonObject written = todo->toJson();
    EXPECT_FALSE(written.contains("unknown"));
    EXPECT_EQ(written.value("seriesId").toString(), "00112233-4455-6677-8899-AABBCCDDEEFF");
    EXPECT_EQ(written.value("completedAt").toString(), "2025-03-10T09:30:00.000Z");
    const auto back = Todo::fromJson(written);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(*back, *todo);
    EXPECT_EQ(back->createdAt, todo->createdAt);
}

TEST(Todo, WritesOnlyTheAlwaysWrittenKeysWhenOptionalsAreAbsent)
{
    const QJsonObject written = minimalTodo().toJson();
    EXPECT_EQ(written.keys(), (QStringList{"createdAt", "dueDate", "id", "isCompleted", "isRecurrenceCopy",
                                           "lastModified", "sortOrder", "title"}));
    EXPECT_EQ(*Json::encode(written, {.sortedKeys = true}),
              R"({"createdAt":"2025-03-01T00:00:00.000Z","dueDate":"2025-03-10T08:00:00.000Z",)"
              R"("id":"9F3C2A10-5B7E-4D21-8C6A-1E2F3A4B5C6D","isCompleted":false,"isRecurrenceCopy":false,)"
              R"("lastModified":"2025-03-10T09:30:00.250Z","sortOrder":0,"title":"Walk"})");
}

TEST(Todo, RequiredAndStrictKeysFailTheWholeDocument)
{
    const QJsonObject base = object(fullDocument);
    const QJsonObject failing[] = {
        without(base, "createdAt"),
        without(base, "id"),
        with(base, "title", QJsonValue::Null),
        with(base, "isCompleted", 1),
        with(base, "sortOrder", "4"),
        with(base, "dueDate", "2025-03-10"),
        with(base, "completedAt", 5),
        with(base, "notes", true),
    };
    for (const QJsonObject& doc : failing)
        EXPECT_FALSE(Todo::fromJson(doc).ok()) << Json::encode(doc)->toStdString();

    const auto nullCompletion = Todo::fromJson(with(base, "completedAt", QJsonValue::Null));
    ASSERT_TRUE(nullCompletion.ok());
    EXPECT_FALSE(nullCompletion->completedAt);
}

TEST(Todo, LenientKeysReadAsAbsentAndKeepTheRest)
{
    const QJsonObject base = object(fullDocument);
    const auto expected = *Todo::fromJson(base);
    struct Case { const char* key; QJsonValue value; };
    const Case cases[] = {
        {"repeat", QJsonObject{{"weekdays", QJsonArray{2}}}},  // no "every"
        {"repeat", "weekly"},
        {"repeatRule", QJsonObject{{"weekdays", QJsonArray{2}}}},  // no "cadence"
        {"repeatRule", QJsonObject{{"cadence", "x"}, {"anchorDay", "1"}}},
        {"seriesId", "not-a-uuid"},
        {"repeatSeries", 7},
        {"isRecurrenceCopy", "yes"},
    };
    for (const Case& c : cases) {
        const auto todo = Todo::fromJson(with(base, c.key, c.value));
        ASSERT_TRUE(todo.ok()) << c.key;
        Todo wanted = expected;
        const QString key = QString::fromLatin1(c.key);
        if (key == "repeat") wanted.repeatRuleInBlob.reset();
        if (key == "repeatRule") wanted.repeatRule.reset();
        if (key == "seriesId") wanted.seriesId.reset();
        if (key == "repeatSeries") wanted.repeatSeries.reset();
        if (key == "isRecurrenceCopy") wanted.isRecurrenceCopy = false;
        EXPECT_EQ(*todo, wanted) << c.key;
    }
    EXPECT_FALSE(Todo::fromJson(without(base, "isRecurrenceCopy"))->isRecurrenceCopy);
}

TEST(Todo, EqualityIgnoresCreatedAtAndComparesCanonicalText)
{
    Todo a = minimalTodo();
    Todo b = a;
    b.createdAt = b.createdAt.addingSeconds(100);
    EXPECT_EQ(a, b);
    b.lastModified = b.lastModified.addingSeconds(0.001);
    EXPECT_NE(a, b);

    Todo composed = minimalTodo(), decomposed = minimalTodo();
    composed.title = QString::fromUtf8("Caf\xC3\xA9");
    decomposed.title = QString::fromUtf8("Cafe\xCC\x81");
    EXPECT_EQ(composed, decomposed);

    Todo emptyRule = a, absentRule = a;
    emptyRule.repeatRule = TodoRepeatRule{"weekly", std::vector<std::int64_t>{}, {}, {}, {}};
    absentRule.repeatRule = TodoRepeatRule{"weekly", std::nullopt, {}, {}, {}};
    EXPECT_NE(emptyRule, absentRule);
}

TEST(Todo, SeriesRuleNeedsASeries)
{
    Todo todo = minimalTodo();
    todo.repeatRuleInBlob = TodoRepeat::weekly({2}, *TodoRepeatDay::make(2025, 3, 10));
    EXPECT_FALSE(todo.seriesRule());
    todo.repeatSeries = todo.id;
    EXPECT_EQ(todo.seriesRule(), todo.repeatRuleInBlob);
}

// The rules stand apart from the to-do's other fields, yet a copy is a value of its own.
TEST(Todo, CopiesKeepTheirOwnRules)
{
    Todo original = minimalTodo();
    original.repeatRuleInBlob = TodoRepeat::weekly({2}, *TodoRepeatDay::make(2025, 3, 10));
    original.repeatRule = TodoRepeatRule{"weekly", std::vector<std::int64_t>{2}, {}, {}, {}};
    Todo copy = original;
    EXPECT_EQ(copy, original);
    copy.repeatRuleInBlob->weekdays = std::vector<std::int64_t>{5};
    copy.repeatRule->cadence = "monthly";
    EXPECT_EQ(original.repeatRuleInBlob->weekdays, std::vector<std::int64_t>{2}) << "the copy shares no rule";
    EXPECT_EQ(original.repeatRule->cadence, "weekly");
    EXPECT_NE(copy, original);

    Todo assigned = minimalTodo();
    assigned = original;
    EXPECT_EQ(assigned, original);
    assigned.repeatRuleInBlob = std::nullopt;
    EXPECT_FALSE(assigned.repeatRuleInBlob);
    EXPECT_TRUE(original.repeatRuleInBlob);
    const std::optional<TodoRepeat> read = original.repeatRuleInBlob;
    assigned.repeatRuleInBlob = read;
    EXPECT_EQ(assigned.repeatRuleInBlob, read);
    Todo moved = std::move(assigned);
    EXPECT_EQ(moved, original);
}

} // namespace todoTests
