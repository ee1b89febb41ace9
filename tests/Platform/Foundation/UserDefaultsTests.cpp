#include "Platform/Foundation/AppDefaults.h"
#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/BuildConfiguration.h"
#include "Platform/Foundation/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QCoreApplication>
#include <QPoint>
#include <QSaveFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>
#include <gtest/gtest.h>

using namespace tev;

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QSaveFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    ASSERT_TRUE(f.commit());
}

class UserDefaultsTest : public ::testing::Test {
protected:
    QString path(const QString& name = QStringLiteral("suite")) const { return m_dir.filePath(name + ".json"); }
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(UserDefaultsTest, TypedValuesSurviveAReload)
{
    const QByteArray bytes("\0\xff binary", 9);
    const QVariantMap nested{{"inner", QVariantList{QVariant(qint64(1)), QVariant(QStringLiteral("a")), QVariant(true)}},
                             {"blob", bytes}};
    {
        auto d = UserDefaults::atPath(path());
        d->set("bool", true);
        d->set("int", 42);
        d->set("big", qint64(1) << 62);
        d->set("double", 1.5);
        d->set("nan", std::nan(""));
        d->set("string", QStringLiteral("héllo"));
        d->set("data", bytes);
        d->set("date", QVariant::fromValue(Date::fromSecondsSince2001(123.25)));
        d->set("qdatetime", QDateTime(QDate(2001, 1, 1), QTime(0, 0, 10), Qt::UTC));
        d->set("list", QStringList{"x", "y"});
        d->set("dict", nested);
    }
    auto d = UserDefaults::atPath(path()); // the only handle was released: read from the file

    EXPECT_EQ(d->object("bool").typeId(), QMetaType::Bool);
    EXPECT_TRUE(d->boolValue("bool"));
    EXPECT_EQ(d->object("int").typeId(), QMetaType::LongLong);
    EXPECT_EQ(d->integer("int"), 42);
    EXPECT_EQ(d->integer("big"), qint64(1) << 62);
    EXPECT_EQ(d->object("double").typeId(), QMetaType::Double);
    EXPECT_EQ(d->doubleValue("double"), 1.5);
    EXPECT_TRUE(std::isnan(d->doubleValue("nan")));
    EXPECT_EQ(d->string("string"), QStringLiteral("héllo"));
    EXPECT_EQ(d->data("data"), bytes);
    EXPECT_EQ(d->string("data"), std::nullopt); // data stays data, not text
    EXPECT_EQ(d->date("date"), Date::fromSecondsSince2001(123.25));
    EXPECT_EQ(d->date("qdatetime"), Date::fromSecondsSince2001(10));
    EXPECT_EQ(d->stringArray("list"), (QStringList{"x", "y"}));
    EXPECT_EQ(d->dictionary("dict"), nested);
    EXPECT_EQ(d->dictionary("dict")->value("blob").typeId(), QMetaType::QByteArray);
}

TEST_F(UserDefaultsTest, TypedGettersConvertAndDefault)
{
    auto d = UserDefaults::atPath(path());
    d->set("yes", QStringLiteral("YES"));
    d->set("numericText", QStringLiteral("7"));
    d->set("fraction", 3.9);
    d->set("zero", 0);
    d->set("list", QVariantList{1, QStringLiteral("a")});

    EXPECT_FALSE(d->boolValue("absent"));
    EXPECT_EQ(d->integer("absent"), 0);
    EXPECT_EQ(d->doubleValue("absent"), 0.0);
    EXPECT_EQ(d->string("absent"), std::nullopt);
    EXPECT_EQ(d->array("absent"), std::nullopt);

    EXPECT_TRUE(d->boolValue("yes"));
    EXPECT_TRUE(d->boolValue("numericText"));
    EXPECT_FALSE(d->boolValue("zero"));
    EXPECT_EQ(d->integer("numericText"), 7);
    EXPECT_EQ(d->integer("fraction"), 3);
    EXPECT_EQ(d->string("zero"), QStringLiteral("0"));
    EXPECT_EQ(d->stringArray("list"), std::nullopt); // not all strings
    EXPECT_EQ(d->dictionary("list"), std::nullopt);

    // Unsupported types are refused rather than stored half-way.
    d->set("point", QPoint(1, 2));
    EXPECT_FALSE(d->object("point").isValid());
}

TEST_F(UserDefaultsTest, RegisteredDefaultsAreFallbacksOnly)
{
    auto d = UserDefaults::atPath(path());
    d->registerDefaults({{"macNotesListWidth", 290.0}, {"flag", true}});
    d->set("flag", false);
    d->set("TevPasskeyOfferPending.a", true);
    d->set("TevPasskeyOfferPending.b", true);
    d->set("other", 1);

    EXPECT_EQ(d->doubleValue("macNotesListWidth"), 290.0);
    EXPECT_FALSE(d->boolValue("flag"));
    EXPECT_EQ(d->dictionaryRepresentation().value("macNotesListWidth"), QVariant(290.0));
    EXPECT_EQ(d->keys("TevPasskeyOfferPending."), (QStringList{"TevPasskeyOfferPending.a", "TevPasskeyOfferPending.b"}));
    EXPECT_FALSE(d->keys().contains("macNotesListWidth"));
    ASSERT_TRUE(d->synchronize().ok());
    EXPECT_TRUE(QJsonDocument::fromJson(readAll(path())).toJson().contains("TevPasskeyOfferPending.a"));
    EXPECT_FALSE(QJsonDocument::fromJson(readAll(path())).toJson().contains("macNotesListWidth"));
}

TEST_F(UserDefaultsTest, ChangeSignalNamesTheKeyOfRealChanges)
{
    auto d = UserDefaults::atPath(path());
    QSignalSpy spy(d.get(), &UserDefaults::valueChanged);

    d->set("a", 1);
    d->set("a", 1);       // unchanged
    d->set("a", 1.0);     // another type is a change
    d->removeObject("a");
    d->removeObject("a"); // already gone
    d->set("b", QVariant()); // an invalid value removes; nothing to remove

    ASSERT_EQ(spy.count(), 3);
    for (const auto& args : spy)
        EXPECT_EQ(args.at(0).toString(), "a");
}

TEST_F(UserDefaultsTest, CorruptFileReadsAsEmptyAndIsKeptUntilTheNextWrite)
{
    const QByteArray garbage("{ not json at all");
    writeAll(path(), garbage);
    {
        auto d = UserDefaults::atPath(path());
        EXPECT_TRUE(d->keys().isEmpty());
        EXPECT_FALSE(d->object("anything").isValid());
        ASSERT_TRUE(d->synchronize().ok());
        EXPECT_EQ(readAll(path()), garbage); // reading never replaces it

        d->set("fresh", 1);
    }
    EXPECT_EQ(readAll(path() + ".corrupt"), garbage);
    EXPECT_EQ(UserDefaults::atPath(path())->integer("fresh"), 1);
}

TEST_F(UserDefaultsTest, EntriesThisBuildCannotDecodeAreWrittenBack)
{
    writeAll(path(), R"({"format":"tev.defaults","version":1,"values":{
        "future": {"uuid": "F00D"}, "known": {"int": 5}}})");
    {
        auto d = UserDefaults::atPath(path());
        EXPECT_EQ(d->integer("known"), 5);
        EXPECT_FALSE(d->object("future").isValid());
        d->set("added", true);
    }
    const auto values = QJsonDocument::fromJson(readAll(path())).object().value("values").toObject();
    EXPECT_EQ(values.value("future").toObject().value("uuid").toString(), "F00D");
    EXPECT_TRUE(values.contains("added"));
}

TEST_F(UserDefaultsTest, HandlesOfOneSuiteShareOneCache)
{
    auto a = UserDefaults::atPath(path());
    auto b = UserDefaults::atPath(m_dir.path() + "/./suite.json");
    EXPECT_EQ(a.get(), b.get());
}

TEST_F(UserDefaultsTest, WatchedSuiteSignalsAnotherProcesssWrites)
{
    auto d = UserDefaults::atPath(path(), true);
    d->set("kept", 1);
    d->set("changed", 1);
    d->set("removed", 1);
    ASSERT_TRUE(d->synchronize().ok());
    QSignalSpy spy(d.get(), &UserDefaults::valueChanged);

    // What another process writes: the same format, replaced atomically.
    QJsonObject values{{"kept", QJsonObject{{"int", 1}}},
                       {"changed", QJsonObject{{"int", 2}}},
                       {"added", QJsonObject{{"string", "x"}}}};
    writeAll(path(), QJsonDocument(QJsonObject{{"format", "tev.defaults"}, {"version", 1}, {"values", values}}).toJson());

    QStringList keys;
    while (keys.size() < 3 && spy.wait(5000))
        for (const auto& args : spy)
            if (!keys.contains(args.at(0).toString()))
                keys.append(args.at(0).toString());
    keys.sort();
    EXPECT_EQ(keys, (QStringList{"added", "changed", "removed"}));
    EXPECT_EQ(d->integer("changed"), 2);
    EXPECT_FALSE(d->object("removed").isValid());
}

TEST_F(UserDefaultsTest, PendingChangesMergeWithAnotherWritersFile)
{
    auto d = UserDefaults::atPath(path());
    d->set("mine", 1);
    d->set("shared", 1);
    ASSERT_TRUE(d->synchronize().ok());
    d->set("mine", 2); // not written yet

    writeAll(path(), R"({"format":"tev.defaults","version":1,"values":{
        "mine": {"int": 9}, "shared": {"int": 7}, "theirs": {"int": 5}}})");
    QSignalSpy spy(d.get(), &UserDefaults::valueChanged);
    ASSERT_TRUE(d->synchronize().ok());

    EXPECT_EQ(d->integer("mine"), 2); // our unwritten change wins
    EXPECT_EQ(d->integer("shared"), 7);
    EXPECT_EQ(d->integer("theirs"), 5);
    EXPECT_EQ(spy.count(), 2); // "shared" and "theirs"
    const auto values = QJsonDocument::fromJson(readAll(path())).object().value("values").toObject();
    EXPECT_EQ(values.value("mine").toObject().value("int").toInt(), 2);
    EXPECT_EQ(values.value("theirs").toObject().value("int").toInt(), 5);
}

TEST_F(UserDefaultsTest, ABurstOfChangesReachesTheFileOnTheNextEventLoopTurn)
{
    auto d = UserDefaults::atPath(path());
    for (int i = 0; i < 50; ++i)
        d->set(QString("k%1").arg(i), i);
    QCoreApplication::processEvents();
    const auto values = QJsonDocument::fromJson(readAll(path())).object().value("values").toObject();
    EXPECT_EQ(values.size(), 50);
}

TEST_F(UserDefaultsTest, HandlesDroppedOnOtherThreadsLeaveTheMainThreadsWritesSafe)
{
    // Workers take and drop the last handle of a suite while the main thread runs that
    // suite's queued write.
    std::atomic<int> running{2};
    std::vector<std::thread> workers;
    for (int t = 0; t < 2; ++t)
        workers.emplace_back([this, t, &running] {
            for (int i = 0; i < 150; ++i)
                UserDefaults::atPath(path(QString("s%1").arg(i % 3)))->set(QString("k%1").arg(t), i);
            --running;
        });
    while (running > 0)
        QCoreApplication::processEvents();
    for (auto& worker : workers)
        worker.join();
    QCoreApplication::processEvents();

    for (int s = 0; s < 3; ++s) {
        const auto values = QJsonDocument::fromJson(readAll(path(QString("s%1").arg(s)))).object().value("values").toObject();
        for (const char* key : {"k0", "k1"})
            EXPECT_EQ(values.value(key).toObject().value("int").toInt(), 147 + s) << s << key;
    }
}

TEST_F(UserDefaultsTest, RemovingAPersistentDomainEmptiesTheLiveSuite)
{
    const QString name = m_dir.filePath("domain");
    auto d = UserDefaults::suite(name);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->filePath(), name + ".json");
    d->set("a", 1);
    QSignalSpy spy(d.get(), &UserDefaults::valueChanged);

    UserDefaults::standard().removePersistentDomain(name);

    EXPECT_FALSE(QFile::exists(name + ".json"));
    EXPECT_TRUE(d->keys().isEmpty());
    EXPECT_EQ(spy.count(), 1);
}

TEST(UserDefaultsSuiteNames, RefusedAndMappedNames)
{
    EXPECT_TRUE(UserDefaults::filePathForSuiteName("").isEmpty());
    EXPECT_TRUE(UserDefaults::filePathForSuiteName(bundleIdentifier()).isEmpty());
    EXPECT_TRUE(UserDefaults::filePathForSuiteName("NSGlobalDomain").isEmpty());
    EXPECT_TRUE(UserDefaults::filePathForSuiteName("a/b").isEmpty());
    EXPECT_TRUE(UserDefaults::filePathForSuiteName("..").isEmpty());
    EXPECT_EQ(UserDefaults::filePathForSuiteName("/x/y/../z"), "/x/z.json");
    EXPECT_EQ(UserDefaults::filePathForSuiteName("plain"), QDir(AppPaths::preferencesFolder()).filePath("plain.json"));
    EXPECT_EQ(UserDefaults::suite("a/b"), nullptr);
}

// ---- Test isolation ---------------------------------------------------------------

TEST(AppDefaults, UnitTestRunsKeepTheirDefaultsInAPerProcessFolder)
{
    ASSERT_TRUE(underUnitTestsAtLaunch());
    const auto root = testDefaultsRoot();
    ASSERT_TRUE(root);
    EXPECT_EQ(*root, QDir(QDir::tempPath()).filePath("TevMacTests-defaults-" + QString::number(QCoreApplication::applicationPid())));
    EXPECT_EQ(appDefaults().filePath(), *root + "/defaults.json");
    ASSERT_NE(testGroupDefaults(), nullptr);
    EXPECT_EQ(testGroupDefaults()->filePath(), *root + "/group.json");

    const auto group = UserDefaults::appGroup();
    ASSERT_TRUE(group);
    EXPECT_EQ(QFileInfo(group->filePath()).absolutePath(), AppPaths::appGroupContainer());

    // Every other location stays inside the test folder too.
    for (const QString& folder : {UserDefaults::standard().filePath(), AppPaths::dataFolder(), AppPaths::logFolder(),
                                  AppPaths::cachesFolder(), AppPaths::appGroupContainer()})
        EXPECT_TRUE(folder.startsWith(*root + "/")) << folder.toStdString();
    const auto permissions = QFile::permissions(AppPaths::appGroupContainer());
    EXPECT_TRUE(permissions.testFlags(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    EXPECT_FALSE(permissions & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                | QFile::WriteOther | QFile::ExeOther));
}

TEST(AppDefaults, StoredPasswordStrengthBucket)
{
    const QString key = passwordStrengthBucketKey;
    struct Case {
        QVariant stored;
        int expected;
    } cases[] = {{QVariant(), 4}, {2, 2}, {0, 0}, {3, 3}, {4, 4}, {7, 4}, {-1, 4}};
    for (const auto& c : cases) {
        appDefaults().set(key, c.stored);
        EXPECT_EQ(storedPasswordStrengthBucket(), c.expected) << c.stored.toString().toStdString();
    }
    appDefaults().removeObject(key);
}

// Runs only inside the child process started by the test below.
TEST(AppDefaultsChild, WritesAndReportsItsFolder)
{
    if (qEnvironmentVariable("TEV_DEFAULTS_CHILD") != "1")
        GTEST_SKIP() << "runs as a child process only";
    appDefaults().set("written", true);
    testGroupDefaults()->set("written", true);
    printf("ROOT=%s\n", qPrintable(*testDefaultsRoot()));
    fflush(stdout);
}

TEST(AppDefaults, TestFolderIsGoneAfterANormalExit)
{
    QProcess child;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("TEV_DEFAULTS_CHILD", "1");
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=AppDefaultsChild.*"});
    ASSERT_TRUE(child.waitForFinished(60000));
    ASSERT_EQ(child.exitCode(), 0);
    const QString output = QString::fromUtf8(child.readAllStandardOutput());
    const auto at = output.indexOf("ROOT=");
    ASSERT_GE(at, 0);
    const QString childRoot = output.mid(at + 5).section('\n', 0, 0).trimmed();
    ASSERT_TRUE(childRoot.contains("TevMacTests-defaults-"));
    EXPECT_FALSE(QFileInfo::exists(childRoot));
    EXPECT_NE(childRoot, *testDefaultsRoot());
}

TEST(AppDefaults, SweepRemovesOnlyFoldersOfEndedProcesses)
{
    QTemporaryDir temp;
    QTemporaryDir victim; // what a planted link points at
    QFile(victim.filePath("precious")).open(QIODevice::WriteOnly);
    const QString prefix = "TevMacTests-defaults-";
    const QString own = QString::number(QCoreApplication::applicationPid());

    struct Case {
        QString rest;
        bool removed;
    } cases[] = {
        {"", false},             // nothing after the prefix
        {"abc", false},          // letters
        {"12a", false},
        {"-5", false},           // a sign is not a digit
        {"99999999999", false},  // does not fit 32 bits
        {own, false},            // this running process
        {"0", true},             // below 1: always gone
        {"2147483646", true},    // no such process
    };
    for (const auto& c : cases)
        ASSERT_TRUE(QDir(temp.path()).mkpath(prefix + c.rest + "/inner"));
    QDir(temp.path()).mkpath("Unrelated-7");
    ASSERT_TRUE(QFile::link(victim.path(), temp.filePath(prefix + "00")));

    EXPECT_EQ(sweepStaleTestDefaults(temp.path()), 3);
    for (const auto& c : cases)
        EXPECT_EQ(QFileInfo::exists(temp.filePath(prefix + c.rest)), !c.removed) << c.rest.toStdString();
    EXPECT_TRUE(QFileInfo::exists(temp.filePath("Unrelated-7")));
    EXPECT_FALSE(QFileInfo(temp.filePath(prefix + "00")).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(victim.filePath("precious"))); // the link went, not its target
    EXPECT_EQ(sweepStaleTestDefaults(temp.filePath("missing")), 0);
}
