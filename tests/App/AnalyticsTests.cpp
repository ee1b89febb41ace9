// Analytics through the test seam: seconds, first-of-kind records, create visits, identity and
// registered properties, app opens and the screen and planner trails.

#include "tests/App/CoordTestSupport.h"

#include "TevMac/App/CreateVisit.h"
#include "TevMac/Kit/PlannerTrail.h"
#include "TevMac/Store/GoalRepository.h"
#include "TevMac/Store/NoteRepository.h"
#include "TevMac/Store/TodoStore.h"
#include "tests/Store/WriteRefusingVfs.h"

namespace AnalyticsTests {
using namespace tev;
using namespace tev::coordtest;
using namespace std::chrono_literals;

using Analytics = CoordFixture;

TEST(AnalyticsSeconds, RoundToTenthsHalvesUpNeverNegative)
{
    const std::vector<std::pair<std::chrono::milliseconds, double>> cases{
        {12250ms, 12.3}, {12240ms, 12.2}, {40ms, 0.0}, {50ms, 0.1}, {-300ms, 0.0}, {0ms, 0.0}};
    for (const auto& [elapsed, seconds] : cases)
        EXPECT_DOUBLE_EQ(AnalyticsStopwatch::roundedSeconds(elapsed), seconds) << elapsed.count();
}

TEST_F(Analytics, FirstOfKindFromASeededEmptyRecord)
{
    signIn(QStringLiteral("a@example.com"));
    make();
    seedMadeKinds(*settings); // nothing made yet: seeded empty
    trackTodoCreated(QStringLiteral("mac"));
    trackTodoCreated(QStringLiteral("quick_entry"));
    trackHabitCreated(QStringLiteral("quit"), 4.25);
    ASSERT_EQ(events.size(), 3u);
    auto firsts = [&](int i) {
        return std::make_pair(events[i].properties.value(QStringLiteral("first_of_kind")).toBool(),
                              events[i].properties.value(QStringLiteral("first_ever")).toBool());
    };
    EXPECT_EQ(firsts(0), std::make_pair(true, true));
    EXPECT_EQ(firsts(1), std::make_pair(false, false));
    EXPECT_EQ(firsts(2), std::make_pair(true, false));
    EXPECT_DOUBLE_EQ(events[2].properties.value(QStringLiteral("seconds")).toDouble(), 4.25); // raw, not rounded
    EXPECT_EQ(recordMadeKind(CreateKind::habitCheckin, *settings), std::make_pair(false, false));
}

TEST_F(Analytics, SeedingCountsWhatThePersonAlreadyHasAndRepairsABadRecord)
{
    const Uuid id = signIn(QStringLiteral("a@example.com"));
    Goal goal;
    goal.id = Uuid::create();
    goal.title = QStringLiteral("Run a marathon");
    goal.createdAt = goal.lastModified = clock.now();
    services->goals().insertGoal(goal);
    AppCoordinator& c = make();
    c.loadAllData();
    const QString key = QStringLiteral("TevAnalyticsMadeKinds.") + id.uuidString();
    EXPECT_EQ(recordMadeKind(CreateKind::goal, *settings), std::make_pair(false, false));
    EXPECT_EQ(recordMadeKind(CreateKind::todo, *settings), std::make_pair(true, false));
    EXPECT_EQ(settings->stringArray(key), (QStringList{QStringLiteral("goal"), QStringLiteral("todo")}));

    settings->set(key, 7); // not a list of texts: read as empty, then replaced
    EXPECT_EQ(recordMadeKind(CreateKind::note, *settings), std::make_pair(true, true));
    EXPECT_EQ(settings->stringArray(key), QStringList{QStringLiteral("note")});
}

// Every store of these tests opens over the file system that can refuse reads.
const bool refusingDisk = (storetest::WriteRefusingVfs::instance(), true);

TEST_F(Analytics, CountsThatCannotBeReadSeedNoRecord)
{
    ASSERT_TRUE(refusingDisk);
    const Uuid id = signIn(QStringLiteral("a@example.com"));
    Note note;
    note.id = Uuid::create();
    note.title = QStringLiteral("Groceries");
    note.document = RichTextDocument::empty();
    note.createdAt = note.lastModified = clock.now();
    ASSERT_TRUE(services->notes().insertNoteRow(note));
    AppCoordinator& c = make();
    c.loadAllData();
    const QString key = QStringLiteral("TevAnalyticsMadeKinds.") + id.uuidString();
    {
        storetest::WriteRefusingVfs::ReadScope failing;
        EXPECT_EQ(recordMadeKind(CreateKind::journalEntry, *settings), std::make_pair(false, false));
    }
    EXPECT_FALSE(settings->object(key).isValid()) << "a note read as none would make the next one a first";
    EXPECT_EQ(recordMadeKind(CreateKind::note, *settings), std::make_pair(false, false));
    EXPECT_EQ(settings->stringArray(key), QStringList{QStringLiteral("note")});
}

TEST_F(Analytics, NoProfileIdSendsFalseAndStoresNothing)
{
    profile()->setId(std::nullopt);
    make();
    trackJournalEntryCreated(QStringLiteral("daily"));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].properties.value(QStringLiteral("first_of_kind")), false);
    EXPECT_EQ(events[0].properties.value(QStringLiteral("first_ever")), false);
    EXPECT_TRUE(settings->keys(QStringLiteral("TevAnalyticsMadeKinds.")).isEmpty());
}

TEST_F(Analytics, CreateVisits)
{
    CreateVisit idle(CreateKind::note, false, sleeps);
    EXPECT_FALSE(idle.recordMade().has_value());
    idle.end(true);
    EXPECT_FALSE(idle.hasEnded);
    EXPECT_EQ(idle.made, 0);

    CreateVisit visit(CreateKind::note, true, sleeps);
    sleeps.advance(3040ms);
    EXPECT_EQ(visit.recordMade(), 3.0);
    sleeps.advance(2060ms);
    EXPECT_EQ(visit.recordMade(), 2.1);
    visit.end(true);
    EXPECT_TRUE(events.empty()); // made something: nothing reported

    CreateVisit cancelled(CreateKind::todo, true, sleeps);
    sleeps.advance(1500ms);
    cancelled.end(false);
    cancelled.end(true);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, QStringLiteral("create_cancelled"));
    EXPECT_EQ(events[0].properties, (QVariantMap{{QStringLiteral("kind"), QStringLiteral("todo")},
                                                 {QStringLiteral("seconds"), 1.5},
                                                 {QStringLiteral("typed"), false}}));
}

TEST_F(Analytics, IdentityFollowsTheSignedInProfile)
{
    AppCoordinator& c = make();
    AnalyticsIdentity& identity = c.analyticsIdentity();
    distinctId = anonymousId;

    // Signed in without an e-mail: nobody is identified.
    const Uuid id = signIn(QString());
    identity.refresh();
    EXPECT_EQ(identifies, 0);

    signIn(QStringLiteral("a@example.com"));
    identity.refresh();
    EXPECT_EQ(identifies, 1);
    EXPECT_EQ(resets, 0); // only the anonymous id was in use
    EXPECT_EQ(distinctId, id.uuidString());
    const size_t registrations = registered.size();
    identity.refresh(); // already identified: nothing at all
    EXPECT_EQ(identifies, 1);
    EXPECT_EQ(registered.size(), registrations);

    distinctId = QStringLiteral("SOMEONE-ELSE");
    identity.refresh();
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(identifies, 2);
}

TEST_F(Analytics, ANewFullAccountIsIdentifiedAndRegisteredAsFull)
{
    AppCoordinator& c = make();
    distinctId = anonymousId;
    const Uuid id = Uuid::create();
    c.analyticsIdentity().identifyPerson(id.uuidString().toLower());
    EXPECT_EQ(identifies, 1);
    EXPECT_EQ(distinctId, id.uuidString().toUpper()); // keyed as a refresh keys it
    ASSERT_FALSE(registered.empty());
    EXPECT_EQ(registered.front().value(QStringLiteral("has_full_account")), true);
}

TEST_F(Analytics, RegisteredProperties)
{
    AppCoordinator& c = make();
    AnalyticsIdentity& identity = c.analyticsIdentity();
    settings->set(QStringLiteral("TevAnalyticsInstallKind"), QStringLiteral("reinstall"));
    settings->set(QStringLiteral("TevAnalyticsInstallHadAccount"), true);
    settings->set(QStringLiteral("TevFrontDoor"), QStringLiteral("window"));
    identity.bootstrap();
    identity.bootstrap();
    QVariantMap all;
    for (const auto& p : registered)
        all.insert(p);
    EXPECT_EQ(all.value(QStringLiteral("platform")), QStringLiteral("mac"));
    EXPECT_EQ(all.value(QStringLiteral("is_anon")), true);
    EXPECT_EQ(all.value(QStringLiteral("has_full_account")), false);
    EXPECT_EQ(all.value(QStringLiteral("install")), QStringLiteral("reinstall"));
    EXPECT_EQ(all.value(QStringLiteral("install_had_account")), true);
    EXPECT_EQ(all.value(QStringLiteral("store_environment")), QStringLiteral("production"));
    EXPECT_FALSE(all.contains(QStringLiteral("front_door")));
    EXPECT_FALSE(all.value(QStringLiteral("device_model")).toString().isEmpty());

    registered.clear();
    settings->removeObject(QStringLiteral("TevAnalyticsInstallHadAccount"));
    identity.setLatestAccountIsAnonymous(true);
    identity.registerPersonProperties(true); // the add-password flow knows better
    EXPECT_EQ(registered.front().value(QStringLiteral("is_anon")), false);
    EXPECT_EQ(registered.front().value(QStringLiteral("has_full_account")), true);
    bool removed = false;
    for (const auto& p : registered)
        removed = removed || p.contains(QStringLiteral("-install_had_account"));
    EXPECT_TRUE(removed);

    // A change of the day-plan layout registers everything again.
    registered.clear();
    NotificationCenter::defaultCenter().post(QString::fromLatin1(NotificationNames::TevDayPlanLayoutChanged));
    spin(5);
    EXPECT_FALSE(registered.empty());
}

TEST(AnalyticsDeviceModel, ReadsTheFirmwareNameOrSaysMac)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("product_name"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("ThinkPad X1\n\0junk", 18));
    file.close();
    EXPECT_EQ(AnalyticsIdentity::deviceModel(path), QStringLiteral("ThinkPad X1"));
    EXPECT_EQ(AnalyticsIdentity::deviceModel(dir.filePath(QStringLiteral("missing"))), QStringLiteral("Mac"));
}

TEST(AnalyticsWidgets, NamesAreSortedKnownKindsWithTheirFamilies)
{
    using F = PlacedWidget::Family;
    const QStringList names = AppSession::placedWidgetNames({{QStringLiteral("MacHabitsWidget"), F::medium},
                                                             {QStringLiteral("MacTodayWidget"), F::small},
                                                             {QStringLiteral("MacWeatherWidget"), F::small},
                                                             {QStringLiteral("MacHabitsWidget"), F::medium},
                                                             {QStringLiteral("MacNotesWidget"), F::extraLarge}});
    EXPECT_EQ(names, (QStringList{QStringLiteral("habits_widget:medium"), QStringLiteral("habits_widget:medium"),
                                  QStringLiteral("notes_widget:extra_large"), QStringLiteral("today_widget:small")}));
}

TEST_F(Analytics, OpensPointTwoSecondsApartAreSentInOrder)
{
    AppCoordinator& c = make();
    AppSession& session = c.appSession();
    const QString folder = dir.filePath(QStringLiteral("installed"));
    QDir().mkpath(folder);
    session.setInstallFolder(folder);
    links.widgets = std::vector<PlacedWidget>{};

    session.recordOpen(AppSession::Launch::cold);
    clock.advance(0.2);
    sleeps.advance(200ms);
    spin(5);
    EXPECT_TRUE(events.empty());
    session.recordOpen(AppSession::Launch::warm); // sends the first at once
    ASSERT_EQ(events.size(), 1u);
    sleeps.advance(499ms);
    spin(5);
    EXPECT_EQ(events.size(), 1u);
    sleeps.advance(1ms);
    spinUntil([&] { return events.size() == 2; });
    ASSERT_EQ(events.size(), 2u);

    const auto& first = events[0];
    EXPECT_EQ(first.name, QStringLiteral("app_opened"));
    EXPECT_EQ(first.properties.value(QStringLiteral("launch")), QStringLiteral("cold"));
    EXPECT_EQ(first.properties.value(QStringLiteral("open_number")), 1);
    EXPECT_EQ(first.properties.value(QStringLiteral("widget_count")), 0);
    EXPECT_EQ(first.properties.value(QStringLiteral("widgets")).toStringList(), QStringList());
    EXPECT_TRUE(first.properties.contains(QStringLiteral("days_since_install")));
    EXPECT_EQ(events[1].properties.value(QStringLiteral("open_number")), 2);
    EXPECT_EQ(events[1].properties.value(QStringLiteral("launch")), QStringLiteral("warm"));
    // Stamped when recorded, not when sent.
    ASSERT_TRUE(first.timestamp && events[1].timestamp);
    EXPECT_NEAR(events[1].timestamp->secondsSince2001() - first.timestamp->secondsSince2001(), 0.2, 1e-3);
    EXPECT_EQ(AppSession::daysSinceInstall(clock.now(), clock.now().addingSeconds(3600)), 0);
    EXPECT_EQ(AppSession::daysSinceInstall(clock.now(), std::nullopt), std::nullopt);
}

TEST_F(Analytics, Trails)
{
    const Uuid id = signIn(QString());
    AppCoordinator& c = make();
    ScreenTrail& screens = c.screenTrail();
    PlannerTrail& trail = c.plannerTrail();

    const Uuid token = Uuid::create();
    screens.opened(QStringLiteral("settings"), token);
    screens.opened(QStringLiteral("settings"), token);
    EXPECT_EQ(screens.entries().size(), 1u);
    screens.closed(Uuid::create());
    EXPECT_TRUE(screens.holdsAny());

    // A tab whose facts have not arrived sends nothing; its facts then report it.
    trail.showTab(AnalyticsTab::habits);
    EXPECT_TRUE(events.empty());
    TabFacts facts{QStringLiteral("list"), true, QStringLiteral("no_habits"), QStringLiteral("swipe"), std::nullopt, true};
    trail.setFacts(facts, AnalyticsTab::habits);
    EXPECT_EQ(eventNames(), (QStringList{QStringLiteral("planner_first_arrived"), QStringLiteral("tab_viewed"),
                                         QStringLiteral("empty_state_viewed"), QStringLiteral("tip_shown"),
                                         QStringLiteral("old_habits_card")}));
    EXPECT_EQ(events[0].properties.value(QStringLiteral("has_account")), false);
    EXPECT_TRUE(settings->boolValue(plannerArrivalKey(id)));

    // Equal facts, a change of emptiness only, or facts of a hidden tab send nothing.
    events.clear();
    trail.setFacts(facts, AnalyticsTab::habits);
    TabFacts filled = facts;
    filled.isEmpty = false;
    trail.setFacts(filled, AnalyticsTab::habits);
    TabFacts goals;
    goals.view = QStringLiteral("month");
    trail.setFacts(goals, AnalyticsTab::goals);
    trail.trackTipShown(QStringLiteral("swipe"));
    EXPECT_TRUE(events.empty());

    // A new view reports the view and its empty state again.
    filled.view = QStringLiteral("grid");
    trail.setFacts(filled, AnalyticsTab::habits);
    EXPECT_EQ(eventNames(), (QStringList{QStringLiteral("tab_viewed"), QStringLiteral("empty_state_viewed")}));

    // A warm open with a screen open does not report the tab again; with none it does.
    events.clear();
    c.appSession().recordOpen(AppSession::Launch::warm);
    EXPECT_FALSE(eventNames().contains(QStringLiteral("tab_viewed")));
    screens.closed(token);
    c.appSession().recordOpen(AppSession::Launch::warm);
    EXPECT_TRUE(eventNames().contains(QStringLiteral("tab_viewed")));
    EXPECT_EQ(eventNames().count(QStringLiteral("planner_first_arrived")), 0);
}

TEST(AnalyticsCatalogue, OnboardingSignUpAndRepeatEventsCarryExactlyTheirKeys)
{
    std::vector<ScopedAnalyticsCapture::Captured> sent;
    ScopedAnalyticsCapture capture{[&](const ScopedAnalyticsCapture::Captured& e) { sent.push_back(e); }};
    const auto monday = *TodoRepeatDay::make(2026, 12, 14);
    struct Case {
        std::function<void()> call;
        QString name;
        QVariantMap properties;
    };
    const std::vector<Case> cases{
        {[] { trackOnboardingScreenViewed(TourScreen::landing); }, "onboarding_screen_viewed", {{"screen", "landing"}}},
        {[] { trackOnboardingScreenViewed(TourScreen::letter); }, "onboarding_screen_viewed",
         {{"screen", "tour_letter"}, {"story", true}}},
        {[] { trackOnboardingScreenViewed(QStringLiteral("add_credentials"), QStringLiteral("settings")); },
         "onboarding_screen_viewed", {{"screen", "add_credentials"}, {"source", "settings"}}},
        {[] { trackOnboardingScreenViewed(QStringLiteral("birthday")); }, "onboarding_screen_viewed", {{"screen", "birthday"}}},
        {[] { trackOnboardingStepCompleted(TourScreen::habits, std::nullopt); }, "onboarding_step_completed",
         {{"step", "tour_habits"}, {"way", "continued"}}},
        {[] { trackOnboardingStepCompleted(TourScreen::goals, 3.5, TourStoryOutcome{false, 1.2, true}); },
         "onboarding_step_completed",
         {{"step", "tour_goals"}, {"way", "continued"}, {"seconds", 3.5}, {"story_finished", false},
          {"story_progress", 1.2}, {"story_skipped", true}}},
        {[] { trackOnboardingStepCompleted(TourScreen::notes, 2.0, TourStoryOutcome{true, {}, {}}); },
         "onboarding_step_completed", {{"step", "tour_notes"}, {"way", "continued"}, {"seconds", 2.0}, {"story_finished", true}}},
        {[] { trackOnboardingStepCompleted(OnboardingStep::gender, OnboardingStepWay::preferNotToSay, std::nullopt); },
         "onboarding_step_completed", {{"step", "gender"}, {"way", "prefer_not_to_say"}}},
        {[] { trackOnboardingStepCompleted(OnboardingStep::paper, OnboardingStepWay::answered, 8.1, QStringLiteral("dusk")); },
         "onboarding_step_completed", {{"step", "paper"}, {"way", "answered"}, {"seconds", 8.1}, {"paper", "dusk"}}},
        {[] { trackOnboardingWentBack(OnboardingStep::accountAsk, OnboardingStep::privacy, std::nullopt); },
         "onboarding_went_back", {{"step", "account_ask"}, {"to", "privacy"}}},
        {[] { trackOnboardingStarted(QStringLiteral("adaptive"), 0); }, "onboarding_started",
         {{"paper", "adaptive"}, {"seconds", 0.0}}},
        {[] { trackLandingSignInTapped(4.2, TourScreen::landing); }, "landing_sign_in_tapped", {{"seconds", 4.2}}},
        {[] { trackLandingSignInTapped(9.0, TourScreen::journal); }, "landing_sign_in_tapped",
         {{"seconds", 9.0}, {"screen", "tour_journal"}}},
        {[] { trackPasswordStrengthRecorded(QStringLiteral("password"), QStringLiteral("signup")); },
         "password_strength_recorded", {{"bucket", "weak"}, {"source", "typed"}, {"context", "signup"}}},
        {[&] { trackTodoRepeatSet(TodoRepeat::weekly({2}, monday), monday, QStringLiteral("create")); }, "todo_repeat_set",
         {{"cadence", "week"}, {"choice", "every_week"}, {"source", "create"}}},
        {[&] { trackTodoRepeatSet(TodoRepeat::weekly({2, 4}, monday), monday, QStringLiteral("edit")); }, "todo_repeat_set",
         {{"cadence", "week"}, {"choice", "days"}, {"source", "edit"}}},
        {[&] { trackTodoRepeatSet(TodoRepeat::make("year", {}, {}, monday.text(), {}), monday, QStringLiteral("menu")); },
         "todo_repeat_set", {{"cadence", "year"}, {"choice", "other"}, {"source", "menu"}}},
        {[] { trackSignUpFailed(QStringLiteral("setup"), {true, true, QStringLiteral("E1")}); }, "sign_up_failed",
         {{"source", "setup"}, {"reason", "network"}}},
        {[] { trackSignUpFailed(QStringLiteral("setup"), {false, true, QStringLiteral("E1")}); }, "sign_up_failed",
         {{"source", "setup"}, {"reason", "no_session"}}},
        {[] { trackSignUpFailed(QStringLiteral("settings"), {false, false, QStringLiteral("email_taken")}); },
         "sign_up_failed", {{"source", "settings"}, {"reason", "email_taken"}}},
        {[] { trackSignUpFailed(QStringLiteral("settings"), {false, false, QString()}); }, "sign_up_failed",
         {{"source", "settings"}, {"reason", "other"}}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        sent.clear();
        cases[i].call();
        ASSERT_EQ(sent.size(), 1u) << i;
        EXPECT_EQ(sent[0].name, cases[i].name) << i;
        EXPECT_EQ(sent[0].properties, cases[i].properties) << i << " " << QVariant(sent[0].properties).toString().toStdString();
    }
    sent.clear();
    trackPasswordStrengthRecorded(QStringLiteral("abcDEF-ghi123-JKLmno"), QStringLiteral("change"));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].properties.value(QStringLiteral("source")), QStringLiteral("generated"));
    EXPECT_FALSE(sent[0].properties.values().contains(QStringLiteral("abcDEF-ghi123-JKLmno")));
}

} // namespace AnalyticsTests
