#include "TevMac/Models/GroceryLogic.h"
#include "TevMac/RichText/RichTextDocument.h"

#include <gtest/gtest.h>

// Each test file keeps its helpers to itself (the tests build in unity batches).
namespace groceryTests {

using namespace tev;

namespace {

Date s(double seconds) { return Date::fromSecondsSince1970(seconds); }

GroceryItem item(const char* name, std::optional<double> staged = {}, std::optional<double> crossed = {},
                 std::optional<double> named = {}, const char* id = nullptr)
{
    GroceryItem i;
    i.id = id ? *Uuid::fromString(QString::fromLatin1(id)) : Uuid::create();
    i.name = QString::fromUtf8(name);
    if (staged)
        i.stagedAt = s(*staged);
    if (crossed)
        i.crossedAt = s(*crossed);
    if (named)
        i.nameSetAt = s(*named);
    return i;
}

std::optional<GroceryDocument> decode(const char* json) { return GroceryDocument::decode(QByteArray(json)); }

const char* idA = "AAAAAAAA-0000-4000-8000-000000000001";
const char* idB = "BBBBBBBB-0000-4000-8000-000000000002";

} // namespace

TEST(GroceryDocument, readingAndWriting)
{
    EXPECT_EQ(GroceryDocument{}.encode(), QByteArray(R"({"items":[],"version":1})"));
    EXPECT_EQ(decode("{}")->items.size(), 0u);
    EXPECT_TRUE(decode(R"({"version":"seven","items":[]})"));
    EXPECT_FALSE(GroceryDocument::decode(std::nullopt));

    const auto doc = decode(R"({"version":7,"items":[
        {"id":"aaaaaaaa-0000-4000-8000-000000000001","name":"Milk","named":{"name":"Milk","at":100},"stagedAt":5.5,"x":1},
        {"id":"BBBBBBBB-0000-4000-8000-000000000002","name":"Eggs","named":{"name":"Egg","at":90},"crossedAt":7},
        {"id":"CCCCCCCC-0000-4000-8000-000000000003","name":"Tea","named":{"name":"Tea"}}]})");
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->items[0].nameSetAt, s(100));
    EXPECT_TRUE(doc->items[0].isOnList());
    EXPECT_EQ(doc->items[1].replacedNaming, (GroceryItem::Naming{"Egg", s(90)}));
    EXPECT_FALSE(doc->items[1].nameSetAt);
    EXPECT_FALSE(doc->items[2].nameSetAt || doc->items[2].replacedNaming || doc->items[2].stagedAt);
    EXPECT_EQ(doc->plainText(), "Milk\nEggs\nTea");
    EXPECT_EQ(*GroceryDocument::decode(doc->encode()), *doc);
    EXPECT_TRUE(doc->encode().contains(R"("named":{"at":90,"name":"Egg"})"));

    // Composed and decomposed spellings differ scalar for scalar.
    const auto composed = decode("{\"items\":[{\"id\":\"AAAAAAAA-0000-4000-8000-000000000001\",\"name\":\"Caf\xC3\xA9\","
                                 "\"named\":{\"name\":\"Cafe\xCC\x81\",\"at\":1}}]}");
    EXPECT_TRUE(composed->items[0].replacedNaming);

    for (const char* bad : {R"({"items":[{"name":"x"}]})", R"({"items":[{"id":"nope","name":"x"}]})",
                            R"({"items":[{"id":"AAAAAAAA-0000-4000-8000-000000000001"}]})",
                            R"({"items":[{"id":"AAAAAAAA-0000-4000-8000-000000000001","name":"x","stagedAt":"1"}]})",
                            R"({"items":{}})", "[]", "nope"})
        EXPECT_FALSE(decode(bad)) << bad;
}

TEST(GroceryLogic, stampsAndRepairedIds)
{
    EXPECT_EQ(GroceryLogic::stamp(s(100.7)), s(100));
    EXPECT_EQ(GroceryLogic::stamp(s(100.7), s(100.2)), s(101));
    EXPECT_EQ(GroceryLogic::stamp(s(100.7), s(99.9)), s(100));
    EXPECT_EQ(GroceryLogic::stamp(s(100.7), s(150.3)), s(151));

    const std::vector<GroceryItem> twins{item("Milk", {}, {}, {}, idA), item("Eggs", {}, {}, {}, idA)};
    const auto repaired = GroceryLogic::repairingDuplicateIds(twins);
    EXPECT_NE(repaired[0].id, repaired[1].id);
    EXPECT_EQ(repaired, GroceryLogic::repairingDuplicateIds(twins));
    EXPECT_EQ(repaired[0].id, GroceryLogic::derivedId(twins[0]));
    EXPECT_EQ(repaired[0].id.uuidString()[14], u'5');
    const std::vector<GroceryItem> same{item("Milk", {}, {}, {}, idA), item(" Milk ", {}, {}, {}, idA)};
    const auto stuck = GroceryLogic::repairingDuplicateIds(same);
    EXPECT_EQ(stuck[0].id, stuck[1].id);
}

TEST(GroceryLogic, mergeListStateTable)
{
    struct Case {
        const char* name;
        GroceryItem local, remote;
        std::optional<bool> baseline;
        bool on;
        std::optional<double> staged, crossed;
    } cases[] = {
        {"later crossing wins", item("Milk", {}, 200), item("Milk", 150), {}, false, {}, 200},
        {"same second: off", item("Milk", {}, 200), item("Milk", 200), {}, false, {}, 200},
        {"later staging wins", item("Milk", {}, 200), item("Milk", 201), {}, true, 201, {}},
        {"usual without dates: off", item("Milk", 150), item("Milk"), {}, false, {}, {}},
        {"was on, local took it off", item("Milk", {}, 10), item("Milk", 500), true, false, {}, 10},
        {"was off, local put it back", item("Milk", 10), item("Milk", {}, 500), false, true, 10, {}},
        {"both on: later staging", item("Milk", 10), item("Milk", 20), {}, true, 20, {}},
        {"both off: later crossing", item("Milk", {}, 10), item("Milk"), {}, false, {}, 10},
    };
    for (const Case& c : cases) {
        std::optional<QHash<QString, bool>> baseline;
        if (c.baseline)
            baseline = QHash<QString, bool>{{"milk", *c.baseline}};
        for (bool remoteNewer : {false, true}) {
            const auto merged = GroceryLogic::merge({c.local}, {c.remote}, remoteNewer, baseline);
            ASSERT_EQ(merged.size(), 1u) << c.name;
            EXPECT_EQ(merged[0].isOnList(), c.on) << c.name;
            EXPECT_EQ(merged[0].stagedAt, c.staged ? std::optional<Date>(s(*c.staged)) : std::nullopt) << c.name;
            EXPECT_EQ(merged[0].crossedAt, c.crossed ? std::optional<Date>(s(*c.crossed)) : std::nullopt) << c.name;
        }
    }
}

TEST(GroceryLogic, mergeNamesIdsAndShape)
{
    const GroceryItem local = item("Milk", 1, {}, 100, idB);
    const GroceryItem remote = item(" milk", 1, {}, 100, idA);
    EXPECT_EQ(GroceryLogic::merge({local}, {remote}, false)[0].name, "Milk");
    EXPECT_EQ(GroceryLogic::merge({local}, {remote}, true)[0].name, "milk");
    EXPECT_EQ(GroceryLogic::merge({local}, {remote}, false)[0].id.uuidString(), QString::fromLatin1(idA));

    GroceryItem base = item("Oat milk", 1);
    base.replacedNaming = GroceryItem::Naming{"Milk", s(500)};
    EXPECT_EQ(GroceryLogic::merge({base}, {item("oat milk", 1, {}, 400)}, false)[0].name, "Oat milk");
    EXPECT_EQ(GroceryLogic::merge({base}, {item("oat milk", 1, {}, 600)}, false)[0].name, "oat milk");

    const auto merged = GroceryLogic::merge({item(" Eggs ", 5, 9), item("eggs", 3), item("  ", 1)}, {item("Bread", 2)}, false);
    ASSERT_EQ(merged.size(), 2u);
    EXPECT_EQ(merged[0].name, "Bread");
    EXPECT_EQ(merged[1].name, "Eggs");
    EXPECT_FALSE(merged[1].stagedAt && merged[1].crossedAt);

    // Entries ignore ids, order, surrounding spaces and fractions of seconds.
    EXPECT_EQ(GroceryLogic::entries({item("Milk", 10.2), item("Eggs", {}, 3)}),
              GroceryLogic::entries({item("Eggs ", {}, 3.9), item(" Milk", 10.7)}));
    EXPECT_EQ(GroceryLogic::onListMap({item("Milk", 1), item("milk", {}, 2)}).value("milk"), true);
}

TEST(GroceryLogic, crossingAndRenaming)
{
    GroceryItem milk = item("Milk", 500);
    auto crossed = GroceryLogic::crossOff(milk.id, {milk}, s(400.2));
    EXPECT_EQ(crossed[0].crossedAt, s(501));
    EXPECT_FALSE(crossed[0].stagedAt);
    auto back = GroceryLogic::putBack(milk.id, crossed, s(600.9));
    EXPECT_EQ(back[0].stagedAt, s(600)); // the stamp rule: whole seconds of the clock, already past 502
    EXPECT_FALSE(back[0].crossedAt);
    EXPECT_EQ(GroceryLogic::crossOff(Uuid::create(), {milk}, s(1)), std::vector<GroceryItem>{milk});

    EXPECT_EQ(GroceryLogic::rename(milk.id, "Milk", {milk}, s(9)), std::vector<GroceryItem>{milk});
    EXPECT_EQ(GroceryLogic::rename(milk.id, " \n ", {milk}, s(9)), std::vector<GroceryItem>{milk});
    const auto cased = GroceryLogic::rename(milk.id, "milk", {milk}, s(9));
    EXPECT_EQ(cased[0].name, "milk");
    EXPECT_EQ(cased[0].nameSetAt, s(9));
    EXPECT_EQ(GroceryLogic::rename(milk.id, "oat\nmilk", {milk}, s(9))[0].name, "oat milk");

    // An off-list item named like an on-list one folds into it, which keeps its dates.
    const GroceryItem onList = item("Eggs", 50);
    const GroceryItem usual = item("eggs", {}, 40, 10);
    auto folded = GroceryLogic::rename(usual.id, "Eggs", {usual, onList}, s(60));
    ASSERT_EQ(folded.size(), 1u);
    EXPECT_EQ(folded[0].id, onList.id);
    EXPECT_EQ(folded[0].stagedAt, s(50));
    EXPECT_FALSE(folded[0].nameSetAt); // spelled exactly so already
    // An on-list item given a usual's name puts the usual back on, after its crossing.
    folded = GroceryLogic::rename(onList.id, "EGGS", {onList, item("eggs", {}, 70)}, s(60));
    ASSERT_EQ(folded.size(), 1u);
    EXPECT_EQ(folded[0].stagedAt, s(71));
    EXPECT_EQ(folded[0].name, "EGGS");
    // Two usuals keep the later crossing.
    folded = GroceryLogic::rename(usual.id, "Tea", {usual, item("tea", {}, 20)}, s(60));
    EXPECT_EQ(folded[0].crossedAt, s(40));
    EXPECT_FALSE(folded[0].stagedAt);
}

TEST(GroceryLogic, richTextConversions)
{
    RichTextDocument note;
    Block heading = Block::make(BlockType::paragraph, {InlineSpan("Shopping")});
    heading.textStyle = TextStyle::heading;
    Block done = Block::make(BlockType::checklist, {InlineSpan("Jam")});
    done.metadata.isChecked = true;
    note.blocks = {heading, Block::make(BlockType::paragraph, {InlineSpan(" Bread\n\nButter ")}),
                   Block::make(BlockType::divider), done, Block::make(BlockType::paragraph, {InlineSpan("BRÉAD")})};
    const auto items = GroceryLogic::items(note, s(77.5));
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[1].name, "Bread");
    EXPECT_EQ(items[2].stagedAt, s(77));
    EXPECT_EQ(items[3].name, "Jam");
    EXPECT_FALSE(items[3].stagedAt || items[3].crossedAt);
    EXPECT_EQ(items[3].nameSetAt, s(77));

    const RichTextDocument empty = GroceryLogic::checklistDocument({});
    ASSERT_EQ(empty.blocks.size(), 1);
    EXPECT_EQ(empty.blocks[0].type, BlockType::paragraph);
    EXPECT_TRUE(empty.blocks[0].spans.isEmpty());
    const RichTextDocument list = GroceryLogic::checklistDocument(items);
    EXPECT_EQ(list.blocks[3].metadata.isChecked, true);
    EXPECT_EQ(list.blocks[0].metadata.isChecked, false);
    EXPECT_FALSE(list.metadata.sortCheckedItems);
}

TEST(GroceryLogic, pastedNames)
{
    const std::pair<const char*, const char*> cases[] = {
        {"- milk", "milk"},           {"-milk", "-milk"},         {"\u2022eggs", "eggs"},
        {"12. flour", "flour"},       {"1.5 kg rice", "1.5 kg rice"}, {"1234. rice", "1234. rice"},
        {"3) [x] butter", "butter"},  {"[x]butter", "[x]butter"},  {"[ ]", ""},
        {"\u2610jam", "jam"},         {"\u2610 jam", "jam"},       {"- \u2022 tea", "\u2022 tea"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(GroceryLogic::cleanPastedItem(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
    EXPECT_EQ(GroceryLogic::itemNames("milk\nMilk\n\n---\r\neggs"), (QStringList{"milk", "eggs"}));
    EXPECT_TRUE(GroceryLogic::isSeparatorLine(""));
    EXPECT_EQ(GroceryLogic::singleLineName(" a \n\n b\u2028c "), "a b c");
    EXPECT_EQ(GroceryLogic::editedText(" Milk ", "Milk"), std::nullopt);
    EXPECT_EQ(GroceryLogic::editedText(" Milk2 ", "Milk"), QString("Milk2"));
}

} // namespace groceryTests
