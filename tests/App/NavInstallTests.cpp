// The install location on a temporary tree: decisions, ordering, the move, the sweep, the
// replace that never overwrites, scripts, offers and the notice.

#include "Platform/Foundation/UserDefaults.h"
#include "TevMac/App/MacInstallLocation.h"
#include "TevMac/App/MacInstallMover.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <unistd.h>

namespace NavInstallTests {
using namespace tev;
using Decision = MacInstallMoveRule::Decision;
using MacInstallMover::OutcomeKind;

const QString appId = QStringLiteral("com.example.tev");

struct NavInstallTest : ::testing::Test {
    QTemporaryDir root;
    MacInstallEnvironment env;
    QStringList shells;

    NavInstallTest()
    {
        env.bundleIdentifier = appId;
        env.version = QStringLiteral("100");
        env.executableName = QStringLiteral("TevMac");
        env.pid = QCoreApplication::applicationPid();
        env.uid = ::getuid();
        env.homePath = path(QStringLiteral("home"));
        env.applicationsFolders = { path(QStringLiteral("opt")), path(QStringLiteral("home/Applications")) };
        env.bundlePath = makeTree(QStringLiteral("image/Tev"), appId, QStringLiteral("100"));
        env.isOnReadOnlyMount = [this](const QString& p) { return p.startsWith(path(QStringLiteral("image"))); };
        env.runShell = [this](const QStringList& args) { return shells.append(args.join(u'|')), true; };
        env.trash = [this](const QString& p) -> std::optional<QString> {
            QDir().mkpath(path(QStringLiteral("trash")));
            const QString to = path(QStringLiteral("trash/")) + QFileInfo(p).fileName();
            return QDir().rename(p, to) ? std::optional(to) : std::nullopt;
        };
        env.mountInfoPath = path(QStringLiteral("none"));
    }

    QString path(const QString& rel) const { return root.filePath(rel); }

    QString makeTree(const QString& rel, std::optional<QString> id, std::optional<QString> version,
                     QFile::Permissions exe = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)
    {
        const QString tree = path(rel);
        QDir().mkpath(tree + QStringLiteral("/bin"));
        QJsonObject info;
        if (id)
            info.insert(QStringLiteral("CFBundleIdentifier"), *id);
        if (version)
            info.insert(QStringLiteral("CFBundleVersion"), *version);
        QFile file(tree + QStringLiteral("/build-info.json"));
        file.open(QIODevice::WriteOnly);
        file.write(QJsonDocument(info).toJson());
        file.close();
        QFile binary(tree + QStringLiteral("/bin/TevMac"));
        binary.open(QIODevice::WriteOnly);
        binary.write("#!/bin/sh\n");
        binary.close();
        binary.setPermissions(exe);
        return tree;
    }
    QString target(int folder) const { return env.applicationsFolders[folder] + QStringLiteral("/Tev"); }
};

TEST_F(NavInstallTest, DecisionsPerFolder)
{
    struct Case {
        const char* name;
        std::optional<QString> id;
        std::optional<QString> version;
        bool running;
        bool groupWritable;
        Decision decision;
    };
    const Case cases[] = {
        { "another program", QStringLiteral("org.other"), QStringLiteral("1"), false, false, Decision::refuse },
        { "no identifier", std::nullopt, QStringLiteral("1"), false, false, Decision::refuse },
        { "no build number", appId, std::nullopt, false, false, Decision::refuse },
        { "older, idle", appId, QStringLiteral("99"), false, true, Decision::replace },
        { "older, running", appId, QStringLiteral("99"), true, false, Decision::useRunningOlder },
        { "older, running, writable by others", appId, QStringLiteral("99"), true, true, Decision::refuse },
        { "same build", appId, QStringLiteral("100"), false, false, Decision::useExisting },
        { "newer build", appId, QStringLiteral("101"), true, false, Decision::useExisting },
        { "same build, writable by others", appId, QStringLiteral("100"), false, true, Decision::refuse },
    };
    EXPECT_EQ(MacInstallMoveRule::decision(target(0), env, {}), Decision::install);
    for (const Case& c : cases) {
        QDir(target(0)).removeRecursively();
        QFile::Permissions exe = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
        if (c.groupWritable)
            exe |= QFile::WriteGroup;
        makeTree(QStringLiteral("opt/Tev"), c.id, c.version, exe);
        const QSet<QString> running = c.running ? QSet<QString> { QFileInfo(target(0)).canonicalFilePath() } : QSet<QString> {};
        EXPECT_EQ(MacInstallMoveRule::decision(target(0), env, running), c.decision) << c.name;
    }
}

TEST(NavInstallRule, BuildNumbersCompareAsNumbers)
{
    EXPECT_TRUE(MacInstallMoveRule::isOlder(QStringLiteral("9"), QStringLiteral("10")));
    EXPECT_TRUE(MacInstallMoveRule::isOlder(QStringLiteral("1.9"), QStringLiteral("1.10")));
    EXPECT_FALSE(MacInstallMoveRule::isOlder(QStringLiteral("42"), QStringLiteral("42")));
    EXPECT_FALSE(MacInstallMoveRule::isOlder(QStringLiteral("100"), QStringLiteral("99")));
}

TEST_F(NavInstallTest, ARefusedLocalFolderStillLetsTheUserFolderInstall)
{
    makeTree(QStringLiteral("opt/Tev"), QStringLiteral("org.other"), QStringLiteral("1"));
    const auto ordered = MacInstallMoveRule::ordered(MacInstallSurvey::survey(env, {}));
    ASSERT_EQ(ordered.size(), 2);
    EXPECT_EQ(ordered[0].decision, Decision::refuse);
    EXPECT_EQ(ordered[1], (MacInstallMoveRule::Found { Decision::install, target(1) }));
    const auto outcome = MacInstallMover::act(ordered, env);
    EXPECT_EQ(outcome, (MacInstallMover::Outcome { OutcomeKind::installed, target(1) }));
    EXPECT_TRUE(QFile::exists(target(1) + QStringLiteral("/bin/TevMac")));
    EXPECT_TRUE(QFileInfo(target(1) + QStringLiteral("/bin/TevMac")).isExecutable());
    // Nothing of the copy's temporary is left beside it.
    EXPECT_EQ(QDir(env.applicationsFolders[1]).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList { QStringLiteral("Tev") });
}

TEST_F(NavInstallTest, UsableCopiesComeBeforeInstalls)
{
    makeTree(QStringLiteral("home/Applications/Tev"), appId, QStringLiteral("100"));
    const auto ordered = MacInstallMoveRule::ordered(MacInstallSurvey::survey(env, {}));
    EXPECT_EQ(ordered[0], (MacInstallMoveRule::Found { Decision::useExisting, target(1) }));
    EXPECT_EQ(MacInstallMover::act(ordered, env).kind, OutcomeKind::existing);
    EXPECT_FALSE(QFile::exists(target(0)));
    EXPECT_EQ(MacInstallSurvey::existingCopy(env, {})->target, target(1));
}

TEST_F(NavInstallTest, OwnUnverifiableCopyBlocksEveryOtherFolder)
{
    makeTree(QStringLiteral("opt/Tev"), QStringLiteral("org.other"), QStringLiteral("1"));
    makeTree(QStringLiteral("home/Applications/Tev"), appId, QStringLiteral("100"),
             QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::WriteOther);
    EXPECT_EQ(MacInstallMover::act(MacInstallMoveRule::ordered(MacInstallSurvey::survey(env, {})), env).kind,
              OutcomeKind::refused);
    env.applicationsFolders.clear();
    EXPECT_EQ(MacInstallMover::act(MacInstallMoveRule::ordered(MacInstallSurvey::survey(env, {})), env).kind,
              OutcomeKind::failed);
}

TEST_F(NavInstallTest, ReplacingPutsTheOldCopyInTheTrash)
{
    makeTree(QStringLiteral("opt/Tev"), appId, QStringLiteral("99"));
    EXPECT_FALSE(MacInstallMover::install(env, target(0), true));
    EXPECT_EQ(MacInstallSurvey::bundleInfo(target(0))->version, QStringLiteral("100"));
    EXPECT_EQ(MacInstallSurvey::bundleInfo(path(QStringLiteral("trash/Tev")))->version, QStringLiteral("99"));
}

TEST_F(NavInstallTest, AFailedFinalRenameNeverOverwritesAndLeavesNoTemporary)
{
    makeTree(QStringLiteral("opt/Tev"), appId, QStringLiteral("99"));
    // Something takes the target's name between the trash and the rename.
    const auto trash = env.trash;
    env.trash = [&](const QString& p) {
        const auto where = trash(p);
        QFile blocker(p);
        blocker.open(QIODevice::WriteOnly);
        blocker.write("blocker");
        return where;
    };
    const auto error = MacInstallMover::install(env, target(0), true);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, EEXIST);
    QFile blocker(target(0));
    ASSERT_TRUE(blocker.open(QIODevice::ReadOnly));
    EXPECT_EQ(blocker.readAll(), QByteArray("blocker"));
    EXPECT_EQ(MacInstallSurvey::bundleInfo(path(QStringLiteral("trash/Tev")))->version, QStringLiteral("99"));
    EXPECT_EQ(QDir(env.applicationsFolders[0]).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList { QStringLiteral("Tev") });
}

TEST_F(NavInstallTest, AFailedCopyRemovesTheFolderItMade)
{
    env.bundlePath = path(QStringLiteral("missing/Tev"));
    ASSERT_TRUE(MacInstallMover::install(env, target(1), false));
    EXPECT_FALSE(QFileInfo::exists(env.applicationsFolders[1]));
}

TEST_F(NavInstallTest, SweepRemovesOnlyTemporariesOfEndedProcesses)
{
    const QString folder = path(QStringLiteral("opt"));
    QDir().mkpath(folder);
    const QString live = MacInstallMover::temporaryName(QStringLiteral("Tev"), env.pid, QUuid::createUuid());
    const QString ended = MacInstallMover::temporaryName(QStringLiteral("Tev"), 2147483600, QUuid::createUuid());
    const QStringList kept { live, QStringLiteral(".Tev.installing--X"), QStringLiteral(".Tev.installing-abc-X"),
                             QStringLiteral(".Tev.installing-0-X"), QStringLiteral(".Other.installing-2147483600-X") };
    for (const QString& name : kept + QStringList { ended })
        QDir().mkpath(folder + u'/' + name);
    MacInstallMover::sweepStaleTemporaries(folder, QStringLiteral("Tev"));
    QStringList left = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    QStringList expected = kept;
    left.sort();
    expected.sort();
    EXPECT_EQ(left, expected);
    EXPECT_TRUE(live.startsWith(QStringLiteral(".Tev.installing-") + QString::number(env.pid) + u'-'));
    EXPECT_EQ(live, live.toUpper().replace(QStringLiteral(".TEV.INSTALLING-"), QStringLiteral(".Tev.installing-")));
}

TEST_F(NavInstallTest, ScriptsTakePathsAsArguments)
{
    const auto args = MacInstallMover::relaunchArguments(env, QStringLiteral("/opt/Tev; rm -rf ~"), {});
    ASSERT_EQ(args.size(), 5);
    EXPECT_EQ(args[0], QStringLiteral("-c"));
    EXPECT_FALSE(args[1].contains(QStringLiteral("/opt/Tev")));
    EXPECT_EQ(args[2], QStringLiteral("tev-install"));
    EXPECT_EQ(args[4], QStringLiteral("/opt/Tev; rm -rf ~/bin/TevMac"));
    MacInstallerImageRule::Volume image;
    image.mountPath = QStringLiteral("/media/Install Tev");
    EXPECT_EQ(MacInstallMover::relaunchArguments(env, QStringLiteral("/opt/Tev"), { image }).last(), image.mountPath);
    const auto handOver = MacInstallMover::handOverArguments(env, QStringLiteral("/opt/Tev"), QStringLiteral("tev://update"));
    EXPECT_EQ(handOver.size(), 6);
    EXPECT_EQ(handOver.last(), QStringLiteral("tev://update"));
}

TEST_F(NavInstallTest, LaunchHandsOverToAVerifiedCopyWithoutCopying)
{
    makeTree(QStringLiteral("opt/Tev"), appId, QStringLiteral("100"));
    QList<int> exits;
    MacInstallMover::relocateAtLaunch(env, [&](int status) { exits.append(status); });
    EXPECT_EQ(exits, QList<int> { 0 });
    ASSERT_EQ(shells.size(), 1);
    EXPECT_TRUE(shells[0].endsWith(target(0) + QStringLiteral("/bin/TevMac")));
    EXPECT_FALSE(QFileInfo::exists(target(1)));

    // From a writable place nothing happens; under unit tests the entry's own call returns.
    env.isOnReadOnlyMount = [](const QString&) { return false; };
    MacInstallMover::relocateAtLaunch(env, [&](int status) { exits.append(status); });
    MacInstallMover::relocateAtLaunch();
    EXPECT_EQ(exits.size(), 1);
    EXPECT_EQ(shells.size(), 1);
}

TEST(NavInstallRule, InstallerImages)
{
    const auto volume = [](const char* name, bool ro, bool image = true) {
        DesktopVolume v;
        v.mountPath = QStringLiteral("/media/") + QString::fromLatin1(name);
        v.name = QString::fromLatin1(name);
        v.isReadOnly = ro;
        v.isDiskImage = image;
        v.isEjectable = true;
        return v;
    };
    const QList<DesktopVolume> mounted { volume("Install Tev", true), volume("Tev", false), volume("Tev Backup", true),
                                         volume("Tev", true, false), volume("Tev", true) };
    const auto images = MacInstallerImageRule::installerImages(QStringLiteral("Tev"), mounted);
    ASSERT_EQ(images.size(), 2);
    EXPECT_EQ(images[0].name, QStringLiteral("Install Tev"));
    EXPECT_EQ(images[1], mounted[4]);
}

TEST_F(NavInstallTest, OfferAndTidyRules)
{
    EXPECT_TRUE(MacInstallSurvey::runsFromInstallerPlace(env));
    struct Case {
        bool place, tests;
        std::optional<QString> declined;
        bool offered;
    };
    const Case cases[] = {
        { true, false, std::nullopt, true },
        { true, false, QStringLiteral("41"), true },
        { true, false, QStringLiteral("42"), false },
        { false, false, std::nullopt, false },
        { true, true, std::nullopt, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(MacInstallSurvey::offersMove(c.place, c.tests, c.declined, QStringLiteral("42")), c.offered);

    EXPECT_FALSE(MacInstallSurvey::tidiesUp(false, std::nullopt, QStringLiteral("42"), env));
    env.bundlePath = target(1);
    EXPECT_TRUE(MacInstallSurvey::tidiesUp(false, std::nullopt, QStringLiteral("42"), env));
    EXPECT_FALSE(MacInstallSurvey::tidiesUp(false, QStringLiteral("42"), QStringLiteral("42"), env));
    EXPECT_FALSE(MacInstallSurvey::tidiesUp(true, std::nullopt, QStringLiteral("42"), env));
}

// ---- State and notice ------------------------------------------------------------------------

struct NavInstallLocationTest : NavInstallTest {
    std::shared_ptr<UserDefaults> defaults = UserDefaults::atPath(path(QStringLiteral("d.json")));
    MacInstallLocation location { *defaults, [this] { return env; } };
    int terminations = 0;

    NavInstallLocationTest()
    {
        location.underUnitTests = [] { return false; };
        location.terminate = [this] { ++terminations; };
    }
};

TEST_F(NavInstallLocationTest, NotNowIsRememberedPerBuild)
{
    location.check();
    EXPECT_TRUE(location.asksToMove());
    location.notNow();
    EXPECT_FALSE(location.asksToMove());
    EXPECT_EQ(defaults->object(QString::fromLatin1(MacInstallSurvey::declinedBuildKey)).toString(), QStringLiteral("100"));
    MacInstallLocation sameBuild(*defaults, [this] { return env; });
    sameBuild.underUnitTests = [] { return false; };
    sameBuild.check();
    EXPECT_FALSE(sameBuild.asksToMove());
    env.version = QStringLiteral("101");
    MacInstallLocation updated(*defaults, [this] { return env; });
    updated.underUnitTests = [] { return false; };
    updated.check();
    EXPECT_TRUE(updated.asksToMove());
}

TEST_F(NavInstallLocationTest, AMoveThatHandsOverEndsTheAppAndASecondPressWaits)
{
    QSignalSpy settled(&location, &MacInstallLocation::settled);
    location.moveToApplications();
    location.moveToApplications();
    EXPECT_TRUE(location.isMoving());
    ASSERT_TRUE(settled.wait(10000));
    EXPECT_EQ(settled.size(), 1);
    EXPECT_EQ(terminations, 1);
    ASSERT_EQ(shells.size(), 1);
    EXPECT_TRUE(shells[0].contains(target(0) + QStringLiteral("/bin/TevMac")));
    EXPECT_TRUE(location.isMoving());
}

TEST_F(NavInstallLocationTest, ARefusedMoveShowsTheNoticeAgain)
{
    makeTree(QStringLiteral("opt/Tev"), appId, QStringLiteral("100"), QFile::ReadOwner | QFile::ExeOwner | QFile::WriteOther);
    env.applicationsFolders.removeLast();
    location.notNow();
    QSignalSpy settled(&location, &MacInstallLocation::settled);
    location.moveToApplications();
    ASSERT_TRUE(settled.wait(10000));
    EXPECT_FALSE(location.isMoving());
    EXPECT_TRUE(location.asksToMove());
    EXPECT_EQ(terminations, 0);
}

TEST_F(NavInstallLocationTest, TheNoticeHidesWhileLockedAndStepsAsideForAPage)
{
    bool locked = false;
    QWidget host;
    host.resize(900, 600);
    MacInstallNoticeBand band(&host, location, [&] { return locked; });
    host.show();
    EXPECT_TRUE(location.asksToMove());
    EXPECT_TRUE(band.notice()->isVisible());
    EXPECT_LE(band.notice()->width(), 560);
    locked = true;
    band.lockChanged();
    EXPECT_FALSE(band.notice()->isVisible());
    locked = false;
    band.lockChanged();
    band.setHostedInside(true);
    EXPECT_FALSE(band.notice()->isVisible());
    band.setHostedInside(false);
    EXPECT_TRUE(band.notice()->isVisible());
    {
        // A page hosting the notice in its column: one notice, inside the column.
        QWidget page(&host);
        page.resize(400, 500);
        page.show();
        MacInstallNoticeBand hosted(&page, location, [&] { return locked; }, MacInstallNoticePlacement::column(300),
                                    &band);
        EXPECT_FALSE(band.notice()->isVisible());
        EXPECT_TRUE(hosted.notice()->isVisible());
        EXPECT_EQ(hosted.notice()->width(), 300);
    }
    EXPECT_TRUE(band.notice()->isVisible());
    location.notNow();
    EXPECT_FALSE(band.notice()->isVisible());
    band.setStandIn(true);
    EXPECT_TRUE(band.notice()->isVisible());
    EXPECT_EQ(band.notice()->content().acts.size(), 2u);
    EXPECT_EQ(band.notice()->content().title, QStringLiteral("Tev couldn’t move itself to Applications"));
}

} // namespace NavInstallTests
