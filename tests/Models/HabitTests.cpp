#include "TevMac/Models/Habit.h"
#include "TevMac/Models/HabitNoteDraft.h"
#include "Platform/Foundation/Locale.h"

#include <gtest/gtest.h>

// Each test file keeps its helpers to itself (the tests build in unity batches).
namespace habitTests {

using namespace tev;

namespace {

Date t(double seconds) { return Date::fromSecondsSince1970(seconds); }
QJsonObject object(const char* json) { return Json::decodeObject(QByteArray(json)).valueOr({}); }

const char* habitDocument = R"({"id":"AAAAAAAA-0000-4000-8000-000000000001","title":"Run",
  "createdAt":"2024-01-01T00:00:00.000Z","lastModified":"2024-01-02T00:00:00.000Z","isArchived":false,
  "sortOrder":3,"scheduledWeekdays":[6,2],"unknown":true})";

QJsonObject with(const char* key, QJsonValue value)
{
    QJsonObject o = object(habitDocument);
    o.insert(QString::fromLatin1(key), value);
    return o;
}

HabitNote note(const char* id, double created, double modified, const char* text, std::optional<double> deleted = {})
{
    return HabitNote{*Uuid::fromString(QString::fromLatin1(id)), t(created), t(modified), QString::fromUtf8(text),
                     deleted ? std::optional<Date>(t(*deleted)) : std::nullopt};
}

const char* noteA = "AAAAAAAA-0000-4000-8000-000000000001";
const char* noteB = "BBBBBBBB-0000-4000-8000-000000000002";

} // namespace

TEST(HabitJson, quitValuesAndSeriesReadLeniently)
{
    Result<Habit> plain = Habit::fromJson(object(habitDocument));
    ASSERT_TRUE(plain.ok());
    EXPECT_FALSE(plain->isQuitHabit());
    EXPECT_FALSE(plain->quitState());
    EXPECT_FALSE(plain->toJson().contains("quit"));
    EXPECT_EQ(plain->scheduledWeekdays, (std::vector<int>{6, 2})); // kept as decoded

    for (QJsonValue odd : {QJsonValue(4), QJsonValue("text"), QJsonValue(QJsonArray{1, 2})}) {
        Result<Habit> habit = Habit::fromJson(with("quit", odd));
        ASSERT_TRUE(habit.ok());
        EXPECT_TRUE(habit->isQuitHabit());
        ASSERT_TRUE(habit->quitState() && habit->quitState()->asUnreadable());
        EXPECT_EQ(habit->toJson().value("quit"), odd);
    }
    EXPECT_FALSE(Habit::fromJson(with("quit", QJsonValue::Null))->isQuitHabit());
    EXPECT_TRUE(Habit::fromJson(with("quit", QJsonObject{}))->quit.has_value());
    EXPECT_FALSE(Habit::fromJson(with("calendarSeries", "nope"))->calendarSeries);
    EXPECT_TRUE(Habit::fromJson(with("slipDays", QJsonArray{5})).ok());
    EXPECT_EQ(Habit::fromJson(with("scheduledWeekdays", QJsonArray{}))->scheduledWeekdays, std::vector<int>{});
}

TEST(HabitJson, failuresAndEquality)
{
    QJsonObject missing = object(habitDocument);
    missing.remove("sortOrder");
    EXPECT_FALSE(Habit::fromJson(missing).ok());
    EXPECT_FALSE(Habit::fromJson(with("slipDays", "x")).ok());
    const QJsonObject badNote{{"id", noteA}, {"createdAt", "2024-01-01T00:00:00Z"}, {"modifiedAt", "2024-01-01T00:00:00Z"}};
    EXPECT_FALSE(Habit::fromJson(with("notes", QJsonArray{badNote})).ok());

    Habit a = *Habit::fromJson(object(habitDocument));
    Habit b = a;
    b.createdAt = t(1);
    EXPECT_EQ(a, b);
    b.lastModified = t(2);
    EXPECT_NE(a, b);
    a.notes = {note(noteA, 1, 2, "hi")};
    a.quit = QuitRecord{}.tidied();
    EXPECT_EQ(*Habit::fromJson(a.toJson()), a);
}

TEST(HabitWeekdays, columnAndPlaces)
{
    using V = std::optional<std::vector<int>>;
    struct Case {
        const char* text;
        V days;
    } cases[] = {{"2,,4", std::vector<int>{2, 4}}, {" 2,4", std::vector<int>{4}}, {"7,1,1", std::vector<int>{1, 7}},
                 {"+3", std::vector<int>{3}},      {"1,2,3,4,5,6,7", std::nullopt}, {"0,8", std::nullopt},
                 {"", std::nullopt},               {"99999999999,5", std::vector<int>{5}}};
    for (const Case& c : cases)
        EXPECT_EQ(Habit::weekdays(QString::fromLatin1(c.text)), c.days) << c.text;
    EXPECT_EQ(Habit::weekdaysColumnText(std::vector<int>{3, 1, 3}), QString("1,3"));
    EXPECT_FALSE(Habit::weekdaysColumnText(std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_FALSE(Habit::weekdaysColumnText(std::vector<int>{}));
    EXPECT_EQ(Habit::weekdayPlace(1, 2), 6);
    EXPECT_EQ(Habit::weekdayPlace(2, 2), 0);
    EXPECT_EQ(Habit::weekdayPlace(1, 1), 0);
}

TEST(HabitWeekdays, scheduleSentence)
{
    ScopedLocaleOverride english(Locale("en_US"));
    using V = std::optional<std::vector<int>>;
    const std::pair<V, const char*> cases[] = {
        {std::nullopt, "Every day"},
        {std::vector<int>{}, "Every day"},
        {std::vector<int>{0, 8}, "Every day"},
        {std::vector<int>{6, 2, 3, 5, 4, 4}, "On weekdays"},
        {std::vector<int>{7, 1}, "On weekends"},
        {std::vector<int>{3}, "On Tuesdays"},
        {std::vector<int>{2, 4, 6}, "On Mondays, Wednesdays, and Fridays"},
    };
    for (const auto& [days, sentence] : cases)
        EXPECT_EQ(Habit::scheduleSentence(days, 1), QString::fromUtf8(sentence));
    EXPECT_EQ(Habit::scheduleSentence(std::vector<int>{1, 2}, 1), "On Sundays and Mondays");
    EXPECT_EQ(Habit::scheduleSentence(std::vector<int>{1, 2}, 2), "On Mondays and Sundays");
}

TEST(HabitNotes, editsStampWholeSecondsAndKeepOrder)
{
    const std::vector<HabitNote> one = HabitNote::appending("first", std::nullopt, t(100.7));
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].createdAt, t(100));
    EXPECT_EQ(one[0].modifiedAt, t(100));

    std::vector<HabitNote> list{note(noteB, 50, 50, "b"), note(noteA, 50, 50, "a")};
    HabitNote::sortInStoredOrder(list);
    EXPECT_EQ(list[0].text, "a");
    EXPECT_EQ(HabitNote::visible(list)[0].text, "b");

    auto edited = HabitNote::editing(list[0].id, "x", list, t(60.2));
    edited = HabitNote::editing(list[0].id, "y", edited, t(60.9));
    EXPECT_EQ(edited[0].modifiedAt, t(61));
    const auto ahead = HabitNote::editing(list[0].id, "z", std::vector<HabitNote>{note(noteA, 50, 500, "a")}, t(60));
    EXPECT_EQ(ahead[0].modifiedAt, t(501));

    const auto deleted = HabitNote::deleting(list[0].id, list, t(70));
    EXPECT_TRUE(deleted[0].text.isEmpty());
    EXPECT_EQ(deleted[0].deletedAt, t(70));
    EXPECT_EQ(HabitNote::editing(list[0].id, "q", deleted, t(80)), deleted);
    EXPECT_EQ(HabitNote::deleting(list[0].id, deleted, t(80)), deleted);
    EXPECT_EQ(HabitNote::restoring(list[1], list, t(80)), list);
    const auto restored = HabitNote::restoring(list[0], deleted, t(70));
    EXPECT_EQ(restored[0].text, "a");
    EXPECT_FALSE(restored[0].deletedAt);
    EXPECT_EQ(restored[0].modifiedAt, t(71));
}

TEST(HabitNotes, mergeAndSameness)
{
    const auto mergedText = [](std::vector<HabitNote> l, std::vector<HabitNote> r) {
        return HabitNote::merged(l, r)->front();
    };
    EXPECT_EQ(mergedText({note(noteA, 1, 5, "b")}, {note(noteA, 1, 5, "a")}).text, "b");
    EXPECT_EQ(mergedText({note(noteA, 1, 5, "a")}, {note(noteA, 1, 5, "b")}).text, "b");
    EXPECT_TRUE(mergedText({note(noteA, 1, 5, "a")}, {note(noteA, 1, 5, "", 5)}).deletedAt);
    EXPECT_FALSE(mergedText({note(noteA, 1, 6, "a")}, {note(noteA, 1, 5, "", 5)}).deletedAt);
    EXPECT_FALSE(HabitNote::merged(std::nullopt, std::nullopt));
    EXPECT_EQ(HabitNote::merged(std::nullopt, std::vector<HabitNote>{}), std::vector<HabitNote>{});

    const std::vector<HabitNote> base{note(noteA, 1, 5, "a")};
    EXPECT_TRUE(HabitNote::sameNotes(base, std::vector<HabitNote>{note(noteA, 9, 5.4, "a")}));
    EXPECT_FALSE(HabitNote::sameNotes(base, std::vector<HabitNote>{note(noteA, 1, 5.5, "a")}));
    EXPECT_TRUE(HabitNote::sameNotes(std::vector<HabitNote>{note(noteA, 1, 5, "", 7)},
                                     std::vector<HabitNote>{note(noteA, 1, 5, "", 9)}));
    EXPECT_FALSE(HabitNote::sameNotes(std::vector<HabitNote>{}, std::nullopt));
}

TEST(HabitNotes, columnForms)
{
    EXPECT_EQ(HabitNote::encodeList(std::vector<HabitNote>{}), QByteArray("[]"));
    EXPECT_FALSE(HabitNote::encodeList(std::nullopt));
    const std::vector<HabitNote> list{note(noteA, 978307200 + 10, 978307200 + 10.5, "a/b")};
    EXPECT_EQ(*HabitNote::encodeList(list),
              QByteArray(R"([{"createdAt":10,"id":"AAAAAAAA-0000-4000-8000-000000000001","modifiedAt":10.5,"text":"a\/b"}])"));
    EXPECT_EQ(HabitNote::decodeList(HabitNote::encodeList(list)), list);
}

// One unreadable note must not make the column read as empty and be overwritten next time.
TEST(HabitNotes, unreadableColumnIsKeptWhole)
{
    const QByteArray stored = R"([{"id":"AAAAAAAA-0000-4000-8000-000000000001","createdAt":1,"modifiedAt":1,"text":"kept"},{"id":"x"}])";
    const HabitNoteColumn column = HabitNoteColumn::read(stored);
    EXPECT_TRUE(column.isUnreadable());
    EXPECT_FALSE(column.editableNotes().ok());
    EXPECT_EQ(column.editableNotes().error().code, "habit_notes_unreadable");
    EXPECT_EQ(column.data(), stored);

    const HabitNoteColumn readable = HabitNoteColumn::read(QByteArray("[]"));
    EXPECT_FALSE(readable.isUnreadable());
    EXPECT_EQ(readable.editableNotes().value(), std::vector<HabitNote>{});
    EXPECT_FALSE(HabitNoteColumn::read(std::nullopt).data());
}

TEST(HabitNoteDrafts, readingAndReplacing)
{
    const Uuid a = *Uuid::fromString(QString::fromLatin1(noteA));
    const Uuid b = *Uuid::fromString(QString::fromLatin1(noteB));
    EXPECT_EQ(HabitNoteDraft::list(QByteArray(R"({"text":"old form"})")).size(), 1u);
    EXPECT_TRUE(HabitNoteDraft::list(QByteArray("garbage")).empty());
    EXPECT_FALSE(HabitNoteDraft::replacing(HabitNoteDraft{std::nullopt, " \n "}, std::nullopt, std::nullopt, {}));

    std::optional<QByteArray> data = HabitNoteDraft::replacing(HabitNoteDraft{{}, "new"}, std::nullopt, std::nullopt, {});
    data = HabitNoteDraft::replacing(HabitNoteDraft{{}, "edit b"}, b, data, {b});
    data = HabitNoteDraft::replacing(HabitNoteDraft{{}, "edit a"}, a, data, {a, b});
    EXPECT_EQ(HabitNoteDraft::list(data).size(), 3u);
    EXPECT_EQ(HabitNoteDraft::list(data).front().text, "new"); // the new note's draft sorts first
    EXPECT_EQ(HabitNoteDraft::draft(std::nullopt, data)->text, "new");
    EXPECT_EQ(HabitNoteDraft::draft(b, data)->text, "edit b");
    // b was deleted meanwhile: its draft goes at the next replacement of any draft.
    data = HabitNoteDraft::replacing(HabitNoteDraft{{}, "edit a again"}, a, data, {a});
    EXPECT_FALSE(HabitNoteDraft::draft(b, data));
    EXPECT_EQ(HabitNoteDraft::list(data).size(), 2u);
}

TEST(HabitSlipDays, foldAndColumn)
{
    EXPECT_TRUE(HabitSlipDay::isValidDay("2024-02-31"));
    for (const char* bad : {"2024-2-05", "2024-02-05T", "", "0000-01-01", "2024-13-01", "2024-01-00", "２０２４-01-01"})
        EXPECT_FALSE(HabitSlipDay::isValidDay(QString::fromUtf8(bad))) << bad;

    const std::vector<HabitSlipDay> days{{"2024-03-05", false, t(10)}, {"2024-03-05", true, t(10)},
                                         {"2024-03-01", true, t(10)},  {"2024-03-01", false, t(11)},
                                         {"2024-3-05", true, t(99)},   {"", true, t(99)}};
    const std::vector<HabitSlipDay> folded = HabitSlipDay::folded(days);
    ASSERT_EQ(folded.size(), 2u);
    EXPECT_EQ(folded[0], (HabitSlipDay{"2024-03-01", false, t(11)}));
    EXPECT_EQ(folded[1], (HabitSlipDay{"2024-03-05", true, t(10)}));
    EXPECT_TRUE(HabitSlipDay::sameSlipDays(days, folded));

    EXPECT_EQ(HabitSlipDay::encodeList(std::vector<HabitSlipDay>{}), QString("[]"));
    EXPECT_EQ(HabitSlipDay::encodeList(std::vector<HabitSlipDay>{{"2024-01-01", true, Date::fromSecondsSince2001(5)}}),
              QString(R"([{"day":"2024-01-01","modifiedAt":5,"slipped":true}])"));
    EXPECT_FALSE(HabitSlipDay::decodeList(QString("nope")));
    const auto partial = HabitSlipDay::decodeList(QString(R"([{"day":"2024-01-01"}])"));
    ASSERT_TRUE(partial && partial->size() == 1);
    EXPECT_EQ(partial->front(), (HabitSlipDay{"2024-01-01", false, Date::distantPast()}));
}

} // namespace habitTests
