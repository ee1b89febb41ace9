#include "TevMac/App/AnalyticsCapture.h"

#include "Platform/Foundation/AppDefaults.h"
#include "Platform/Telemetry/Analytics.h"
#include "TevCore/PasswordStrength.h"
#include "TevMac/Models/TodoRepeatChoice.h"
#include "TevMac/Store/CoreDataManager.h"

#include <QSet>
#include <algorithm>
#include <cmath>

namespace tev {

namespace {

const std::pair<CreateKind, const char*> analyticsCreateKindNames[] = {
    {CreateKind::todo, "todo"},         {CreateKind::event, "event"},
    {CreateKind::habit, "habit"},       {CreateKind::goal, "goal"},
    {CreateKind::countdown, "countdown"}, {CreateKind::note, "note"},
    {CreateKind::habitCheckin, "habit_checkin"}, {CreateKind::journalEntry, "journal_entry"},
};

ScopedAnalyticsCapture::Recorder& analyticsTestRecorder()
{
    static ScopedAnalyticsCapture::Recorder recorder;
    return recorder;
}

MadeKindCounts& analyticsMadeKindCounts()
{
    static MadeKindCounts counts;
    return counts;
}

} // namespace

QString rawValue(CreateKind kind)
{
    for (const auto& [k, name] : analyticsCreateKindNames)
        if (k == kind)
            return QString::fromLatin1(name);
    return {};
}

std::optional<CreateKind> createKindFromRawValue(const QString& text)
{
    for (const auto& [k, name] : analyticsCreateKindNames)
        if (text == QLatin1String(name))
            return k;
    return std::nullopt;
}

bool analyticsSwitchedOff()
{
    return underUnitTestsAtLaunch();
}

void captureAnalyticsEvent(const QString& name, const QVariantMap& properties, const std::optional<Date>& timestamp)
{
    if (const auto& recorder = analyticsTestRecorder()) {
        recorder({name, properties, timestamp});
        return;
    }
    if (analyticsSwitchedOff())
        return;
    std::optional<QDateTime> at;
    if (timestamp)
        at = timestamp->toQDateTime();
    Analytics::shared().capture(name, properties, at);
}

ScopedAnalyticsCapture::ScopedAnalyticsCapture(Recorder recorder)
    : m_previous(std::exchange(analyticsTestRecorder(), std::move(recorder)))
{
}

ScopedAnalyticsCapture::~ScopedAnalyticsCapture()
{
    analyticsTestRecorder() = std::move(m_previous);
}

AnalyticsStopwatch::AnalyticsStopwatch(const SleepClock& clock) : m_clock(&clock), m_started(clock.now()) {}

double AnalyticsStopwatch::seconds() const
{
    return roundedSeconds(m_clock->now() - m_started);
}

double AnalyticsStopwatch::roundedSeconds(SleepClock::Duration elapsed)
{
    // Tenths from whole milliseconds, so 12.25 s rounds up exactly rather than by binary luck.
    const qint64 ms = elapsed.count();
    if (ms <= 0)
        return 0;
    const qint64 tenths = (ms + 50) / 100;
    return double(tenths) / 10.0;
}

std::optional<QString> madeKindsKey()
{
    if (!CoreDataManager::hasShared())
        return std::nullopt;
    CoreDataManager& store = CoreDataManager::shared();
    if (store.storeLoadFailure())
        return std::nullopt;
    const auto profile = store.userProfile();
    if (!profile || !profile->id())
        return std::nullopt;
    return QStringLiteral("TevAnalyticsMadeKinds.") + profile->id()->uuidString().toUpper();
}

void setMadeKindCounts(MadeKindCounts counts)
{
    analyticsMadeKindCounts() = std::move(counts);
}

bool seedMadeKinds(UserDefaults& defaults)
{
    const auto key = madeKindsKey();
    if (!key)
        return false;
    if (defaults.object(*key).isValid())
        return true;
    QHash<CreateKind, qint64> counts;
    if (const auto& source = analyticsMadeKindCounts()) {
        const auto read = source();
        if (!read)
            return false;
        counts = *read;
    }
    QStringList kinds;
    for (const auto& [kind, name] : analyticsCreateKindNames)
        if (kind != CreateKind::habitCheckin && counts.value(kind) > 0)
            kinds << QString::fromLatin1(name);
    kinds.sort();
    defaults.set(*key, QVariant(kinds).toList());
    return true;
}

std::pair<bool, bool> recordMadeKind(CreateKind kind, UserDefaults& defaults)
{
    if (kind == CreateKind::habitCheckin)
        return {false, false};
    const auto key = madeKindsKey();
    if (!key || !seedMadeKinds(defaults))
        return {false, false};
    const QStringList stored = defaults.stringArray(*key).value_or(QStringList());
    QSet<QString> made(stored.begin(), stored.end());
    const QString raw = rawValue(kind);
    const bool firstOfKind = !made.contains(raw);
    const bool firstEver = made.isEmpty();
    if (firstOfKind || !defaults.stringArray(*key)) {
        made.insert(raw);
        QStringList sorted(made.begin(), made.end());
        sorted.sort();
        defaults.set(*key, QVariant(sorted).toList());
    }
    return {firstOfKind, firstEver};
}

QVariantMap firstOfKindProperties(CreateKind kind, std::optional<double> seconds, QVariantMap merging)
{
    const auto [firstOfKind, firstEver] = recordMadeKind(kind, appDefaults());
    merging.insert(QStringLiteral("first_of_kind"), firstOfKind);
    merging.insert(QStringLiteral("first_ever"), firstEver);
    if (seconds)
        merging.insert(QStringLiteral("seconds"), *seconds);
    return merging;
}

void trackTodoCreated(const QString& source)
{
    captureAnalyticsEvent(QStringLiteral("todo_created"),
                          firstOfKindProperties(CreateKind::todo, std::nullopt, {{QStringLiteral("source"), source}}));
}

void trackItemEdited(const QString& kind, const QString& change)
{
    captureAnalyticsEvent(QStringLiteral("item_edited"), {{QStringLiteral("kind"), kind}, {QStringLiteral("change"), change}});
}

void trackItemDeleted(const QString& kind, const std::optional<QString>& scope)
{
    QVariantMap properties{{QStringLiteral("kind"), kind}};
    if (scope)
        properties.insert(QStringLiteral("scope"), *scope);
    captureAnalyticsEvent(QStringLiteral("item_deleted"), properties);
}

void trackPlannerFirstArrived(bool hasAccount, bool calendarConnected)
{
    captureAnalyticsEvent(QStringLiteral("planner_first_arrived"),
                          {{QStringLiteral("has_account"), hasAccount}, {QStringLiteral("calendar_connected"), calendarConnected}});
}

QString plannerArrivalKey(const Uuid& profileId)
{
    return QStringLiteral("TevAnalyticsPlannerArrived.") + profileId.uuidString();
}

void reportPlannerFirstArrived(UserDefaults& defaults, const std::optional<Uuid>& profileId, bool hasEmail,
                               const std::function<bool()>& calendarConnected)
{
    if (!profileId)
        return;
    const QString key = plannerArrivalKey(*profileId);
    if (defaults.boolValue(key))
        return;
    defaults.set(key, true);
    trackPlannerFirstArrived(hasEmail, calendarConnected && calendarConnected());
}

void trackTabViewed(const QString& tab, const QString& view, bool empty)
{
    captureAnalyticsEvent(QStringLiteral("tab_viewed"),
                          {{QStringLiteral("tab"), tab}, {QStringLiteral("view"), view}, {QStringLiteral("empty"), empty}});
}

void trackScreenViewed(const QString& screen, const std::optional<QString>& kind)
{
    QVariantMap properties{{QStringLiteral("screen"), screen}};
    if (kind)
        properties.insert(QStringLiteral("kind"), *kind);
    captureAnalyticsEvent(QStringLiteral("screen_viewed"), properties);
}

void trackEmptyStateViewed(const QString& state, const QString& tab, const QString& view)
{
    captureAnalyticsEvent(QStringLiteral("empty_state_viewed"),
                          {{QStringLiteral("tab"), tab}, {QStringLiteral("view"), view}, {QStringLiteral("state"), state}});
}

void trackAppFirstOpened(const QString& install, std::optional<bool> hadAccount)
{
    QVariantMap properties{{QStringLiteral("install"), install}};
    if (hadAccount)
        properties.insert(QStringLiteral("had_account"), *hadAccount);
    captureAnalyticsEvent(QStringLiteral("app_first_opened"), properties);
}

void trackCreateCancelled(CreateKind kind, double seconds, bool typed)
{
    captureAnalyticsEvent(QStringLiteral("create_cancelled"), {{QStringLiteral("kind"), rawValue(kind)},
                                                               {QStringLiteral("seconds"), seconds},
                                                               {QStringLiteral("typed"), typed}});
}

void trackJournalEntryCreated(const QString& kind)
{
    captureAnalyticsEvent(QStringLiteral("journal_entry_created"),
                          firstOfKindProperties(CreateKind::journalEntry, std::nullopt, {{QStringLiteral("kind"), kind}}));
}

void trackJournalRewindViewed()
{
    captureAnalyticsEvent(QStringLiteral("journal_rewind_viewed"), {});
}

void trackTodoReordered(bool toTop, bool freshCreate)
{
    captureAnalyticsEvent(QStringLiteral("todo_reordered"),
                          {{QStringLiteral("to_top"), toTop}, {QStringLiteral("fresh_create"), freshCreate}});
}

void trackHabitCreated(const QString& kind, std::optional<double> rawSeconds)
{
    captureAnalyticsEvent(QStringLiteral("habit_created"),
                          firstOfKindProperties(CreateKind::habit, rawSeconds, {{QStringLiteral("kind"), kind}}));
}

void trackGoalsRoadScrubbed(int moved, const QString& page)
{
    if (moved == 0)
        return;
    captureAnalyticsEvent(QStringLiteral("goals_road_scrubbed"),
                          {{QStringLiteral("page"), page}, {QStringLiteral("moved"), moved}});
}

void trackRecoveryKeyRotationFinished(const QString& source, const QString& outcome)
{
    captureAnalyticsEvent(QStringLiteral("recovery_key_rotation_finished"),
                          {{QStringLiteral("source"), source}, {QStringLiteral("outcome"), outcome}});
}

void trackOnboardingScreenViewed(TourScreen screen)
{
    QVariantMap properties{{QStringLiteral("screen"), analyticsName(screen)}};
    if (screen != TourScreen::landing)
        properties.insert(QStringLiteral("story"), true);
    captureAnalyticsEvent(QStringLiteral("onboarding_screen_viewed"), properties);
}

void trackOnboardingScreenViewed(const QString& screen, const std::optional<QString>& source)
{
    QVariantMap properties{{QStringLiteral("screen"), screen}};
    if (source)
        properties.insert(QStringLiteral("source"), *source);
    captureAnalyticsEvent(QStringLiteral("onboarding_screen_viewed"), properties);
}

void trackOnboardingStepCompleted(TourScreen step, std::optional<double> seconds,
                                  const std::optional<TourStoryOutcome>& story)
{
    QVariantMap properties{{QStringLiteral("step"), analyticsName(step)}, {QStringLiteral("way"), QStringLiteral("continued")}};
    if (seconds)
        properties.insert(QStringLiteral("seconds"), *seconds);
    if (story) {
        properties.insert(QStringLiteral("story_finished"), story->finished);
        if (story->progress)
            properties.insert(QStringLiteral("story_progress"), *story->progress);
        if (story->skipped)
            properties.insert(QStringLiteral("story_skipped"), *story->skipped);
    }
    captureAnalyticsEvent(QStringLiteral("onboarding_step_completed"), properties);
}

void trackOnboardingStepCompleted(OnboardingStep step, OnboardingStepWay way, std::optional<double> seconds,
                                  const std::optional<QString>& paper)
{
    QVariantMap properties{{QStringLiteral("step"), analyticsName(step)}, {QStringLiteral("way"), analyticsName(way)}};
    if (seconds)
        properties.insert(QStringLiteral("seconds"), *seconds);
    if (paper)
        properties.insert(QStringLiteral("paper"), *paper);
    captureAnalyticsEvent(QStringLiteral("onboarding_step_completed"), properties);
}

void trackOnboardingWentBack(OnboardingStep step, OnboardingStep to, std::optional<double> seconds)
{
    QVariantMap properties{{QStringLiteral("step"), analyticsName(step)}, {QStringLiteral("to"), analyticsName(to)}};
    if (seconds)
        properties.insert(QStringLiteral("seconds"), *seconds);
    captureAnalyticsEvent(QStringLiteral("onboarding_went_back"), properties);
}

void trackOnboardingStarted(const QString& paper, double seconds)
{
    captureAnalyticsEvent(QStringLiteral("onboarding_started"),
                          {{QStringLiteral("paper"), paper}, {QStringLiteral("seconds"), seconds}});
}

void trackLandingSignInTapped(double seconds, TourScreen current)
{
    QVariantMap properties{{QStringLiteral("seconds"), seconds}};
    if (current != TourScreen::landing)
        properties.insert(QStringLiteral("screen"), analyticsName(current));
    captureAnalyticsEvent(QStringLiteral("landing_sign_in_tapped"), properties);
}

void trackPasswordStrengthRecorded(const QString& password, const QString& context)
{
    const bool generated = PasswordStrength::looksSystemGenerated(password);
    captureAnalyticsEvent(QStringLiteral("password_strength_recorded"),
                          {{QStringLiteral("bucket"), PasswordStrength::text(PasswordStrength::assess(password).bucket)},
                           {QStringLiteral("source"), generated ? QStringLiteral("generated") : QStringLiteral("typed")},
                           {QStringLiteral("context"), context}});
}

void trackTodoRepeatSet(const TodoRepeat& rule, const TodoRepeatDay& startDay, const QString& source)
{
    const QString choice = TodoRepeatChoice::fromRule(rule).analyticsName(startDay).value_or(QStringLiteral("other"));
    captureAnalyticsEvent(QStringLiteral("todo_repeat_set"), {{QStringLiteral("cadence"), rule.every},
                                                              {QStringLiteral("choice"), choice},
                                                              {QStringLiteral("source"), source}});
}

void trackSignUpFailed(const QString& source, const SignUpFailure& failure)
{
    QString reason;
    if (failure.offline)
        reason = QStringLiteral("network");
    else if (failure.sessionStepFailed)
        reason = QStringLiteral("no_session");
    else
        reason = failure.errorCode && !failure.errorCode->isEmpty() ? *failure.errorCode : QStringLiteral("other");
    captureAnalyticsEvent(QStringLiteral("sign_up_failed"),
                          {{QStringLiteral("source"), source}, {QStringLiteral("reason"), reason}});
}

} // namespace tev
