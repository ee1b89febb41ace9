#include "TevMac/Account/ProfileService.h"

#include "Platform/Async/Wake.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/UserDefaults.h"
#include "TevMac/Account/AccountSession.h"
#include "TevMac/Account/AdoptedAccountHold.h"
#include "TevMac/Account/ProfileContentCounts.h"

#include <QTimer>

namespace tev {

namespace {
// Resumes on a later turn of the event loop, so that changes made in the same turn (a burst
// of answers, several preference saves) are all seen by the one run that follows.
QCoro::Task<> profileNextTurn()
{
    auto wake = std::make_shared<detail::WakeState>();
    QTimer::singleShot(0, [wake] { wake->fire(); });
    co_await detail::WakeAwaiter(wake);
}

AdoptedAccountHold::Field profileHeldField(int field)
{
    return AdoptedAccountHold::Field(field);
}
} // namespace

void ProfileService::chooseHeldField(int field)
{
    const std::optional<Uuid> userId = profile()->id();
    std::optional<AdoptedAccountHold::Record> hold = AdoptedAccountHold::load(userId, *m_env.defaults);
    if (!hold || hold->chosen.contains(profileHeldField(field)))
        return;
    hold->chosen.insert(profileHeldField(field));
    AdoptedAccountHold::save(*hold, userId, *m_env.defaults);
}

bool ProfileService::isFieldSendable(int field) const
{
    const std::optional<AdoptedAccountHold::Record> hold = AdoptedAccountHold::load(profile()->id(), *m_env.defaults);
    return !hold || hold->chosen.contains(profileHeldField(field));
}

QCoro::Task<bool> ProfileService::sendProfilePatch(UserProfilePatchRequest request, QString operation)
{
    std::weak_ptr<int> alive = m_lifetime;
    const qint64 epoch = m_sessionEpoch;
    const Generations captured = generations();
    auto patching = m_env.transport.patchUserProfile(std::move(request), sessionSubject());
    BackendResult<UserProfileResponse> reply = co_await std::move(patching);
    if (alive.expired() || m_sessionEpoch != epoch)
        co_return false;
    if (!reply.ok()) {
        Row<CDUserProfile> row = profile();
        row->setProfileNeedsSync(true);
        save();
        profileReportFailure(QStringLiteral("profile"), operation, reply.error());
        co_return false;
    }
    const bool keepLocalEdits = m_profileEditGeneration != captured.profileEdit || profile()->profileNeedsSync();
    adoptServerProfile(reply.value(), captured.theme, captured.preference, keepLocalEdits);
    setSnapshot(reply.value());
    profileReportSuccess(QStringLiteral("profile"), operation, reply.value());
    co_return true;
}

QCoro::Task<> ProfileService::updateFirstName(QString name)
{
    ++m_profileEditGeneration;
    const QString trimmed = name.trimmed();
    Row<CDUserProfile> row = profile();
    row->setFirstName(trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed));
    row->setUpdatedAt(Clock::current().now());
    save();
    chooseHeldField(int(AdoptedAccountHold::Field::firstName));
    postProfileUpdated();
    UserProfilePatchRequest patch;
    patch.firstName = trimmed.isEmpty() ? PatchValue<QString>::clear() : PatchValue<QString>::set(trimmed);
    auto sending = sendProfilePatch(std::move(patch), QStringLiteral("updateFirstName"));
    (void)co_await std::move(sending);
}

QCoro::Task<> ProfileService::updateTheme(QString theme)
{
    std::weak_ptr<int> alive = m_lifetime;
    const qint64 generation = ++m_themeWriteGeneration;
    ++m_profileEditGeneration;
    Row<CDUserProfile> row = profile();
    row->setTheme(theme);
    row->setUpdatedAt(Clock::current().now());
    save();
    chooseHeldField(int(AdoptedAccountHold::Field::theme));
    m_unsentThemePick = generation;
    const qint64 epoch = m_sessionEpoch;

    // Picks in quick succession settle into one PATCH with the last theme.
    m_themeSettle.cancel();
    m_themeSettle = CancellationToken();
    const CancellationToken settle = m_themeSettle;
    auto sleeping = m_env.sleeper(quint64(themeSettleSeconds * 1e9), settle);
    const bool slept = co_await std::move(sleeping);
    if (alive.expired())
        co_return;
    auto clearPick = [this, generation] {
        if (m_unsentThemePick == generation)
            m_unsentThemePick.reset();
    };
    if (m_themeWriteGeneration != generation || m_sessionEpoch != epoch) {
        clearPick();
        co_return;
    }
    if (!slept || settle.isCancelled()) {
        // A session install cancelled the wait: the next drain sends the theme.
        Row<CDUserProfile> pending = profile();
        pending->setProfileNeedsSync(true);
        save();
        clearPick();
        co_return;
    }
    std::optional<SharedTask<void>> previous = m_themeUpdate;
    m_themeUpdate = SharedTask<void>::start(
        [this, previous, generation, epoch, theme, alive](CancellationToken token) -> QCoro::Task<> {
            if (previous) {
                auto waiting = previous->join();
                (void)co_await std::move(waiting);
            }
            if (alive.expired() || m_themeWriteGeneration != generation || m_sessionEpoch != epoch)
                co_return;
            if (token.isCancelled()) {
                Row<CDUserProfile> pending = profile();
                pending->setProfileNeedsSync(true);
                save();
                co_return;
            }
            UserProfilePatchRequest patch;
            patch.theme = PatchValue<QString>::set(theme);
            auto sending = sendProfilePatch(std::move(patch), QStringLiteral("updateTheme"));
            const bool landed = co_await std::move(sending);
            // A GET begun before the PATCH landed must not bring back an older theme.
            if (!alive.expired() && landed && m_themeWriteGeneration == generation)
                ++m_themeWriteGeneration;
        });
    auto joining = m_themeUpdate->join();
    (void)co_await std::move(joining);
    if (!alive.expired())
        clearPick();
}

QCoro::Task<> ProfileService::markRecoveryKeySeen()
{
    ++m_profileEditGeneration;
    Row<CDUserProfile> row = profile();
    row->setHasSeenRecoveryKey(true);
    row->setUpdatedAt(Clock::current().now());
    save();
    chooseHeldField(int(AdoptedAccountHold::Field::recoveryKey));
    m_env.defaults->removeObject(resetPendingPrefix + userKeySuffix(row->id()));
    UserProfilePatchRequest patch;
    patch.hasSeenRecoveryKey = PatchValue<bool>::set(true);
    auto sending = sendProfilePatch(std::move(patch), QStringLiteral("markRecoveryKeySeen"));
    (void)co_await std::move(sending);
}

QCoro::Task<> ProfileService::markRecoveryKeyUnseen()
{
    std::weak_ptr<int> alive = m_lifetime;
    ++m_profileEditGeneration;
    Row<CDUserProfile> row = profile();
    row->setHasSeenRecoveryKey(false);
    row->setUpdatedAt(Clock::current().now());
    save();
    chooseHeldField(int(AdoptedAccountHold::Field::recoveryKey));
    const QString key = resetPendingPrefix + userKeySuffix(row->id());
    m_env.defaults->set(key, true);
    UserProfilePatchRequest patch;
    patch.hasSeenRecoveryKey = PatchValue<bool>::set(false);
    auto sending = sendProfilePatch(std::move(patch), QStringLiteral("markRecoveryKeyUnseen"));
    if (co_await std::move(sending) && !alive.expired())
        m_env.defaults->removeObject(key);
}

// ---- Onboarding answers ---------------------------------------------------------------------

QCoro::Task<> ProfileService::onboardingAnswersRun(qint64 epoch, qint64 generation)
{
    std::optional<SharedTask<void>> previous = m_onboardingAnswers;
    std::weak_ptr<int> alive = m_lifetime;
    m_onboardingAnswers = SharedTask<void>::start(
        [this, previous, epoch, generation, alive](CancellationToken token) -> QCoro::Task<> {
            if (previous) {
                auto waiting = previous->join();
                (void)co_await std::move(waiting);
            }
            auto turning = profileNextTurn();
            co_await std::move(turning);
            if (alive.expired() || token.isCancelled() || m_sessionEpoch != epoch
                || (generation >= 0 && m_onboardingAnswerGeneration != generation))
                co_return;
            auto submitting = submitPendingOnboarding();
            co_await std::move(submitting);
        });
    auto joining = m_onboardingAnswers->join();
    (void)co_await std::move(joining);
}

void ProfileService::scheduleOnboardingAnswers()
{
    // Not awaited: the adoption that schedules it goes on.
    auto running = onboardingAnswersRun(m_sessionEpoch, -1);
    Q_UNUSED(running);
}

QCoro::Task<> ProfileService::queueOnboardingAnswers()
{
    const qint64 generation = ++m_onboardingAnswerGeneration;
    Row<CDUserProfile> row = profile();
    row->setOnboardingProfileNeedsSync(true);
    save();
    auto running = onboardingAnswersRun(m_sessionEpoch, generation);
    co_await std::move(running);
}

QCoro::Task<> ProfileService::submitPendingOnboarding()
{
    Row<CDUserProfile> row = profile();
    if (!row->onboardingProfileNeedsSync())
        co_return;
    const std::optional<AdoptedAccountHold::Record> hold = AdoptedAccountHold::load(row->id(), *m_env.defaults);
    if (hold && hold->answers)
        co_return;
    OnboardingAnswers answers;
    answers.firstName = row->firstName();
    answers.birthday = row->birthday();
    answers.gender = genderFromWord(row->gender());
    const std::optional<QString> college = m_env.defaults->string(collegeKey);
    if (college && !college->isEmpty())
        answers.college = college;
    answers.clearsCollege = m_env.defaults->boolValue(collegeClearOwedKey);
    auto submitting = submitOnboardingAnswers(std::move(answers));
    co_await std::move(submitting);
}

QCoro::Task<> ProfileService::submitOnboardingAnswers(OnboardingAnswers answers)
{
    std::weak_ptr<int> alive = m_lifetime;
    Row<CDUserProfile> row = profile();
    row->setOnboardingProfileNeedsSync(true);
    save();
    UserProfilePatchRequest patch = onboardingPatch(answers);
    if (!patch.hasChanges()) {
        row->setOnboardingProfileNeedsSync(false);
        save();
        co_return;
    }
    const qint64 epoch = m_sessionEpoch;
    const qint64 answerGeneration = m_onboardingAnswerGeneration;
    const Generations captured = generations();
    auto patching = m_env.transport.patchUserProfile(std::move(patch), sessionSubject());
    BackendResult<UserProfileResponse> reply = co_await std::move(patching);
    if (alive.expired())
        co_return;
    if (!reply.ok()) {
        profileReportFailure(QStringLiteral("profile"), QStringLiteral("submitOnboarding.patch"), reply.error());
        co_return;
    }
    if (m_sessionEpoch != epoch)
        co_return;
    const bool keepLocalEdits = m_profileEditGeneration != captured.profileEdit || profile()->profileNeedsSync();
    adoptServerProfile(reply.value(), captured.theme, captured.preference, keepLocalEdits);
    setSnapshot(reply.value());
    profileReportSuccess(QStringLiteral("profile"), QStringLiteral("submitOnboarding.patch"), reply.value());
    if (m_onboardingAnswerGeneration == answerGeneration) {
        Row<CDUserProfile> done = profile();
        done->setOnboardingProfileNeedsSync(false);
        save();
        m_env.defaults->removeObject(collegeKey);
        m_env.defaults->removeObject(collegeClearOwedKey);
    }
}

// ---- Preferences and the drain --------------------------------------------------------------

void ProfileService::savePreferences(const AccountPreferencePending::Set& preferences)
{
    ++m_preferenceWriteGeneration;
    const std::optional<Uuid> userId = profile()->id();
    if (userId) {
        AccountPreferencePending::Set pending = AccountPreferencePending::pending(userId, *m_env.defaults);
        pending.unite(preferences);
        AccountPreferencePending::savePending(pending, userId, *m_env.defaults);
    }
    auto pushing = preferencePush(m_sessionEpoch);
    Q_UNUSED(pushing);
}

QCoro::Task<> ProfileService::preferencePush(qint64 epoch)
{
    std::optional<SharedTask<void>> previous = m_preferencePush;
    std::weak_ptr<int> alive = m_lifetime;
    m_preferencePush = SharedTask<void>::start([this, previous, epoch, alive](CancellationToken token) -> QCoro::Task<> {
        if (previous) {
            auto waiting = previous->join();
            (void)co_await std::move(waiting);
        }
        auto turning = profileNextTurn();
        co_await std::move(turning);
        if (alive.expired() || token.isCancelled() || m_sessionEpoch != epoch)
            co_return;
        // A failure leaves the preferences pending for the next drain.
        auto draining = drainPending(QStringLiteral("profile"));
        (void)co_await std::move(draining);
    });
    auto joining = m_preferencePush->join();
    (void)co_await std::move(joining);
}

QCoro::Task<BackendResult<void>> ProfileService::drainPending(QString category)
{
    const QString operation = QStringLiteral("drainPending");
    std::weak_ptr<int> alive = m_lifetime;
    const qint64 epoch = m_sessionEpoch;
    Row<CDUserProfile> row = profile();
    const std::optional<Uuid> userId = row->id();
    AccountPreferencePending::Set pending = AccountPreferencePending::pending(userId, *m_env.defaults);
    // Without the device's values (or a key for the default calendar, which this service
    // does not encrypt) the preferences stay pending on disk.
    pending.remove(AccountPreference::defaultCalendar);
    if (!m_env.devicePreferences)
        pending.clear();
    const std::optional<AccountPreferenceValues> device
        = m_env.devicePreferences ? std::optional(m_env.devicePreferences()) : std::nullopt;

    // Counts that cannot be read are not sent: the server keeps the last good figures, and the
    // next drain reads them again.
    const Result<ProfileContentCounts> countsRead = ProfileContentCounts::current(*m_env.store);
    const ProfileContentCounts counts = countsRead.valueOr(ProfileContentCounts());
    const bool countsChanged = countsRead && ProfileContentCounts::lastSynced(userId, *m_env.defaults) != counts;

    const bool needsSync = row->profileNeedsSync();
    if (!needsSync && pending.isEmpty() && !countsChanged)
        co_return BackendResult<void>();

    UserProfilePatchRequest patch;
    const QString resetKey = resetPendingPrefix + userKeySuffix(userId);
    if (needsSync) {
        using Field = AdoptedAccountHold::Field;
        const QString firstName = row->firstName().value_or(QString());
        if (isFieldSendable(int(Field::firstName)) && !firstName.isEmpty())
            patch.firstName = PatchValue<QString>::set(firstName);
        const QString theme = row->theme().value_or(QString());
        if (isFieldSendable(int(Field::theme)) && !theme.isEmpty() && theme != u"none")
            patch.theme = PatchValue<QString>::set(theme);
        if (isFieldSendable(int(Field::recoveryKey))) {
            if (row->hasSeenRecoveryKey())
                patch.hasSeenRecoveryKey = PatchValue<bool>::set(true);
            else if (m_env.defaults->boolValue(resetKey))
                patch.hasSeenRecoveryKey = PatchValue<bool>::set(false);
        }
    }
    if (device)
        device->apply(pending, std::nullopt, patch);
    if (countsChanged)
        counts.apply(patch);
    if (!patch.hasChanges()) {
        row->setProfileNeedsSync(false);
        save();
        co_return BackendResult<void>();
    }

    const Generations captured = generations();
    const bool sendsReset = patch.hasSeenRecoveryKey == PatchValue<bool>::set(false);
    auto patching = m_env.transport.patchUserProfile(std::move(patch), sessionSubject());
    BackendResult<UserProfileResponse> reply = co_await std::move(patching);
    if (alive.expired())
        co_return BackendError::cancelled();
    if (!reply.ok()) {
        profileReportFailure(category, operation, reply.error());
        co_return reply.error();
    }
    if (m_sessionEpoch != epoch) {
        profileReportFailure(category, operation, BackendError::cancelled());
        co_return BackendError::cancelled();
    }
    const bool editedSince = m_profileEditGeneration != captured.profileEdit;
    adoptServerProfile(reply.value(), captured.theme, captured.preference, editedSince);
    setSnapshot(reply.value());
    Row<CDUserProfile> after = profile();
    if (!editedSince)
        after->setProfileNeedsSync(false);
    if (countsChanged)
        counts.recordSynced(after->id(), *m_env.defaults);
    if (device && !pending.isEmpty()) {
        // Only preferences that were not changed again while the PATCH ran have landed.
        const AccountPreferenceValues now = m_env.devicePreferences();
        AccountPreferencePending::Set landed;
        for (AccountPreference preference : pending)
            if (now.hasSameValue(*device, preference))
                landed.insert(preference);
        if (!landed.isEmpty()) {
            AccountPreferencePending::clearPending(landed, userId, *m_env.defaults);
            ++m_preferenceWriteGeneration;
        }
    }
    if (sendsReset)
        m_env.defaults->removeObject(resetKey);
    save();
    profileReportSuccess(category, operation, reply.value());
    co_return BackendResult<void>();
}

} // namespace tev
