#include "TevMac/Models/QuitLogic.h"
#include "TevMac/Models/QuitRecord.h"

#include <gtest/gtest.h>

// Each test file keeps its helpers to itself (the tests build in unity batches).
namespace quitRecordTests {

using namespace tev;

namespace {

const Uuid idA = *Uuid::fromString(u"AAAAAAAA-0000-4000-8000-000000000001");
const Uuid idB = *Uuid::fromString(u"BBBBBBBB-0000-4000-8000-000000000002");
const Uuid idC = *Uuid::fromString(u"CCCCCCCC-0000-4000-8000-000000000003");

Date t(double seconds) { return Date::fromSecondsSince1970(seconds); }

QuitRecord read(const char* json)
{
    Result<QuitRecord> record = QuitRecord::decode(QByteArray(json));
    EXPECT_TRUE(record.ok()) << json;
    return record.valueOr({});
}

QByteArray written(const QuitRecord& record) { return record.encoded().value_or("<none>"); }

QuitSlip slip(Uuid id, double at, double atSet)
{
    QuitSlip s;
    s.id = id;
    s.at = t(at);
    s.atSet = t(atSet);
    return s;
}

QuitRecord recordWith(std::vector<QuitSlip> slips, std::optional<double> since = std::nullopt)
{
    QuitRecord r;
    if (since)
        r.since = QuitSince{t(*since), t(*since), {}};
    for (QuitSlip& s : slips)
        r.slips.push_back({s});
    return r.tidied();
}

} // namespace

// A document a newer version wrote: unknown keys at every level, a foreign slip, words in an
// unexpected form. Written with sorted keys and escaped slashes it comes back byte for byte.
TEST(QuitRecordJson, fixtureWithUnknownsRoundTripsByteForByte)
{
    const QByteArray fixture =
        R"({"future":{"a\/b":[1,2.5,null,true]},"since":{"at":"2024-03-05T14:07:00.000Z","set":"2024-03-05T14:07:01.000Z","zone":"Europe\/Berlin"},)"
        R"("slips":[{"at":"2024-03-06T08:00:00.000Z","atSet":"2024-03-06T08:00:00.000Z","id":"AAAAAAAA-0000-4000-8000-000000000001","lesson":{"rich":"x"},"mood":3},)"
        R"("a string slip",{"deleted":true,"note":"no id"}],"why":"Health","whySet":"2024-03-05T14:07:02.000Z"})";
    const QuitRecord record = read(fixture.constData());
    ASSERT_EQ(record.slips.size(), 3u);
    EXPECT_TRUE(record.slips[0].slip());
    EXPECT_TRUE(record.slips[0].slip()->lessonWords->asRaw());
    EXPECT_TRUE(record.slips[1].foreign());
    EXPECT_TRUE(record.slips[2].foreign());
    EXPECT_EQ(written(record), fixture);
    EXPECT_EQ(QuitState::jsonData(QuitState::fromJson(fixture)), fixture);
}

TEST(QuitRecordJson, lenientReadingTable)
{
    struct Case {
        const char* name;
        const char* in;
        const char* out;
    } cases[] = {
        {"empty object", "{}", R"({"slips":[]})"},
        {"since without set gains it", R"({"since":{"at":"2024-03-05T14:07:00Z"}})",
         R"({"since":{"at":"2024-03-05T14:07:00.000Z","set":"2024-03-05T14:07:00.000Z"},"slips":[]})"},
        {"since with numeric at kept whole", R"({"since":{"at":5}})", R"({"since":{"at":5},"slips":[]})"},
        {"deleted false is dropped",
         R"({"slips":[{"id":"aaaaaaaa-0000-4000-8000-000000000001","at":"2024-03-06T08:00:00Z","deleted":false}]})",
         R"({"slips":[{"at":"2024-03-06T08:00:00.000Z","atSet":"2024-03-06T08:00:00.000Z","id":"AAAAAAAA-0000-4000-8000-000000000001"}]})"},
        {"null unknown disappears", R"({"x":null,"y":{"b":1,"a":2}})", R"({"slips":[],"y":{"a":2,"b":1}})"},
        {"unreadable atSet written in its place",
         R"({"slips":[{"id":"AAAAAAAA-0000-4000-8000-000000000001","at":"2024-03-06T08:00:00Z","atSet":"soon"}]})",
         R"({"slips":[{"at":"2024-03-06T08:00:00.000Z","atSet":"soon","id":"AAAAAAAA-0000-4000-8000-000000000001"}]})"},
        {"offset date written in UTC", R"({"whySet":"2024-03-05T16:07:00+02:00"})",
         R"({"slips":[],"whySet":"2024-03-05T14:07:00.000Z"})"},
        {"deleted slip loses its lesson",
         R"({"slips":[{"id":"AAAAAAAA-0000-4000-8000-000000000001","at":"2024-03-06T08:00:00Z","deleted":true,"lesson":"x","lessonSet":"bad"}]})",
         R"({"slips":[{"at":"2024-03-06T08:00:00.000Z","atSet":"2024-03-06T08:00:00.000Z","deleted":true,"id":"AAAAAAAA-0000-4000-8000-000000000001"}]})"},
        {"slips not an array kept", R"({"slips":"many"})", R"({"slips":"many"})"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(written(read(c.in)), QByteArray(c.out)) << c.name;
}

TEST(QuitStateJson, unreadableAndAbsentDocuments)
{
    const std::optional<QuitState> array = QuitState::fromJson(QByteArray(R"([{"b":1,"a":2}])"));
    ASSERT_TRUE(array && array->asUnreadable());
    EXPECT_EQ(QuitState::jsonData(array), QByteArray(R"([{"a":2,"b":1}])"));
    EXPECT_FALSE(QuitState::fromJson(QByteArray("not json")));
    EXPECT_FALSE(QuitState::fromJson(std::nullopt));
    EXPECT_FALSE(QuitState::jsonData(std::nullopt));
}

TEST(QuitRecordMerge, tiesBreakTheSameWayOnBothDevices)
{
    QuitRecord l = recordWith({});
    QuitRecord p = recordWith({});
    l.whyWords = QuitWords::text("apples");
    p.whyWords = QuitWords::text("pears");
    l.whySet = p.whySet = t(100);
    l.extras["shared"] = TodoRepeatExtra::string("b");
    p.extras["shared"] = TodoRepeatExtra::string("a");
    l.extras["localOnly"] = TodoRepeatExtra::integer(1);
    const QuitRecord lp = *QuitRecord::merged(l, p);
    const QuitRecord pl = *QuitRecord::merged(p, l);
    EXPECT_EQ(lp, pl);
    EXPECT_EQ(*lp.whyWords->asText(), "pears");
    EXPECT_EQ(lp.extras.at("shared"), TodoRepeatExtra::string("b"));
    EXPECT_EQ(lp.extras.at("localOnly"), TodoRepeatExtra::integer(1));
}

TEST(QuitRecordMerge, valueByValueRules)
{
    // Deleted on one side, given a lesson on the other: deleted, no lesson.
    QuitSlip deleted = slip(idA, 1000, 1000);
    deleted.deleted = true;
    QuitSlip lessoned = slip(idA, 1000, 1000);
    lessoned.lessonWords = QuitWords::text("walk instead");
    lessoned.lessonSet = t(2000);
    QuitRecord merged = *QuitRecord::merged(recordWith({deleted}), recordWith({lessoned}));
    ASSERT_EQ(merged.slips.size(), 1u);
    EXPECT_TRUE(merged.slips[0].slip()->deleted);
    EXPECT_FALSE(merged.slips[0].slip()->lessonWords);

    // A clearing with a later set time wins; a present set time beats a missing one.
    QuitRecord written = recordWith({});
    written.whyWords = QuitWords::text("health");
    written.whySet = t(100);
    QuitRecord cleared = recordWith({});
    cleared.whySet = t(200);
    merged = *QuitRecord::merged(written, cleared);
    EXPECT_FALSE(merged.whyWords);
    EXPECT_EQ(merged.whySet, t(200));
    QuitRecord unstamped = recordWith({});
    unstamped.whyWords = QuitWords::text("zzz");
    EXPECT_EQ(*QuitRecord::merged(unstamped, written)->whyWords->asText(), "health");

    // A moment whose set time is kept raw loses to the readable copy.
    QuitSlip raw = slip(idB, 5000, 9000);
    raw.extras["atSet"] = TodoRepeatExtra::string("later");
    const QuitSlip readable = slip(idB, 3000, 1);
    EXPECT_EQ(QuitSlip::merged(raw, readable).at, t(3000));
    EXPECT_FALSE(QuitSlip::merged(raw, readable).extras.contains("atSet"));

    // Merging with itself gives the tidied record; with none, the other side.
    const QuitRecord self = recordWith({slip(idA, 10, 10)}, 5);
    EXPECT_EQ(*QuitRecord::merged(self, self), self);
    EXPECT_EQ(*QuitRecord::merged(std::nullopt, self), self);
}

TEST(QuitRecordMerge, slipListNormalisation)
{
    // Duplicates collapse and the list is ordered by id text, whatever the moments.
    const QuitRecord r = recordWith({slip(idC, 1, 1), slip(idA, 3, 3), slip(idC, 2, 2)});
    ASSERT_EQ(r.slips.size(), 2u);
    EXPECT_EQ(r.slips[0].slip()->id, idA);
    EXPECT_EQ(r.slips[1].slip()->id, idC);
    EXPECT_EQ(r.slips[1].slip()->at, t(2)); // the later atSet won

    // A foreign copy replaces the known one and inherits its deletion.
    QuitSlip known = slip(idA, 10, 10);
    known.deleted = true;
    QuitRecord mixed;
    mixed.slips.push_back({known});
    TodoRepeatExtra::Object raw{{"id", TodoRepeatExtra::string(idA.uuidString())}, {"shape", TodoRepeatExtra::integer(7)}};
    mixed.slips.push_back({QuitForeignSlip::fromRaw(TodoRepeatExtra::object(raw))});
    mixed = mixed.tidied();
    ASSERT_EQ(mixed.slips.size(), 1u);
    ASSERT_TRUE(mixed.slips[0].foreign());
    EXPECT_TRUE(mixed.slips[0].foreign()->deleted);
}

TEST(QuitStateEquivalence, wholeSecondsAndKinds)
{
    const QuitRecord a = recordWith({slip(idA, 100.2, 100.7)}, 50.1);
    const QuitRecord b = recordWith({slip(idA, 100.9, 100.0)}, 50.8);
    EXPECT_TRUE(QuitState::equivalent(QuitState::record(a), QuitState::record(b)));
    EXPECT_FALSE(QuitState::equivalent(QuitState::record(a), QuitState::record(recordWith({}, 50))));
    EXPECT_FALSE(QuitState::equivalent(QuitState::record(a), std::nullopt));
    EXPECT_TRUE(QuitState::equivalent(std::nullopt, std::nullopt));
    EXPECT_TRUE(QuitState::equivalent(QuitState::unreadable(TodoRepeatExtra::integer(3)),
                                      QuitState::unreadable(TodoRepeatExtra::integer(3))));
}

TEST(QuitRecordEdits, settingWhyStampsAndKeepsRawWords)
{
    QuitRecord r = recordWith({});
    const Date now = t(1000.6);
    QuitRecord once = r.settingWhy(QString("  health \n"), now);
    EXPECT_EQ(*once.whyWords->asText(), "health");
    EXPECT_EQ(once.whySet, t(1000));
    EXPECT_EQ(once.settingWhy(QString("health  "), now), once); // same words: nothing stamped
    const QuitRecord twice = once.settingWhy(QString("money"), now);
    EXPECT_EQ(twice.whySet, t(1001));
    EXPECT_EQ(twice.settingWhy(QString("time"), t(10)).whySet, t(1002)); // clock set back
    const QuitRecord cleared = twice.settingWhy(std::nullopt, now);
    EXPECT_FALSE(cleared.whyWords);
    EXPECT_EQ(cleared.whySet, t(1002));

    QuitRecord raw = r;
    raw.whyWords = QuitWords::raw(TodoRepeatExtra::integer(1));
    EXPECT_EQ(raw.settingWhy(QString("  "), now), raw);
    EXPECT_EQ(*raw.settingWhy(QString("text"), now).whyWords->asText(), "text");
}

TEST(QuitRecordEdits, deletingSlip)
{
    QuitSlip s = slip(idA, 10, 11);
    s.lessonWords = QuitWords::text("x");
    s.lessonSet = t(12);
    const QuitRecord r = recordWith({s});
    const QuitRecord d = r.deletingSlip(idA);
    EXPECT_TRUE(d.slips[0].slip()->deleted);
    EXPECT_FALSE(d.slips[0].slip()->lessonWords);
    EXPECT_EQ(d.slips[0].slip()->atSet, t(11));
    EXPECT_EQ(d.deletingSlip(idA), d);
    EXPECT_EQ(r.deletingSlip(idB), r);
}

TEST(QuitRecordEdits, movingBoundaries)
{
    using QuitLogic::Boundary;
    const Date now = t(10000.5);
    const QuitRecord r = recordWith({slip(idA, 2000, 2000), slip(idB, 4000, 3000), slip(idC, 6000, 2500)}, 1000);

    // The start cannot pass the first live slip nor the present.
    EXPECT_EQ(r.moving({Boundary::since(), t(3000)}, t(0), now).since->at, t(2000));
    const QuitRecord bare = recordWith({});
    const QuitRecord started = bare.moving({Boundary::since(), t(99999)}, t(0), now);
    EXPECT_EQ(started.since->at, t(10000));
    EXPECT_EQ(started.since->set, t(10000));

    // A middle slip is held between its neighbours; the last may not pass the present.
    auto movedAt = [&](Uuid id, double to) {
        const QuitRecord m = r.moving({Boundary::ofSlip(id), t(to)}, t(0), now);
        for (const QuitSlipEntry& e : m.slips)
            if (e.slip() && e.slip()->id == id)
                return e.slip()->at;
        return Date();
    };
    EXPECT_EQ(movedAt(idB, 500), t(2000));
    EXPECT_EQ(movedAt(idB, 7000), t(5999));
    EXPECT_EQ(movedAt(idC, 50000), t(10000));

    // The new atSet follows the latest of all live slips.
    const QuitRecord m = r.moving({Boundary::ofSlip(idA), t(1500)}, t(0), t(100));
    EXPECT_EQ(m.slips[0].slip()->atSet, t(3001));

    // A move within the same whole second changes nothing.
    EXPECT_EQ(r.moving({Boundary::ofSlip(idB), t(4000.7)}, t(0), now), r);
}

// Two devices merging the same pair reach the same record, whichever side is local.
TEST(QuitRecordMerge, symmetricOnRichRecords)
{
    QuitSlip mine = slip(idA, 100, 100);
    mine.lessonWords = QuitWords::text("walk");
    mine.lessonSet = t(50);
    mine.extras["mood"] = TodoRepeatExtra::string("ok");
    QuitSlip theirs = slip(idA, 100, 100);
    theirs.lessonWords = QuitWords::raw(TodoRepeatExtra::integer(4));
    theirs.lessonSet = t(50);
    theirs.extras["mood"] = TodoRepeatExtra::string("good");
    QuitRecord l = recordWith({mine, slip(idB, 300, 300)}, 10);
    QuitRecord p = recordWith({theirs, slip(idC, 200, 200)}, 10);
    l.since->extras["set"] = TodoRepeatExtra::string("raw");
    l.slips.push_back({QuitForeignSlip::fromRaw(TodoRepeatExtra::string("zeta"))});
    p.slips.push_back({QuitForeignSlip::fromRaw(TodoRepeatExtra::string("alpha"))});
    l = l.tidied();
    p = p.tidied();
    const QuitRecord lp = *QuitRecord::merged(l, p);
    EXPECT_EQ(lp, *QuitRecord::merged(p, l));
    EXPECT_EQ(written(lp), written(*QuitRecord::merged(p, l)));
    ASSERT_EQ(lp.slips.size(), 5u);
    EXPECT_EQ(*lp.slips[0].slip()->lessonWords->asText(), "walk"); // text beats raw on equal set times
    EXPECT_EQ(lp.slips[0].slip()->extras.at("mood"), TodoRepeatExtra::string("ok"));
    EXPECT_FALSE(lp.since->extras.contains("set")); // a readable set time beats a kept one
}

} // namespace quitRecordTests
