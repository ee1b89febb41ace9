#include "StoreTestSupport.h"

#include "TevMac/Store/TodoRowValues.h"

#include <gtest/gtest.h>

using namespace tev;
using tev::storetest::StoreFixture;

TEST(RowValues, TodoFallbacksAndDictionaryRowsAgree)
{
    StoreFixture f;
    auto row = f.context().insert<CDTodo>();
    row->setTitle(QStringLiteral("t"));
    row->setSortOrder(-4);
    row->setRepeatRuleJSON(QStringLiteral("{not json"));
    row->setRepeatJSON(QStringLiteral("{\"every\":\"week\",\"weekdays\":[2],\"day\":\"2025-03-10\",\"set\":1}"));
    const Date before = Date::now();
    const Todo a = toTodo(*row);
    const Todo b = toTodo(*row);
    EXPECT_NE(a.id, b.id) << "a missing id is drawn anew on every read";
    EXPECT_GE(a.dueDate, before);
    EXPECT_GE(a.createdAt, before);
    EXPECT_EQ(a.sortOrder, -4);
    EXPECT_FALSE(a.repeatRule) << "undecodable text reads as absent";
    EXPECT_EQ(row->repeatRuleJSON(), QStringLiteral("{not json")) << "and the column keeps its bytes";
    EXPECT_TRUE(a.repeatRuleInBlob);

    row->setId(Uuid::create());
    row->setDueDate(Date::fromSecondsSince2001(1000));
    row->setIsCompleted(true);
    auto fetched = f.context().fetchValues(CDTodo::fetchRequest().properties(todoFetchedKeys()));
    ASSERT_EQ(fetched.value().size(), 1u);
    const Todo c = todoFromFetchedValues(fetched.value()[0]);
    const Todo d = toTodo(*row);
    EXPECT_EQ(c.id, d.id);
    EXPECT_EQ(c.dueDate, d.dueDate);
    EXPECT_TRUE(c.isCompleted);
    EXPECT_EQ(c.repeatRuleInBlob, d.repeatRuleInBlob);
    EXPECT_EQ(todoRepeatFromJson(jsonString(d.repeatRuleInBlob)), d.repeatRuleInBlob) << "rule text round trip";
    EXPECT_FALSE(jsonString(std::optional<TodoRepeatRule>()));
}
