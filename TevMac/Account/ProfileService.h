#pragma once

#include "BackendClient/BackendClient.h"
#include "Platform/Async/CancellationToken.h"
#include "Platform/Async/SharedTask.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Uuid.h"
#include "TevMac/Account/AccountPreference.h"
#include "TevMac/Account/AccountPreferenceValues.h"
#include "TevMac/Account/ProfileTransport.h"
#include "TevMac/Store/CoreDataManager.h"

#include <QObject>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace tev {

class AccountSession;
class CDUserProfile;
class CoreDataManager;
class HttpTransport;
class UserDefaults;

// Keeps the signed-in person's profile in step between the local profile row and the
// server's "/user/profile": refresh and adoption, patches and the drain of what is still
// owed, onboarding answers and the profile photo. Every reply is applied only while the
// session it was asked under is still the installed one (the session epoch) and only over
// local values older than the request (the write generations). Main thread.
class ProfileService : public QObject {
    Q_OBJECT
public:
    // Waits the given nanoseconds; false when cancelled first.
    using Sleeper = BackendClient::Sleeper;

    struct Environment {
        AccountSession* session = nullptr; // the committed subject; the transport when none given
        CoreDataManager* store = nullptr;
        UserDefaults* defaults = nullptr;
        ProfileTransport transport;        // empty: over the session's client
        HttpTransport* photoTransport = nullptr; // photo downloads; none: a session of its own
        QUrl photoHost;                    // where photos may come from; empty: the backend's address
        Sleeper sleeper;                   // none: the process's sleep clock
        // The device's account preferences and their writer; unset: preferences are not
        // adopted from the server nor sent.
        std::function<AccountPreferenceValues()> devicePreferences;
        std::function<void(const AccountPreferenceUpdate&)> applyPreferences;
        AccountPreferenceUpdate::AlertReader readAlert;
        // Empties the decoded-photo cache.
        std::function<void()> invalidatePhotoCache;
    };

    enum class Gender { none, male, female, preferNot };
    struct OnboardingAnswers {
        std::optional<QString> firstName;
        std::optional<Date> birthday;
        Gender gender = Gender::none;
        std::optional<QString> college;
        bool clearsCollege = false;
    };

    static constexpr double themeSettleSeconds = 2;
    static constexpr qsizetype collegeLimit = 120;
    // The largest photo the backend takes, and so the largest one fetched from it.
    static constexpr qsizetype photoByteLimit = 5 * 1024 * 1024;
    static constexpr int photoRestoreAttempts = 2;

    static inline const QString confirmedPhotoPrefix = QStringLiteral("TevProfilePhotoConfirmedRowVersion.");
    static inline const QString resetPendingPrefix = QStringLiteral("TevRecoveryKeyResetPending.");
    static inline const QString collegeKey = QStringLiteral("TevOnboardingCollege");
    static inline const QString collegeClearOwedKey = QStringLiteral("TevOnboardingCollegeClearOwed");
    static inline const QString urlCachePurgedKey = QStringLiteral("TevProfilePhotoURLCacheResiduePurged.v1");

    explicit ProfileService(Environment environment, QObject* parent = nullptr);
    ~ProfileService() override;

    const std::optional<UserProfileResponse>& snapshot() const { return m_snapshot; }
    qint64 sessionEpoch() const { return m_sessionEpoch; }

    // ---- Read side
    // Sends what is owed, fetches the server profile and adopts it. A call made while one
    // runs joins it. A reply of an old session or another account fails as cancelled.
    QCoro::Task<BackendResult<UserProfileResponse>> refresh();
    void adoptServerProfile(const UserProfileResponse& response, qint64 themeGeneration, qint64 preferenceGeneration,
                            bool keepLocalEdits);

    // ---- Session changes
    void invalidateSession();
    void cancelPendingWork();
    QCoro::Task<> resetForSignOut();

    // ---- Write side
    QCoro::Task<bool> sendProfilePatch(UserProfilePatchRequest request, QString operation);
    QCoro::Task<> updateFirstName(QString name);
    QCoro::Task<> updateTheme(QString theme);
    QCoro::Task<> markRecoveryKeySeen();
    QCoro::Task<> markRecoveryKeyUnseen();
    QCoro::Task<> queueOnboardingAnswers();
    // Sends the owed answers after whatever is queued, unless the session changes first; not awaited.
    void scheduleOnboardingAnswers();
    QCoro::Task<> submitPendingOnboarding();
    QCoro::Task<> submitOnboardingAnswers(OnboardingAnswers answers);
    void savePreferences(const AccountPreferencePending::Set& preferences);
    QCoro::Task<BackendResult<void>> drainPending(QString category);

    // ---- Photo
    QCoro::Task<> uploadProfilePhoto(QByteArray image);
    QCoro::Task<> removeProfilePhoto();
    QCoro::Task<> retryPendingPhotoWork();
    QCoro::Task<> restoreProfilePhoto(std::optional<Date> rowVersion);
    QCoro::Task<> revalidateProfilePhoto(QUrl url, QByteArray localData, Date rowVersion, qint64 photoGeneration,
                                         std::optional<Uuid> profileId);
    // Settles once the revalidation started by the last refresh (if any) has ended.
    QCoro::Task<> photoRevalidationSettled();

    // ---- Pure rules
    static std::optional<QString> serverTheme(const UserProfileResponse& response);
    // The values of a server profile the adoption may write into the row.
    struct AdoptableValues {
        std::optional<QString> firstName;
        std::optional<QString> theme;
        std::optional<Date> birthday;
        std::optional<QString> gender;
    };
    static AdoptableValues adoptableValues(const UserProfileResponse& response);
    // A birthday on the wire: "yyyy-MM-dd" in the device's time zone.
    static QString profileDayText(const Date& date);
    // The start of that day here; none for an absent, empty or unreadable text.
    static std::optional<Date> profileDay(const std::optional<QString>& dayText);
    static UserProfilePatchRequest onboardingPatch(const OnboardingAnswers& answers);
    // Trimmed and cut at a character boundary to at most `collegeLimit` UTF-16 units; empty
    // when nothing is left.
    static QString collegeForPatch(const QString& college);
    static QString genderWireWord(Gender gender);
    static Gender genderFromWord(const std::optional<QString>& word);
    static QString userKeySuffix(const std::optional<Uuid>& userId);
    static std::optional<Date> confirmedPhotoVersion(const std::optional<Uuid>& userId, const UserDefaults& defaults);
    static void forgetConfirmedPhotoVersions(UserDefaults& defaults);
    static void forgetRecoveryKeyResetFlags(UserDefaults& defaults);
    // A photo address the app fetches: HTTPS on the backend's own host.
    static bool isTrustedPhotoURL(const QUrl& url, const QUrl& host);

signals:
    void snapshotChanged();

private:
    struct Generations {
        qint64 theme = 0;
        qint64 preference = 0;
        qint64 profileEdit = 0;
    };

    QCoro::Task<BackendResult<UserProfileResponse>> fetchAndAdopt(qint64 epoch);
    Generations generations() const { return {m_themeWriteGeneration, m_preferenceWriteGeneration, m_profileEditGeneration}; }
    void setSnapshot(std::optional<UserProfileResponse> snapshot);
    std::optional<BackendSessionSubject> sessionSubject() const;
    bool matchesSessionSubject(const Uuid& userId) const;
    void chooseHeldField(int field);
    bool isFieldSendable(int field) const;
    void save();
    void postProfileUpdated();
    QCoro::Task<> themeUpdate(qint64 generation, qint64 epoch, QString theme);
    QCoro::Task<> preferencePush(qint64 epoch);
    QCoro::Task<> onboardingAnswersRun(qint64 epoch, qint64 generation);
    QCoro::Task<> reconcileProfilePhoto(bool serverHasPhoto, Date serverUpdatedAt, qint64 photoGeneration);
    QCoro::Task<> sendProfilePhotoDelete();
    void writeConfirmedPhotoVersion(const std::optional<Uuid>& userId, const Date& rowVersion);
    void purgeURLCacheResidueOnce();
    HttpTransport& photoTransport();
    // The whole photo body (at most the cap) from a trusted address, or why not.
    QCoro::Task<std::variant<HttpResponse, QString>> fetchPhoto(QUrl url, double timeoutSeconds, CancellationToken token);
    Row<CDUserProfile> profile() const;

    Environment m_env;
    std::unique_ptr<HttpTransport> m_ownPhotoTransport;

    std::optional<UserProfileResponse> m_snapshot;
    SharedTaskSlot<BackendResult<UserProfileResponse>> m_refresh;
    std::optional<SharedTask<void>> m_photoUpload;
    std::optional<SharedTask<void>> m_photoRevalidation;
    std::optional<SharedTask<void>> m_themeUpdate;
    std::optional<SharedTask<void>> m_preferencePush;
    std::optional<SharedTask<void>> m_onboardingAnswers;
    CancellationToken m_themeSettle;
    std::optional<qint64> m_unsentThemePick;

    qint64 m_themeWriteGeneration = 0;
    qint64 m_preferenceWriteGeneration = 0;
    qint64 m_onboardingAnswerGeneration = 0;
    qint64 m_profileEditGeneration = 0;
    qint64 m_photoWriteGeneration = 0;
    qint64 m_sessionEpoch = 0;
    // Every running task holds a copy; it stops when this one is gone.
    std::shared_ptr<int> m_lifetime = std::make_shared<int>(0);
};

// The profile service's breadcrumbs (category, operation + " failed" / " succeeded").
void profileReportFailure(const QString& category, const QString& operation, const BackendError& error);
void profileReportSuccess(const QString& category, const QString& operation, const UserProfileResponse& profile);

} // namespace tev
