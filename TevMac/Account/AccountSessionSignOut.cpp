// The sign-out: routing, the checkpoints that give way to a newer session, the preserved
// store behind "Sign in again", and the full local wipe.
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/NotificationNames.h"
#include "Platform/Foundation/UserDefaults.h"
#include "TevMac/Account/AccountDiagnostics.h"
#include "TevMac/Account/AccountSession.h"
#include "TevMac/Account/AdoptedAccountHold.h"
#include "TevMac/Store/CoreDataManager.h"

#include <QDir>

namespace tev {

namespace {

QMap<QString, QString> signOutDetailMap(const std::optional<AnyError>& error)
{
    QMap<QString, QString> data;
    if (error)
        for (const auto& [key, value] : signOutErrorDetails(*error))
            data.insert(key, value);
    return data;
}

// Every saved journal draft, whatever question it answers: one person's draft must never show
// on, or be written into, the next account's journal.
void removeJournalDrafts(UserDefaults& defaults)
{
    const QString prefix = QStringLiteral("journal_draft_text");
    for (const QString& key : defaults.keys(prefix))
        defaults.removeObject(key);
}

} // namespace

void AccountSession::setLoadingSignOut(bool loading)
{
    if (m_isLoadingSignOut == loading)
        return;
    m_isLoadingSignOut = loading;
    emit signOutLoadingChanged(loading);
}

void AccountSession::setThemeDuringSignOut(std::optional<QString> theme)
{
    if (m_themeDuringSignOut == theme)
        return;
    m_themeDuringSignOut = std::move(theme);
    emit themeDuringSignOutChanged();
}

QCoro::Task<> AccountSession::signOutAndCommit(SignOutReason reason)
{
    return signOutAndCommit(reason, SignOutOptions());
}

QCoro::Task<> AccountSession::signOutAndCommit(SignOutReason reason, SignOutOptions options)
{
    if (m_signOutInFlight)
        co_return;
    m_signOutInFlight = true;
    std::weak_ptr<int> alive = m_lifetime;
    const auto release = qScopeGuard([this, alive] {
        if (!alive.expired())
            m_signOutInFlight = false;
    });
    const std::optional<QString>& expected = options.expectedAccessToken;

    auto checking = isSessionStillCurrent(expected);
    if (!co_await std::move(checking)) {
        reportCascadeSuperseded(QStringLiteral("full_wipe_pre_routing"));
        co_return;
    }
    const bool anonymous = isAnonymousSessionForRecovery(expected);
    if (reason == SignOutReason::refreshFailed) {
        if (anonymous) {
            auto recovering = recoverAnonymousSessionQuietly(options.error, expected);
            co_await std::move(recovering);
            co_return;
        }
        const qint64 pending = store().unsyncedChangeCount(store().viewContext());
        if (pending > 0) {
            auto preserving = preserveStoreBehindReauth(options, pending);
            co_await std::move(preserving);
            co_return;
        }
    }

    QMap<QString, QString> crumb = signOutDetailMap(options.error);
    crumb.insert(QStringLiteral("reason"), rawValue(reason));
    AccountDiagnostics::breadcrumb(QStringLiteral("auth"), CrashLevel::Info, QStringLiteral("signOutAndCommit"), crumb);
    if (reason == SignOutReason::refreshFailed) {
        QMap<QString, QString> tags = signOutDetailMap(options.error);
        tags.insert(QStringLiteral("signout_reason"), QStringLiteral("refresh_failed"));
        AccountDiagnostics::message(QStringLiteral("Forced sign-out: refresh_failed"), CrashLevel::Warning, QString(), tags);
    }

    if (m_hooks.currentTheme)
        setThemeDuringSignOut(m_hooks.currentTheme());
    setLoadingSignOut(true);

    if (reason == SignOutReason::userInitiated && client().currentCredentials()) {
        auto revoking = client().signOut(options.retireAnonymous);
        BackendResult<SignOutResponse> revoked = co_await std::move(revoking);
        if (revoked) {
            QMap<QString, QString> data;
            if (options.retireAnonymous) {
                data.insert(QStringLiteral("retire_asked"), QStringLiteral("true"));
                data.insert(QStringLiteral("retired"),
                            revoked->retired ? (*revoked->retired ? QStringLiteral("true") : QStringLiteral("false"))
                                             : QStringLiteral("unknown"));
            }
            AccountDiagnostics::breadcrumb(QStringLiteral("auth"), CrashLevel::Info,
                                           QStringLiteral("server-side session revoked"), data);
        } else {
            AccountDiagnostics::breadcrumb(QStringLiteral("auth"), CrashLevel::Warning,
                                           QStringLiteral("server sign-out failed; continuing local cleanup"),
                                           {{QStringLiteral("error_type"), QStringLiteral("BackendError")},
                                            {QStringLiteral("error_description"),
                                             revoked.error().localizedDescription().value_or(QString())}});
        }
    }

    auto stopping = quiesceSync(SessionStage::resetSyncForSignOut, true);
    co_await std::move(stopping);

    auto stillCurrent = isSessionStillCurrent(expected);
    if (!co_await std::move(stillCurrent)) {
        auto rolling = rollBackSignOut(QStringLiteral("full_wipe_pre_destroy"));
        co_await std::move(rolling);
        co_return;
    }
    auto resettingProfile = m_participants.run(SessionStage::resetProfileForSignOut);
    co_await std::move(resettingProfile);

    auto dropping = dropSession(expected, {});
    if (!co_await std::move(dropping)) {
        auto rolling = rollBackSignOut(QStringLiteral("full_wipe_pre_drop"));
        co_await std::move(rolling);
        auto restarting = m_participants.run(SessionStage::restartForegroundWork);
        co_await std::move(restarting);
        co_return;
    }
    auto wiping = fullWipe(reason, anonymous);
    co_await std::move(wiping);
}

QCoro::Task<> AccountSession::rollBackSignOut(const QString& arm)
{
    reportCascadeSuperseded(arm);
    setLoadingSignOut(false);
    setThemeDuringSignOut(std::nullopt);
    auto resuming = resumeSync();
    co_await std::move(resuming);
}

QCoro::Task<> AccountSession::preserveStoreBehindReauth(const SignOutOptions& options, qint64 pending)
{
    QMap<QString, QString> tags = signOutDetailMap(options.error);
    tags.insert(QStringLiteral("signout_reason"), QStringLiteral("refresh_failed"));
    tags.insert(QStringLiteral("terminal_outcome"), QStringLiteral("preserved_pending_work"));
    AccountDiagnostics::message(
        QStringLiteral("Forced sign-out: refresh_failed with pending work, store preserved behind Sign in again"),
        CrashLevel::Error, QStringLiteral("terminal_refresh_preserved_pending_work"), tags,
        {{QStringLiteral("pending_work_count"), pending}});

    auto stopping = quiesceSync(SessionStage::cancelSync, false);
    co_await std::move(stopping);

    auto dropping = dropSession(options.expectedAccessToken, [this] {
        const std::optional<Uuid> profileId = store().userProfile()->id();
        defaults().set(sessionEndedPendingReauthKey, profileId ? profileId->uuidString() : QString());
    });
    if (!co_await std::move(dropping)) {
        reportCascadeSuperseded(QStringLiteral("preserve_pre_drop"));
        auto resuming = resumeSync();
        co_await std::move(resuming);
        co_return;
    }
    setSessionEndedPendingReauth(true);
    AccountDiagnostics::breadcrumb(QStringLiteral("auth"), CrashLevel::Info,
                                   QStringLiteral("terminal refresh with pending work: session ended, store preserved"),
                                   {{QStringLiteral("pending_work_count"), QString::number(pending)}});
}

QCoro::Task<> AccountSession::fullWipe(SignOutReason reason, bool anonymous)
{
    encryption().clearMEK();
    // A forced sign-out keeps parked recovery keys: the person may not have written down a
    // new key yet, and signing in again must still be able to show it.
    if (reason != SignOutReason::refreshFailed)
        encryption().discardAllStashedRecoveryKeys();

    UserDefaults& settings = defaults();
    for (const char* key : {"lastProfileSyncDate", "hiddenCalendarIds", "preferredDefaultCalendarId",
                            "TevOnboardingCurrentStep", "TevTourScreen", "TevTourDayOrder", "TevTourDayChecked",
                            "TevTourDayRowLanded", "TevTourDayRowMoved", "TevTourHabitsChecked",
                            "TevTourDriveFinished", "TevOnboardingCollege", "TevOnboardingCollegeClearOwed"})
        settings.removeObject(QString::fromLatin1(key));
    AdoptedAccountHold::removeAll(settings);
    settings.removeObject(QStringLiteral("TevRecoveryKeyHardGatePhase"));
    settings.removeObject(needsAnonymousSignupKey);
    if (reason == SignOutReason::userInitiated && anonymous)
        settings.removeObject(QStringLiteral("TevDidAttemptAnonAutoRestore"));
    settings.removeObject(sessionEndedPendingReauthKey);
    settings.removeObject(refilledFullAccountKey);
    settings.removeObject(PendingSessionCommit::defaultsKey);
    removeJournalDrafts(settings);
    discardPendingWidgetMutations();
    settings.removeObject(QStringLiteral("tev.passwordStrengthBucket"));

    store().clearAllLocalData();
    QDir(m_env.exportsFolder).removeRecursively();
    auto discarding = m_participants.run(SessionStage::discardOpenEditors);
    co_await std::move(discarding);
    auto reloading = m_participants.run(SessionStage::reloadStores);
    co_await std::move(reloading);

    store().resetProfileToFresh(*store().userProfile());
    m_committedSubject = QString();
    m_committedSubjectIsSet = true;

    auto analytics = m_participants.run(SessionStage::resetAnalytics);
    co_await std::move(analytics);
    NotificationCenter::defaultCenter().post(QString::fromLatin1(NotificationNames::UserSignedOut));
    NotificationCenter::defaultCenter().post(QString::fromLatin1(NotificationNames::UserProfileUpdated));
    auto announcing = m_participants.run(SessionStage::signedOut);
    co_await std::move(announcing);
    emit userSignedOut();
    AccountDiagnostics::breadcrumb(QStringLiteral("auth"), CrashLevel::Info, QStringLiteral("signOutAndCommit completed"),
                                   {{QStringLiteral("reason"), rawValue(reason)}});
    setLoadingSignOut(false);
}

} // namespace tev
