#include "TevMac/Models/JournalEntry.h"
#include "TevMac/Models/JournalQuestions.h"

#include <gtest/gtest.h>

using namespace tev;
using namespace tev::JournalQuestions;

namespace {

JournalEntry entry()
{
    JournalEntry e;
    e.id = *Uuid::fromString(u"AAAAAAAA-0000-4000-8000-000000000001");
    e.date = Date::fromSecondsSince1970(1710000000);
    e.document.blocks = {Block::make(BlockType::checklist, {InlineSpan("Slept well")})};
    e.createdAt = e.date;
    e.lastModified = e.date.addingSeconds(5);
    return e;
}

} // namespace

TEST(JournalEntry, documentFormAndEquality)
{
    const JournalEntry e = entry();
    const QJsonObject json = e.toJson().value();
    EXPECT_EQ(json.keys(), (QStringList{"createdAt", "date", "document", "id", "lastModified"}));
    EXPECT_TRUE(json.value("document").isObject());
    EXPECT_EQ(JournalEntry::fromJson(json).value(), e);

    QJsonObject extra = json;
    extra.insert("mood", 3);
    EXPECT_EQ(JournalEntry::fromJson(extra).value(), e);
    QJsonObject missing = json;
    missing.remove("document");
    EXPECT_FALSE(JournalEntry::fromJson(missing).ok());

    JournalEntry full = e;
    full.promptKind = "someday";
    full.completedAt = e.lastModified;
    EXPECT_EQ(JournalEntry::fromJson(full.toJson().value()).value(), full);

    JournalEntry checked = e;
    checked.document.blocks[0].metadata.isChecked = true;
    EXPECT_NE(checked, e);
    JournalEntryListItem a{e.id, e.date, e.createdAt, e.lastModified, "x", {}, {}};
    JournalEntryListItem b = a;
    b.plainText = "y";
    EXPECT_NE(a, b);
}

TEST(JournalQuestions, orderAndNext)
{
    EXPECT_EQ(firstUnanswered({}), Invitation::hardest);
    EXPECT_EQ(firstUnanswered({"hardest", "best", "differently", "forward", "grateful"}), std::nullopt);
    EXPECT_EQ(next("grateful", {}), Invitation::hardest);
    EXPECT_EQ(next("hardest", {"best", "differently", "forward", "grateful"}), std::nullopt);
    EXPECT_EQ(next("morning", {"hardest"}), Invitation::best);
    EXPECT_EQ(next("best", {"differently"}), Invitation::forward);
    EXPECT_EQ(invitationFromRawValue("Best"), std::nullopt);
    EXPECT_EQ(knownPromptKinds().size(), 7);
    EXPECT_TRUE(retired().contains(Invitation::change));
    EXPECT_EQ(question(Invitation::best), "What was the best part of your day?");
    EXPECT_EQ(placeholder(Invitation::grateful), QString::fromUtf8("One thing I’m grateful for is…"));

    const QHash<QString, int> ranks{{"morning", 0}, {"hardest", 1}};
    EXPECT_EQ(questionRank(QString("mind"), ranks, 7), 7);
    EXPECT_EQ(questionRank(QString("hardest"), ranks, 7), 1);
    EXPECT_EQ(questionRank(std::nullopt, ranks, 7), INT_MAX);
    EXPECT_EQ(questionRank(QString("other"), ranks, 7), INT_MAX);
}

TEST(JournalQuestions, answerTargets)
{
    const Date day = Date::fromSecondsSince2001(726000000);
    const AnswerTarget margin{std::nullopt, day};
    EXPECT_EQ(margin.id(), "margin-726000000.0");
    EXPECT_EQ((AnswerTarget{Invitation::best, day}).id(), "best-726000000.0");
    EXPECT_EQ(margin, (AnswerTarget{std::nullopt, day}));
    EXPECT_EQ(qHash(margin), qHash(AnswerTarget{std::nullopt, day}));
    EXPECT_NE(margin, (AnswerTarget{Invitation::best, day}));
}
