#pragma once

#include "Platform/Async/SleepClock.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Foundation/Uuid.h"
#include "TevMac/App/OnboardingNames.h"
#include "TevCore/TodoRepeat.h"
#include "TevCore/TodoRepeatDay.h"

#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>
#include <utility>

namespace tev {

// The kinds of things a person creates; the raw values travel with creation events.
enum class CreateKind { todo, event, habit, goal, countdown, note, habitCheckin, journalEntry };
QString rawValue(CreateKind kind);
std::optional<CreateKind> createKindFromRawValue(const QString& text);

// True for the whole process when it runs under unit tests: nothing reaches the analytics client.
bool analyticsSwitchedOff();

// The one path by which a product-analytics event leaves the app. Silent under unit tests.
// `timestamp`, when given, is when the event happened (an app open is sent a little later).
void captureAnalyticsEvent(const QString& name, const QVariantMap& properties,
                           const std::optional<Date>& timestamp = std::nullopt);

// Tests see the events that would have left, also under unit tests, while this lives.
class ScopedAnalyticsCapture {
public:
    struct Captured {
        QString name;
        QVariantMap properties;
        std::optional<Date> timestamp;
    };
    using Recorder = std::function<void(const Captured&)>;
    explicit ScopedAnalyticsCapture(Recorder recorder);
    ~ScopedAnalyticsCapture();
    ScopedAnalyticsCapture(const ScopedAnalyticsCapture&) = delete;
    ScopedAnalyticsCapture& operator=(const ScopedAnalyticsCapture&) = delete;

private:
    Recorder m_previous;
};

// Seconds since a start on the continuous clock, rounded to tenths (halves away from zero),
// never negative.
class AnalyticsStopwatch {
public:
    explicit AnalyticsStopwatch(const SleepClock& clock = defaultSleepClock());
    double seconds() const;
    static double roundedSeconds(SleepClock::Duration elapsed);

private:
    const SleepClock* m_clock;
    SleepClock::Duration m_started;
};

// ---- The per-profile record of the kinds a person has made.
// The key of the current profile's record; none when the store failed to load or the
// profile has no id.
std::optional<QString> madeKindsKey();
// Counts of the person's existing items, by kind (kinds without items may be left out); none
// when they cannot be read.
using MadeKindCounts = std::function<std::optional<QHash<CreateKind, qint64>>()>;
void setMadeKindCounts(MadeKindCounts counts);
// Seeds the record from the counts once; whether the record exists. Counts that cannot be read
// seed nothing (a kind read as 0 would be taken for a first later).
bool seedMadeKinds(UserDefaults& defaults);
// (first of kind, first ever); records the kind. Neither, recording nothing, while the record
// cannot be seeded.
std::pair<bool, bool> recordMadeKind(CreateKind kind, UserDefaults& defaults);
QVariantMap firstOfKindProperties(CreateKind kind, std::optional<double> seconds, QVariantMap merging);

// ---- The event catalogue used by the coordinator's parts and the pages.
void trackTodoCreated(const QString& source);
void trackItemEdited(const QString& kind, const QString& change);
void trackItemDeleted(const QString& kind, const std::optional<QString>& scope = std::nullopt);
void trackPlannerFirstArrived(bool hasAccount, bool calendarConnected);
// Once per planner (profile id), before its first tab view: "planner_first_arrived".
QString plannerArrivalKey(const Uuid& profileId);
void reportPlannerFirstArrived(UserDefaults& defaults, const std::optional<Uuid>& profileId, bool hasEmail,
                               const std::function<bool()>& calendarConnected);
void trackTabViewed(const QString& tab, const QString& view, bool empty);
void trackScreenViewed(const QString& screen, const std::optional<QString>& kind);
void trackEmptyStateViewed(const QString& state, const QString& tab, const QString& view);
void trackAppFirstOpened(const QString& install, std::optional<bool> hadAccount);
void trackCreateCancelled(CreateKind kind, double seconds, bool typed);
void trackJournalEntryCreated(const QString& kind);
void trackJournalRewindViewed();
void trackTodoReordered(bool toTop, bool freshCreate);
void trackHabitCreated(const QString& kind, std::optional<double> rawSeconds);
void trackGoalsRoadScrubbed(int moved, const QString& page);
void trackRecoveryKeyRotationFinished(const QString& source, const QString& outcome);

// ---- Onboarding, sign-up and repeat events.
// How a tour story was left, sent with the step it belongs to.
struct TourStoryOutcome {
    bool finished = false;
    std::optional<double> progress;
    std::optional<bool> skipped;
};
void trackOnboardingScreenViewed(TourScreen screen);
void trackOnboardingScreenViewed(const QString& screen, const std::optional<QString>& source = std::nullopt);
// A tour screen left forward.
void trackOnboardingStepCompleted(TourScreen step, std::optional<double> seconds,
                                  const std::optional<TourStoryOutcome>& story = std::nullopt);
// A welcome step finished.
void trackOnboardingStepCompleted(OnboardingStep step, OnboardingStepWay way, std::optional<double> seconds,
                                  const std::optional<QString>& paper = std::nullopt);
void trackOnboardingWentBack(OnboardingStep step, OnboardingStep to, std::optional<double> seconds);
void trackOnboardingStarted(const QString& paper, double seconds);
// `current` names the screen only once the tour is past its landing screen.
void trackLandingSignInTapped(double seconds, TourScreen current);
// `context` is "signup", "change" or "reset". Only the bucket and whether the password looks
// generated leave; never the password.
void trackPasswordStrengthRecorded(const QString& password, const QString& context);
void trackTodoRepeatSet(const TodoRepeat& rule, const TodoRepeatDay& startDay, const QString& source);
// Why an account creation failed: offline first, then a missing session, then the error code
// the creation left.
struct SignUpFailure {
    bool offline = false;
    bool sessionStepFailed = false;
    std::optional<QString> errorCode;
};
void trackSignUpFailed(const QString& source, const SignUpFailure& failure);

} // namespace tev
