#include "TevMac/Models/GroceryDocument.h"
#include "TevMac/Store/NoteGrocery.h"

#include <gtest/gtest.h>

using namespace tev;

namespace {
const QString milk = "6F1C2E3A-0B1D-4C5E-8F90-A1B2C3D4E5F6";
const QString eggs = "0A1B2C3D-4E5F-4A6B-8C7D-E8F901234567";
} // namespace

TEST(NoteGroceryFacts, NullDatesReadAsAbsentLikeTheModel)
{
    const QByteArray bytes = QStringLiteral(R"({"version":1,"items":[)"
                                            R"({"id":"%1","name":"Milk","stagedAt":700000000,"crossedAt":null},)"
                                            R"({"id":"%2","name":"Eggs","stagedAt":null,"crossedAt":700000001}]})")
                                 .arg(milk, eggs)
                                 .toUtf8();
    const auto onList = groceryOnListMap(bytes);
    ASSERT_TRUE(onList);
    EXPECT_EQ(onList->size(), 2);
    EXPECT_EQ(groceryItemCount(bytes), 2);
    EXPECT_EQ(groceryPlainText(bytes), "Milk\nEggs");
    const auto model = GroceryDocument::decode(bytes);
    ASSERT_TRUE(model);
    EXPECT_TRUE(model->items[0].isOnList());
    EXPECT_FALSE(model->items[1].isOnList());
}

TEST(NoteGroceryFacts, UnreadableOrAbsentBytesGiveNoFacts)
{
    const QList<std::optional<QByteArray>> cases = {std::nullopt, QByteArray("not json"),
                                                    QByteArray(R"({"items":[{"id":"x","name":"a"}]})"),
                                                    QByteArray(R"({"items":[{"id":")" + milk.toUtf8() + R"(","name":"a","stagedAt":"soon"}]})")};
    for (const auto& bytes : cases) {
        EXPECT_FALSE(groceryOnListMap(bytes));
        EXPECT_FALSE(groceryPlainText(bytes));
        EXPECT_FALSE(groceryItemCount(bytes));
    }
}

TEST(NoteGroceryFacts, CanonicalBytesRoundTripUnchanged)
{
    const QByteArray bytes = QStringLiteral(R"({"items":[{"crossedAt":700000001,"id":"%1","name":"Milk"}],"version":1})")
                                 .arg(milk)
                                 .toUtf8();
    const auto list = GroceryDocument::decode(bytes);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->encode(), bytes);
}
