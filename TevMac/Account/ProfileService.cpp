#include "TevMac/Account/ProfileService.h"

#include "Platform/Foundation/BuildConfiguration.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/NotificationNames.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Network/NetworkSession.h"
#include "TevCore/KeychainNamespace.h"
#include "TevMac/Account/AccountDiagnostics.h"
#include "TevMac/Account/AccountSession.h"
#include "TevMac/Account/AdoptedAccountHold.h"
#include "TevMac/Account/ProfileContentCounts.h"

#include <QDateTime>
#include <QTextBoundaryFinder>

namespace tev {

namespace {
std::optional<QString> profileNonBlank(const std::optional<QString>& text)
{
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    return text;
}
} // namespace

void profileReportFailure(const QString& category, const QString& operation, const BackendError& error)
{
    AccountDiagnostics::breadcrumb(category, CrashLevel::Warning, operation + QStringLiteral(" failed"),
                                   {{QStringLiteral("errorType"), QStringLiteral("BackendError")},
                                    {QStringLiteral("errorDescription"), error.localizedDescription().value_or(QString())}});
}

void profileReportSuccess(const QString& category, const QString& operation, const UserProfileResponse& profile)
{
    auto flag = [](bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); };
    AccountDiagnostics::breadcrumb(category, CrashLevel::Info, operation + QStringLiteral(" succeeded"),
                                   {{QStringLiteral("userId"), profile.id.uuidString()},
                                    {QStringLiteral("anonymous"), flag(!profile.email.has_value())},
                                    {QStringLiteral("hasSeenRecoveryKey"), flag(profile.hasSeenRecoveryKey)},
                                    {QStringLiteral("hasPhoto"), flag(profile.profilePhotoURL.has_value())}});
}

ProfileService::ProfileService(Environment environment, QObject* parent) : QObject(parent), m_env(std::move(environment))
{
    Q_ASSERT(m_env.store && m_env.defaults);
    if (!m_env.transport.getUserProfile && m_env.session)
        m_env.transport = ProfileTransport::overSession(*m_env.session);
    if (!m_env.sleeper)
        m_env.sleeper = BackendClient::standardSleeper();
    if (m_env.photoHost.isEmpty())
        m_env.photoHost = backendBaseURL();
}

ProfileService::~ProfileService()
{
    // Running tasks find the service gone and stop.
    m_lifetime.reset();
    m_themeSettle.cancel();
}

Row<CDUserProfile> ProfileService::profile() const
{
    return m_env.store->userProfile();
}

void ProfileService::save()
{
    m_env.store->save(SaveOrigin::local);
}

void ProfileService::postProfileUpdated()
{
    NotificationCenter::defaultCenter().post(QString::fromLatin1(NotificationNames::UserProfileUpdated));
}

void ProfileService::setSnapshot(std::optional<UserProfileResponse> snapshot)
{
    if (m_snapshot == snapshot)
        return;
    m_snapshot = std::move(snapshot);
    emit snapshotChanged();
}

std::optional<BackendSessionSubject> ProfileService::sessionSubject() const
{
    if (!m_env.session)
        return std::nullopt;
    const std::optional<QString>& subject = m_env.session->committedSessionSubject();
    if (!subject)
        return std::nullopt;
    return BackendSessionSubject{*subject};
}

bool ProfileService::matchesSessionSubject(const Uuid& userId) const
{
    return !m_env.session || m_env.session->responseMatchesSessionSubject(userId);
}

// ---- Refresh --------------------------------------------------------------------------------

QCoro::Task<BackendResult<UserProfileResponse>> ProfileService::refresh()
{
    const qint64 epoch = m_sessionEpoch;
    std::weak_ptr<int> alive = m_lifetime;
    auto joining = m_refresh.run([this, epoch, alive](CancellationToken) -> QCoro::Task<BackendResult<UserProfileResponse>> {
        if (alive.expired())
            co_return BackendError::cancelled();
        auto fetching = fetchAndAdopt(epoch);
        co_return co_await std::move(fetching);
    });
    Result<BackendResult<UserProfileResponse>> outcome = co_await std::move(joining);
    if (!outcome.ok())
        co_return BackendError::cancelled();
    co_return outcome.value();
}

QCoro::Task<BackendResult<UserProfileResponse>> ProfileService::fetchAndAdopt(qint64 epoch)
{
    std::weak_ptr<int> alive = m_lifetime;
    auto draining = drainPending(QStringLiteral("profile"));
    BackendResult<void> drained = co_await std::move(draining);
    if (alive.expired())
        co_return BackendError::cancelled();
    if (!drained.ok())
        co_return drained.error();

    const Generations captured = generations();
    const qint64 photoGeneration = m_photoWriteGeneration;
    auto fetching = m_env.transport.getUserProfile();
    BackendResult<UserProfileResponse> reply = co_await std::move(fetching);
    if (alive.expired())
        co_return BackendError::cancelled();
    if (!reply.ok()) {
        profileReportFailure(QStringLiteral("profile"), QStringLiteral("refresh"), reply.error());
        co_return reply.error();
    }
    const UserProfileResponse response = reply.value();
    if (m_sessionEpoch != epoch || !matchesSessionSubject(response.id)) {
        const BackendError cancelled = BackendError::cancelled();
        profileReportFailure(QStringLiteral("profile"), QStringLiteral("refresh"), cancelled);
        co_return cancelled;
    }
    const bool keepLocalEdits = m_profileEditGeneration != captured.profileEdit || profile()->profileNeedsSync();
    adoptServerProfile(response, captured.theme, captured.preference, keepLocalEdits);
    setSnapshot(response);

    auto reconciling = reconcileProfilePhoto(response.profilePhotoURL.has_value(), response.updatedAt, photoGeneration);
    co_await std::move(reconciling);
    if (alive.expired())
        co_return BackendError::cancelled();
    profileReportSuccess(QStringLiteral("profile"), QStringLiteral("refresh"), response);
    co_return response;
}

void ProfileService::adoptServerProfile(const UserProfileResponse& response, qint64 themeGeneration,
                                        qint64 preferenceGeneration, bool keepLocalEdits)
{
    Row<CDUserProfile> row = profile();
    const auto [firstName, theme, birthday, gender] = adoptableValues(response);

    const auto oldFirstName = row->firstName();
    const auto oldTheme = row->theme();
    const auto oldEmail = row->email();

    row->setId(response.id);
    row->setEmail(response.email);
    if (response.email && !response.email->isEmpty())
        m_env.defaults->removeObject(AccountSession::refilledFullAccountKey);
    row->setCreatedAt(response.createdAt);
    if (!keepLocalEdits) {
        if (firstName)
            row->setFirstName(firstName);
        if (theme && m_themeWriteGeneration == themeGeneration && !m_unsentThemePick)
            row->setTheme(theme);
    }
    if (birthday)
        row->setBirthday(birthday);
    if (gender)
        row->setGender(gender);
    if (!keepLocalEdits)
        row->setHasSeenRecoveryKey(row->hasSeenRecoveryKey() || response.hasSeenRecoveryKey);
    if (response.profilePhotoURL)
        row->setProfilePhotoURL(response.profilePhotoURL->toString());
    row->setUpdatedAt(response.updatedAt);
    save();
    if (row->firstName() != oldFirstName || row->theme() != oldTheme || row->email() != oldEmail)
        postProfileUpdated();

    const AccountPreferencePending::ServerPreferences server = AccountPreferencePending::ServerPreferences::from(&response);
    if (m_preferenceWriteGeneration == preferenceGeneration && m_env.devicePreferences && m_env.applyPreferences) {
        const AccountPreferenceUpdate update = AccountPreferenceUpdate::decide(
            m_env.devicePreferences(), AccountPreferencePending::pending(response.id, *m_env.defaults), server,
            m_env.readAlert);
        if (!update.isEmpty())
            m_env.applyPreferences(update);
    }
    // Settings this device carried into the account that the server lacks go back up.
    const AccountPreferencePending::Set owed = AccountPreferencePending::missingOnServer(
        AccountPreferencePending::takeCarried(response.id, *m_env.defaults), server);
    if (!owed.isEmpty())
        savePreferences(owed);

    if (!keepLocalEdits) {
        if (const auto hold = AdoptedAccountHold::load(response.id, *m_env.defaults)) {
            m_env.defaults->removeObject(AdoptedAccountHold::keyPrefix + response.id.uuidString());
            if (hold->answers) {
                if (profileNonBlank(response.college)) {
                    m_env.defaults->removeObject(collegeKey);
                    m_env.defaults->removeObject(collegeClearOwedKey);
                }
                scheduleOnboardingAnswers();
            }
        }
    }
}

// ---- Session changes ------------------------------------------------------------------------

void ProfileService::cancelPendingWork()
{
    m_themeSettle.cancel();
    for (auto* task : {&m_themeUpdate, &m_preferencePush, &m_onboardingAnswers, &m_photoUpload}) {
        if (*task)
            (*task)->cancel();
        task->reset();
    }
}

void ProfileService::invalidateSession()
{
    ++m_sessionEpoch;
    setSnapshot(std::nullopt);
    m_unsentThemePick.reset();
    m_refresh.cancel();
    cancelPendingWork();
    if (m_photoRevalidation)
        m_photoRevalidation->cancel();
    m_photoRevalidation.reset();
}

QCoro::Task<> ProfileService::resetForSignOut()
{
    // Cancelled tasks settle at once for their joiners; their bodies check the epoch on every
    // resumption, so none of them writes after the reset below.
    invalidateSession();
    setSnapshot(std::nullopt);
    AccountPreferencePending::removeAll(*m_env.defaults);
    for (const QString& key : m_env.defaults->keys(QStringLiteral("defaultCalendarWireSeen.")))
        m_env.defaults->removeObject(key);
    ProfileContentCounts::forgetAllSynced(*m_env.defaults);
    forgetConfirmedPhotoVersions(*m_env.defaults);
    forgetRecoveryKeyResetFlags(*m_env.defaults);
    if (m_env.invalidatePhotoCache)
        m_env.invalidatePhotoCache();
    co_return;
}

// ---- Pure rules -----------------------------------------------------------------------------

std::optional<QString> ProfileService::serverTheme(const UserProfileResponse& response)
{
    if (response.theme.isEmpty() || response.theme == u"none")
        return std::nullopt;
    return response.theme;
}

ProfileService::AdoptableValues ProfileService::adoptableValues(const UserProfileResponse& response)
{
    return {profileNonBlank(response.firstName), serverTheme(response), profileDay(response.birthday),
            profileNonBlank(response.gender)};
}

std::optional<Date> ProfileService::profileDay(const std::optional<QString>& dayText)
{
    if (!dayText || dayText->isEmpty())
        return std::nullopt;
    const QDate date = QDate::fromString(*dayText, QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid() || date.toString(QStringLiteral("yyyy-MM-dd")) != *dayText)
        return std::nullopt;
    // The start of the day, also where the zone skips midnight.
    return Date::fromQDateTime(date.startOfDay(Qt::LocalTime));
}

QString ProfileService::profileDayText(const Date& date)
{
    return date.toQDateTime().toLocalTime().date().toString(QStringLiteral("yyyy-MM-dd"));
}

QString ProfileService::genderWireWord(Gender gender)
{
    switch (gender) {
    case Gender::male:
        return QStringLiteral("male");
    case Gender::female:
        return QStringLiteral("female");
    case Gender::preferNot:
        return QStringLiteral("prefer_not");
    case Gender::none:
        break;
    }
    return {};
}

ProfileService::Gender ProfileService::genderFromWord(const std::optional<QString>& word)
{
    for (Gender gender : {Gender::male, Gender::female, Gender::preferNot})
        if (word == genderWireWord(gender))
            return gender;
    return Gender::none;
}

UserProfilePatchRequest ProfileService::onboardingPatch(const OnboardingAnswers& answers)
{
    UserProfilePatchRequest patch;
    if (answers.firstName && !answers.firstName->trimmed().isEmpty())
        patch.firstName = PatchValue<QString>::set(answers.firstName->trimmed());
    if (answers.birthday)
        patch.birthday = PatchValue<QString>::set(profileDayText(*answers.birthday));
    if (answers.gender != Gender::none)
        patch.gender = PatchValue<QString>::set(genderWireWord(answers.gender));
    const QString college = collegeForPatch(answers.college.value_or(QString()));
    if (!college.isEmpty())
        patch.college = PatchValue<QString>::set(college);
    else if (answers.clearsCollege)
        patch.college = PatchValue<QString>::clear();
    return patch;
}

QString ProfileService::collegeForPatch(const QString& college)
{
    QString text = college.trimmed();
    if (text.size() <= collegeLimit)
        return text;
    // Whole characters only: a cut inside a surrogate pair or before a combining mark would
    // send a broken or different character.
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    characters.setPosition(collegeLimit);
    if (!characters.isAtBoundary())
        characters.toPreviousBoundary();
    text.truncate(qMax<qsizetype>(characters.position(), 0));
    return text;
}

QString ProfileService::userKeySuffix(const std::optional<Uuid>& userId)
{
    return userId ? userId->uuidString() : QStringLiteral("_unattributed");
}

std::optional<Date> ProfileService::confirmedPhotoVersion(const std::optional<Uuid>& userId,
                                                          const UserDefaults& defaults)
{
    const QVariant value = defaults.dictionaryRepresentation().value(confirmedPhotoPrefix + userKeySuffix(userId));
    bool ok = false;
    const double seconds = value.toDouble(&ok);
    if (!value.isValid() || !ok || value.typeId() == QMetaType::QString)
        return std::nullopt;
    return Date::fromSecondsSince1970(seconds);
}

void ProfileService::forgetConfirmedPhotoVersions(UserDefaults& defaults)
{
    for (const QString& key : defaults.keys(confirmedPhotoPrefix))
        defaults.removeObject(key);
}

void ProfileService::forgetRecoveryKeyResetFlags(UserDefaults& defaults)
{
    for (const QString& key : defaults.keys(resetPendingPrefix))
        defaults.removeObject(key);
}

bool ProfileService::isTrustedPhotoURL(const QUrl& url, const QUrl& host)
{
    return url.isValid() && url.scheme() == u"https" && !url.host().isEmpty()
        && url.host().compare(host.host(), Qt::CaseInsensitive) == 0 && url.port(443) == host.port(443)
        && url.userInfo().isEmpty();
}

} // namespace tev
