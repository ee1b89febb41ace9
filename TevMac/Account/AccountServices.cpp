#include "TevMac/Account/AccountServices.h"

#include "TevMac/Account/AccountPreferenceDevice.h"

#include "Platform/Passkey/Fido2PasskeyAuthenticator.h"
#include "TevMac/Account/AccountSession.h"
#include "TevMac/Account/SessionParticipants.h"

namespace tev {

AccountServices::AccountServices(Options options, AccountSession& session, CoreDataManager& store,
                                 EncryptionManager& encryption, UserDefaults& defaults)
    : m_session(session), m_store(store), m_encryption(encryption), m_defaults(defaults),
      m_identifyPerson(options.identifyPerson)
{
    m_authenticator = options.makePasskeyAuthenticator ? options.makePasskeyAuthenticator()
                                                       : std::make_unique<Fido2PasskeyAuthenticator>();
    ProfileService::Environment profile;
    profile.session = &session;
    profile.store = &store;
    profile.defaults = &defaults;
    profile.photoTransport = options.profilePhotoTransport;
    profile.photoHost = options.profilePhotoHost;
    UserDefaults* settings = &defaults;
    profile.devicePreferences = [settings, choice = options.calendarChoice] {
        return AccountPreferenceDevice::current(*settings, choice);
    };
    profile.applyPreferences = [settings, refresh = options.refreshWidgets](const AccountPreferenceUpdate& update) {
        AccountPreferenceDevice::apply(update, *settings, refresh);
    };
    profile.readAlert = options.readAlert;
    m_profile = std::make_unique<ProfileService>(std::move(profile));

    PasskeyFlows::Environment passkeys;
    passkeys.session = &session;
    passkeys.store = &store;
    passkeys.encryption = &encryption;
    passkeys.defaults = &defaults;
    passkeys.authenticator = m_authenticator.get();
    m_passkeys = std::make_unique<PasskeyFlows>(std::move(passkeys));
}

AccountServices::~AccountServices() = default;

std::unique_ptr<AddPasswordState> AccountServices::makeAddPasswordState() const
{
    AddPasswordState::Environment environment;
    environment.session = &m_session;
    environment.store = &m_store;
    environment.encryption = &m_encryption;
    environment.defaults = &m_defaults;
    environment.identifyPerson = m_identifyPerson;
    return std::make_unique<AddPasswordState>(std::move(environment));
}

void AccountServices::joinSession()
{
    ProfileService* profile = m_profile.get();
    SessionParticipants& stages = m_session.participants();
    stages.addImmediate(SessionStage::cancelProfileWork, [profile](const SessionEvent&) { profile->cancelPendingWork(); });
    stages.addImmediate(SessionStage::accountSwitched, [profile](const SessionEvent&) { profile->invalidateSession(); });
    stages.add(SessionStage::resetProfileForSignOut, [profile](const SessionEvent&) { return profile->resetForSignOut(); });
    stages.add(SessionStage::recoveryKeyMarkedUnseen,
               [profile](const SessionEvent&) { return profile->markRecoveryKeyUnseen(); });
    stages.add(SessionStage::submitPendingOnboarding,
               [profile](const SessionEvent&) { return profile->submitPendingOnboarding(); });
    m_session.setServerSnapshotHook([profile] {
        const std::optional<UserProfileResponse>& snapshot = profile->snapshot();
        return std::pair{snapshot ? std::optional<Uuid>(snapshot->id) : std::nullopt,
                         AccountPreferencePending::ServerPreferences::from(snapshot ? &*snapshot : nullptr)};
    });
    // Every commit starts a new session for the profile: replies asked under the old one drop.
    QObject::connect(&m_session, &AccountSession::sessionCommitted, profile, [profile] { profile->invalidateSession(); });
}

} // namespace tev
