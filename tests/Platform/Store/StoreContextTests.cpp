#include "Platform/Store/StoreConnection.h"
#include "Platform/Store/StoreContainer.h"
#include "Platform/Store/StoreContext.h"
#include "Platform/Store/StoreReader.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <thread>

using namespace tev;

namespace {

class Item : public StoreObject {
public:
    static const QString& entityName()
    {
        static const QString name = QStringLiteral("Item");
        return name;
    }
};

std::shared_ptr<const StoreModel> itemModel(int version = 1, bool withExtra = false)
{
    std::vector<AttributeDescription> attributes{
        {QStringLiteral("id"), AttributeType::Uuid},       {QStringLiteral("title"), AttributeType::String},
        {QStringLiteral("count"), AttributeType::Int16},   {QStringLiteral("flag"), AttributeType::Bool},
        {QStringLiteral("when"), AttributeType::Date},     {QStringLiteral("data"), AttributeType::Binary},
        {QStringLiteral("opt"), AttributeType::OptionalInt}, {QStringLiteral("big"), AttributeType::Int64},
    };
    if (withExtra)
        attributes.push_back({QStringLiteral("extra"), AttributeType::String, StoreValue("fresh")});
    auto item = std::make_shared<EntityDescription>(QStringLiteral("Item"), attributes,
                                                    std::vector<IndexDescription>{{{QStringLiteral("id")}}},
                                                    [] { return std::make_shared<Item>(); });
    auto tag = std::make_shared<EntityDescription>(QStringLiteral("Tag"),
                                                   std::vector<AttributeDescription>{{QStringLiteral("name"), AttributeType::String}});
    return std::make_shared<StoreModel>(QStringLiteral("Test"), version, std::vector<std::shared_ptr<EntityDescription>>{item, tag});
}

struct Fixture {
    QTemporaryDir dir;
    StoreContainer container{itemModel()};
    Fixture()
    {
        container.setStorePath(dir.filePath(QStringLiteral("Test.sqlite")));
        EXPECT_TRUE(container.loadStore().ok());
    }
    StoreContext& context() { return container.viewContext(); }
    std::shared_ptr<StoreObject> add(const QString& title, int count = 0, bool flag = false)
    {
        auto o = context().insert(QStringLiteral("Item"));
        o->setValue(u"id", Uuid::create());
        o->setValue(u"title", title);
        o->setValue(u"count", count);
        o->setValue(u"flag", flag);
        return o;
    }
    qint64 count(const Predicate& p = Predicate::all()) { return context().count(FetchRequest(QStringLiteral("Item")).where(p)).valueOr(-1); }
};

} // namespace

TEST(StoreContext, ValuesOfEveryKindSurviveSaveAndReopen)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Test.sqlite"));
    const Uuid id = Uuid::create();
    const Date when = Date::fromSecondsSince2001(123456.789);
    const QByteArray bytes("\x00\x01\xff", 3);
    {
        StoreContainer container(itemModel());
        container.setStorePath(path);
        ASSERT_TRUE(container.loadStore().ok());
        auto o = container.viewContext().insert(QStringLiteral("Item"));
        o->setValue(u"id", id);
        o->setValue(u"title", QStringLiteral("Grüße \"quoted\" '); DROP TABLE Item;--"));
        o->setValue(u"count", -7);
        o->setValue(u"flag", true);
        o->setValue(u"when", when);
        o->setValue(u"data", bytes);
        o->setValue(u"opt", qint64(1) << 40);
        o->setValue(u"big", std::numeric_limits<qint64>::min());
        container.viewContext().insert(QStringLiteral("Item")); // all absent / defaults
        ASSERT_TRUE(container.viewContext().save().ok());
    }
    StoreContainer container(itemModel());
    container.setStorePath(path);
    ASSERT_TRUE(container.loadStore().ok());
    auto rows = container.viewContext().fetch(FetchRequest(QStringLiteral("Item")).sortedBy(QStringLiteral("count")));
    ASSERT_TRUE(rows.ok());
    ASSERT_EQ(rows.value().size(), 2u);
    const auto& o = rows.value()[0];
    EXPECT_EQ(o->value(u"id").toUuid(), id);
    EXPECT_EQ(o->value(u"title").toString(), QStringLiteral("Grüße \"quoted\" '); DROP TABLE Item;--"));
    EXPECT_EQ(o->value(u"count").toInteger(), -7);
    EXPECT_EQ(o->value(u"flag").toBool(), true);
    EXPECT_EQ(o->value(u"when").toDate(), when);
    EXPECT_EQ(o->value(u"data").toData(), bytes);
    EXPECT_EQ(o->value(u"opt").toInteger(), qint64(1) << 40);
    EXPECT_EQ(o->value(u"big").toInteger(), std::numeric_limits<qint64>::min());
    const auto& empty = rows.value()[1];
    EXPECT_TRUE(empty->value(u"id").isNull());
    EXPECT_TRUE(empty->value(u"title").isNull());
    EXPECT_TRUE(empty->value(u"opt").isNull());
    EXPECT_EQ(empty->value(u"flag").toBool(), false);
    EXPECT_EQ(empty->value(u"count").toInteger(), 0);
}

TEST(StoreContext, FetchesSeeUnsavedChangesAndRollbackDiscardsThem)
{
    Fixture f;
    auto kept = f.add(QStringLiteral("kept"));
    auto gone = f.add(QStringLiteral("gone"));
    ASSERT_TRUE(f.context().save().ok());

    auto fresh = f.add(QStringLiteral("fresh"));
    kept->setValue(u"title", QStringLiteral("renamed"));
    f.context().deleteObject(gone);
    EXPECT_TRUE(f.context().hasChanges());
    EXPECT_EQ(f.count(), 2);
    EXPECT_EQ(f.count(Predicate::equals(QStringLiteral("title"), QStringLiteral("renamed"))), 1);
    EXPECT_EQ(f.count(Predicate::equals(QStringLiteral("title"), QStringLiteral("gone"))), 0);

    // Uniquing: a fetch hands back the very object already in memory.
    auto rows = f.context().fetch(FetchRequest(QStringLiteral("Item")).where(Predicate::equals(QStringLiteral("title"), QStringLiteral("renamed"))));
    ASSERT_EQ(rows.value().size(), 1u);
    EXPECT_EQ(rows.value()[0].get(), kept.get());
    EXPECT_EQ(kept->changedKeys(), QStringList{QStringLiteral("title")});
    EXPECT_EQ(kept->committedValue(u"title").toString(), QStringLiteral("kept"));

    f.context().rollback();
    EXPECT_FALSE(f.context().hasChanges());
    EXPECT_EQ(kept->value(u"title").toString(), QStringLiteral("kept"));
    EXPECT_EQ(fresh->context(), nullptr);
    EXPECT_FALSE(gone->isDeleted());
    EXPECT_EQ(f.count(), 2);
    EXPECT_EQ(f.count(Predicate::equals(QStringLiteral("title"), QStringLiteral("gone"))), 1);
}

TEST(StoreContext, PredicatesBindEveryValue)
{
    Fixture f;
    auto a = f.add(QStringLiteral("100% sure"), 1, true);
    f.add(QStringLiteral("100 percent"), 2, false);
    f.add(QStringLiteral("x'); DROP TABLE Item;--"), 3, false);
    auto noTitle = f.context().insert(QStringLiteral("Item"));
    ASSERT_TRUE(f.context().save().ok());
    const Uuid aId = *a->value(u"id").toUuid();

    struct Case {
        const char* name;
        Predicate predicate;
        qint64 expected;
    };
    const Case cases[] = {
        {"all", Predicate::all(), 4},
        {"bool", Predicate::equals(QStringLiteral("flag"), true), 1},
        {"equals nil", Predicate::equals(QStringLiteral("title"), std::nullopt), 1},
        {"not equals counts nil", Predicate::notEquals(QStringLiteral("title"), QStringLiteral("100 percent")), 3},
        {"in list", Predicate::in(QStringLiteral("count"), std::vector<int>{1, 3, 9}), 2},
        {"empty in", Predicate::in(QStringLiteral("count"), std::vector<int>{}), 0},
        {"uuid in", Predicate::in(QStringLiteral("id"), std::vector<Uuid>{aId, Uuid::create()}), 1},
        {"percent is literal", Predicate::beginsWith(QStringLiteral("title"), QStringLiteral("100%")), 1},
        {"prefix case-sensitive", Predicate::beginsWith(QStringLiteral("title"), QStringLiteral("X'")), 0},
        {"prefix ignoring case", Predicate::beginsWith(QStringLiteral("title"), QStringLiteral("X'"), true), 1},
        {"hostile text is data", Predicate::equals(QStringLiteral("title"), QStringLiteral("x'); DROP TABLE Item;--")), 1},
        {"contains", Predicate::contains(QStringLiteral("title"), QStringLiteral("percent")), 1},
        {"and/or/not", (Predicate::greater(QStringLiteral("count"), 1) || Predicate::equals(QStringLiteral("flag"), true))
                           && !Predicate::equals(QStringLiteral("count"), 3), 2},
        {"ordering against nil", Predicate::less(QStringLiteral("title"), std::nullopt), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(f.count(c.predicate), c.expected) << c.name;
    EXPECT_EQ(f.count(), 4) << "the table survived";

    auto bad = f.context().count(FetchRequest(QStringLiteral("Item")).where(Predicate::equals(QStringLiteral("title\" OR 1=1 --"), 1)));
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error().code, StoreError::invalidRequest);
    EXPECT_FALSE(f.context().fetch(FetchRequest(QStringLiteral("Nope"))).ok());
    Q_UNUSED(noTitle);
}

TEST(StoreContext, SortLimitOffsetAndDictionaryFetches)
{
    Fixture f;
    for (int i = 0; i < 5; ++i)
        f.add(QStringLiteral("t%1").arg(i), 10 - i);
    auto rows = f.context().fetchValues(FetchRequest(QStringLiteral("Item"))
                                            .sortedBy(QStringLiteral("count"), false)
                                            .limit(2)
                                            .offset(1)
                                            .properties({QStringLiteral("title"), QStringLiteral("count")}));
    ASSERT_TRUE(rows.ok());
    ASSERT_EQ(rows.value().size(), 2u);
    EXPECT_EQ(rows.value()[0][u"title"].toString(), QStringLiteral("t1"));
    EXPECT_EQ(rows.value()[1][u"count"].toInteger(), 8);
    EXPECT_FALSE(rows.value()[0].contains(u"id"));
    EXPECT_TRUE(rows.value()[0][u"id"].isNull());
    EXPECT_EQ(f.context().count(FetchRequest(QStringLiteral("Item")).limit(3)).valueOr(-1), 3);
}

TEST(StoreContext, BatchDeleteIsPartOfTheUnsavedChanges)
{
    Fixture f;
    auto a = f.add(QStringLiteral("a"), 1);
    f.add(QStringLiteral("b"), 2);
    ASSERT_TRUE(f.context().save().ok());
    auto deleted = f.context().batchDelete(QStringLiteral("Item"), Predicate::equals(QStringLiteral("count"), 1));
    ASSERT_TRUE(deleted.ok());
    ASSERT_EQ(deleted.value().size(), 1u);
    EXPECT_EQ(deleted.value()[0].id, a->value(u"id").toUuid());
    EXPECT_EQ(a->context(), nullptr) << "the deleted row left the context";
    EXPECT_TRUE(f.context().hasChanges());
    EXPECT_EQ(f.count(), 1);
    f.context().rollback();
    EXPECT_EQ(f.count(), 2);
    ASSERT_TRUE(f.context().batchDelete(QStringLiteral("Item"), Predicate::all()).ok());
    ASSERT_TRUE(f.context().save().ok());
    EXPECT_EQ(f.count(), 0);
}

TEST(StoreContext, InvalidRowsFailTheSaveAndCanBeHeldBack)
{
    Fixture f;
    auto good = f.add(QStringLiteral("good"));
    auto bad = f.add(QStringLiteral("bad"));
    bad->setValue(u"count", 40000); // does not fit Integer 16
    auto failed = f.context().save();
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().code, StoreError::validationNumberTooLarge);
    EXPECT_EQ(failed.error().validationObject, bad);

    ASSERT_TRUE(f.context().save({bad}).ok());
    EXPECT_FALSE(good->hasChanges());
    EXPECT_TRUE(bad->isInserted()) << "held back with its changes";
    EXPECT_EQ(bad->value(u"count").toInteger(), 40000);
    StoreContainer other(itemModel());
    other.setStorePath(*f.container.storePath());
    ASSERT_TRUE(other.loadStore().ok());
    EXPECT_EQ(other.viewContext().count(FetchRequest(QStringLiteral("Item"))).valueOr(-1), 1) << "only the good row reached the file";

    bad->setValue(u"count", 4);
    ASSERT_TRUE(f.context().save().ok());
    EXPECT_FALSE(f.context().hasChanges());
}

TEST(StoreContext, ChangeNoticesNameEntitiesIdsAndKeys)
{
    Fixture f;
    QSignalSpy changed(&f.context(), &StoreContext::objectsDidChange);
    QSignalSpy saved(&f.context(), &StoreContext::didSave);
    auto o = f.add(QStringLiteral("x"));
    f.context().processPendingChanges();
    ASSERT_EQ(changed.count(), 1);
    auto set = changed.takeFirst().at(0).value<StoreChangeSet>();
    ASSERT_EQ(set.inserted.size(), 1u);
    EXPECT_EQ(set.inserted[0].entityName, QStringLiteral("Item"));
    EXPECT_EQ(set.inserted[0].id, o->value(u"id").toUuid());
    ASSERT_TRUE(f.context().save().ok());
    ASSERT_EQ(saved.count(), 1);

    o->setValue(u"flag", true);
    o->setValue(u"flag", true); // same value: no change
    f.context().processPendingChanges();
    ASSERT_EQ(changed.count(), 1);
    set = changed.takeFirst().at(0).value<StoreChangeSet>();
    ASSERT_EQ(set.updated.size(), 1u);
    EXPECT_EQ(set.updated[0].changedKeys, QStringList{QStringLiteral("flag")});

    f.context().reset();
    ASSERT_GE(changed.count(), 1);
    EXPECT_TRUE(changed.last().at(0).value<StoreChangeSet>().invalidatedAll);
    EXPECT_EQ(o->context(), nullptr);
}

TEST(StoreContext, WithoutAStoreChangesStayInMemory)
{
    StoreContext context(itemModel());
    auto o = context.insert(QStringLiteral("Item"));
    o->setValue(u"title", QStringLiteral("waiting"));
    EXPECT_TRUE(context.hasChanges());
    auto saved = context.save();
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error().code, StoreError::noPersistentStores);
    EXPECT_FALSE(context.fetch(FetchRequest(QStringLiteral("Item"))).ok());
    EXPECT_TRUE(o->isInserted());
}

TEST(StoreContext, ReadersOnWorkerThreadsSeeSavedDataOnly)
{
    Fixture f;
    f.add(QStringLiteral("saved"));
    ASSERT_TRUE(f.context().save().ok());
    f.add(QStringLiteral("unsaved"));
    EXPECT_EQ(f.count(), 2);
    qint64 seen = -1;
    std::thread worker([&] {
        auto reader = f.container.makeReader();
        if (reader)
            seen = reader.value()->count(FetchRequest(QStringLiteral("Item"))).valueOr(-2);
    });
    worker.join();
    EXPECT_EQ(seen, 1);
}

TEST(StoreSchema, OlderFilesGainColumnsNewerAndForeignFilesAreRefused)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Test.sqlite"));
    {
        StoreContainer v1(itemModel(1));
        v1.setStorePath(path);
        ASSERT_TRUE(v1.loadStore().ok());
        v1.viewContext().insert(QStringLiteral("Item"))->setValue(u"title", QStringLiteral("old"));
        ASSERT_TRUE(v1.viewContext().save().ok());
    }
    {
        StoreContainer v2(itemModel(2, true));
        v2.setStorePath(path);
        ASSERT_TRUE(v2.loadStore().ok());
        auto rows = v2.viewContext().fetchValues(FetchRequest(QStringLiteral("Item")));
        ASSERT_EQ(rows.value().size(), 1u);
        EXPECT_EQ(rows.value()[0][u"title"].toString(), QStringLiteral("old"));
        EXPECT_EQ(v2.viewContext().insert(QStringLiteral("Item"))->value(u"extra").toString(), QStringLiteral("fresh"));
    }
    {
        StoreContainer v1(itemModel(1));
        v1.setStorePath(path);
        auto refused = v1.loadStore();
        ASSERT_FALSE(refused.ok());
        EXPECT_EQ(refused.error().domain, StoreError::storeDomain);
        EXPECT_EQ(refused.error().code, StoreError::newerSchema);
    }

    // A SQLite file of something else.
    const QString foreign = dir.filePath(QStringLiteral("Foreign.sqlite"));
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(foreign).constData(), &db);
    sqlite3_exec(db, "CREATE TABLE t (x)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    StoreContainer other(itemModel());
    other.setStorePath(foreign);
    auto result = other.loadStore();
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().code, StoreError::persistentStoreIncompatibleVersionHash);
}

TEST(StoreSchema, DamagedFilesFailWithSQLiteCodes)
{
    QTemporaryDir dir;
    const QString garbage = dir.filePath(QStringLiteral("Garbage.sqlite"));
    {
        QFile file(garbage);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(8192, 'x'));
    }
    StoreContainer a(itemModel());
    a.setStorePath(garbage);
    auto r = a.loadStore();
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().domain, StoreError::sqliteDomain);
    EXPECT_EQ(r.error().code & 0xff, SQLITE_NOTADB);

    const QString truncated = dir.filePath(QStringLiteral("Short.sqlite"));
    {
        StoreContainer full(itemModel());
        full.setStorePath(truncated);
        ASSERT_TRUE(full.loadStore().ok());
        for (int i = 0; i < 2000; ++i)
            full.viewContext().insert(QStringLiteral("Item"))->setValue(u"title", QString(200, QLatin1Char('a' + i % 26)));
        ASSERT_TRUE(full.viewContext().save().ok());
    }
    QFile::resize(truncated, QFile(truncated).size() / 2);
    StoreContainer b(itemModel());
    b.setStorePath(truncated);
    r = b.loadStore();
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().code & 0xff, SQLITE_CORRUPT);

    StoreContainer c(itemModel());
    c.setStorePath(dir.path()); // a folder where the file should be
    r = c.loadStore();
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().code & 0xff, SQLITE_CANTOPEN);
}

TEST(StoreContext, HeldBackAndRefreshedRowsPutTheirSavedValuesBack)
{
    Fixture f;
    auto a = f.add(QStringLiteral("a"), 1);
    auto b = f.add(QStringLiteral("b"), 2);
    auto c = f.add(QStringLiteral("c"), 3);
    ASSERT_TRUE(f.context().save().ok());

    a->setValue(u"count", 99999); // invalid, already written into the open transaction by the count below
    b->setValue(u"title", QStringLiteral("b2"));
    EXPECT_EQ(f.count(Predicate::equals(QStringLiteral("count"), 99999)), 1);
    ASSERT_TRUE(f.context().save({a}).ok());
    EXPECT_EQ(a->value(u"count").toInteger(), 99999) << "the held-back change stays in memory";
    EXPECT_TRUE(a->isUpdated());
    {
        StoreContainer other(itemModel());
        other.setStorePath(*f.container.storePath());
        ASSERT_TRUE(other.loadStore().ok());
        auto rows = other.viewContext().fetchValues(FetchRequest(QStringLiteral("Item")).sortedBy(QStringLiteral("title")));
        ASSERT_EQ(rows.value().size(), 3u);
        EXPECT_EQ(rows.value()[0][u"count"].toInteger(), 1) << "the file kept the saved value";
        EXPECT_EQ(rows.value()[1][u"title"].toString(), QStringLiteral("b2"));
    }

    // A deletion taken back before the save: the row returns with its saved values and key.
    const qint64 key = c->rowId();
    f.context().deleteObject(c);
    EXPECT_EQ(f.count(Predicate::equals(QStringLiteral("title"), QStringLiteral("c"))), 0);
    f.context().refresh(c, false);
    EXPECT_FALSE(c->isDeleted());
    EXPECT_EQ(f.count(Predicate::equals(QStringLiteral("title"), QStringLiteral("c"))), 1);
    a->setValue(u"count", 5);
    ASSERT_TRUE(f.context().save().ok());
    EXPECT_EQ(c->rowId(), key);
    EXPECT_EQ(f.count(), 3);
    EXPECT_EQ(f.count(Predicate::equals(QStringLiteral("count"), 5)), 1);
}

// The id memo answers a lookup as a query would, or not at all, through every change that
// could make a remembered answer wrong.
TEST(StoreContext, TheIdMemoAnswersAsAQueryWouldOrNotAtAll)
{
    Fixture f;
    auto a = f.add(QStringLiteral("a"));
    auto b = f.add(QStringLiteral("b"));
    ASSERT_TRUE(f.context().save().ok());
    const Uuid idA = *a->value(u"id").toUuid();
    const Uuid idB = *b->value(u"id").toUuid();
    const Uuid missing = Uuid::create();
    const QString item = QStringLiteral("Item");
    const auto queried = [&](const Uuid& id) {
        return f.context().fetch(FetchRequest(item).where(Predicate::equals(QStringLiteral("id"), id))).value();
    };
    // Where the memo answers, its answer is the query's.
    const auto agrees = [&](const Uuid& id) {
        const auto* memo = f.context().memoizedRowsWithId(item, id);
        return !memo || *memo == queried(id);
    };

    ASSERT_TRUE(f.context().memoizeRowsWithIds(item, {idA, idB, missing}).ok());
    ASSERT_TRUE(f.context().memoizedRowsWithId(item, idA));
    EXPECT_EQ(*f.context().memoizedRowsWithId(item, idA), std::vector<std::shared_ptr<StoreObject>>{a});
    ASSERT_TRUE(f.context().memoizedRowsWithId(item, missing));
    EXPECT_TRUE(f.context().memoizedRowsWithId(item, missing)->empty());
    EXPECT_FALSE(f.context().memoizedRowsWithId(item, Uuid::create())) << "an id never read is not known";
    EXPECT_FALSE(f.context().memoizedRowsWithId(QStringLiteral("Tag"), idA));

    // A new row that takes a remembered id joins its entry.
    auto fresh = f.add(QStringLiteral("fresh"));
    fresh->setValue(u"id", missing);
    ASSERT_TRUE(f.context().memoizedRowsWithId(item, missing));
    EXPECT_EQ(f.context().memoizedRowsWithId(item, missing)->size(), 1u);
    EXPECT_TRUE(agrees(missing));

    // A deleted row, or one that took another id, is not answered from memory.
    f.context().deleteObject(b);
    EXPECT_FALSE(f.context().memoizedRowsWithId(item, idB));
    a->setValue(u"id", Uuid::create());
    EXPECT_FALSE(f.context().memoizedRowsWithId(item, idA));
    EXPECT_TRUE(queried(idA).empty());

    // A saved row that takes a remembered id: only a query knows its place among the others.
    ASSERT_TRUE(f.context().save().ok());
    ASSERT_TRUE(f.context().memoizeRowsWithIds(item, {idA}).ok());
    EXPECT_TRUE(f.context().memoizedRowsWithId(item, idA)->empty());
    a->setValue(u"id", idA);
    EXPECT_TRUE(agrees(idA));
    EXPECT_EQ(queried(idA).size(), 1u);

    // Discarded changes may bring rows back: the memo is forgotten.
    ASSERT_TRUE(f.context().memoizeRowsWithIds(item, {idA, missing}).ok());
    f.context().rollback();
    EXPECT_FALSE(f.context().memoizedRowsWithId(item, missing));
    ASSERT_TRUE(f.context().memoizeRowsWithIds(item, {missing}).ok());
    f.context().forgetIdMemo();
    EXPECT_FALSE(f.context().memoizedRowsWithId(item, missing));
}
