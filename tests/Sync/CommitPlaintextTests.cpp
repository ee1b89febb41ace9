#include "SyncTestSupport.h"

#include "TevMac/Models/Goal.h"
#include "TevMac/Store/KeptBlobBackfill.h"

#include <QRegularExpression>

namespace CommitPlaintextTests {
using namespace tev;
using namespace tev::synctest;

class CommitPlaintext : public SyncFixture {
protected:
    void SetUp() override
    {
        SyncFixture::SetUp();
        d = device();
        goal = d->context().insert<CDGoal>();
        goal->setId(Uuid::create());
        goal->setTitle(QStringLiteral("Run 10k"));
        goal->setKind(QStringLiteral("goal"));
        goal->setCreatedAt(Date::fromSecondsSince1970(1738314307.123));
        goal->setEventDate(Date::fromSecondsSince1970(1740000000));
        goal->setLastModified(Date::fromSecondsSince1970(1738314307.5));
    }
    QByteArray fresh()
    {
        goal->setBlobRawJSON(std::nullopt);
        return d->commit().goalPlaintext(*goal).value();
    }
    QJsonObject rawWith(const std::function<void(QJsonObject&)>& edit)
    {
        QJsonObject raw = Json::decodeObject(fresh()).value();
        edit(raw);
        return raw;
    }

    std::unique_ptr<Device> d;
    Row<CDGoal> goal;
};

TEST_F(CommitPlaintext, ServerMembersThisBuildDoesNotModelAreCarriedBack)
{
    const QByteArray encoded = fresh();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\"createdAt\":\"2025-01-31T09:05:07\\.123Z\""))
                    .match(QString::fromUtf8(encoded)).hasMatch());

    struct Case {
        const char* name;
        std::optional<QByteArray> raw;
        std::function<void(const QByteArray&)> check;
    };
    const QByteArray withExtra = Json::encode(rawWith([](QJsonObject& o) {
        o.insert(QStringLiteral("mood"), QStringLiteral("sunny"));
        o.insert(QStringLiteral("gone"), QJsonValue::Null);
        o.insert(QStringLiteral("title"), QStringLiteral("Server title"));
    })).value();
    const Case cases[] = {
        {"no kept document", std::nullopt, [&](const QByteArray& out) { EXPECT_EQ(out, encoded); }},
        {"only modelled members", Json::encode(rawWith([](QJsonObject& o) { o.insert(QStringLiteral("title"), QStringLiteral("x")); })).value(),
         [&](const QByteArray& out) { EXPECT_EQ(out, encoded); }},
        {"not a goal", QByteArray(R"({"title":5,"mood":"sunny"})"), [&](const QByteArray& out) { EXPECT_EQ(out, encoded); }},
        {"damaged", QByteArray("{not json"), [&](const QByteArray& out) { EXPECT_EQ(out, encoded); }},
        {"an unmodelled member", withExtra, [&](const QByteArray& out) {
             const QJsonObject o = Json::decodeObject(out).value();
             EXPECT_EQ(o.value(QStringLiteral("mood")).toString(), QStringLiteral("sunny"));
             EXPECT_FALSE(o.contains(QStringLiteral("gone")));
             EXPECT_EQ(o.value(QStringLiteral("title")).toString(), QStringLiteral("Run 10k"));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        goal->setBlobRawJSON(c.raw);
        auto out = d->commit().goalPlaintext(*goal);
        ASSERT_TRUE(out.ok());
        c.check(out.value());
    }
}

TEST_F(CommitPlaintext, AnUnreadableJournalDocumentIsHeldBackAndReportedOncePerVersion)
{
    auto entry = d->context().insert<CDJournalEntry>();
    entry->setId(Uuid::create());
    entry->setDate(Date::now());
    entry->setCreatedAt(Date::now());
    entry->setLastModified(Date::now());
    entry->setDocumentJSON(QByteArray("{broken"));
    entry->setNeedsSync(true);
    d->store().save(SaveOrigin::local);
    EXPECT_FALSE(d->commit().journalEntryPlaintext(*entry).ok());

    std::vector<Uuid> waits;
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(d->commit().collectPending(true, waits).value().empty());
    EXPECT_EQ(d->telemetry->withMessage(QStringLiteral("Encode failed; entity stays dirty for next cycle")).size(), 1u);
    EXPECT_TRUE(entry->needsSync());
}

} // namespace CommitPlaintextTests
