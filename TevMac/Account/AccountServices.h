#pragma once

#include "TevMac/Account/AccountPreferenceValues.h"
#include "TevMac/Account/AddPasswordFlow.h"
#include "TevMac/Account/PasskeyFlows.h"
#include "TevMac/Account/ProfileService.h"

#include <QUrl>
#include <functional>
#include <memory>

namespace tev {

class AccountSession;
class EncryptionManager;
class HttpTransport;
class PasskeyAuthenticator;

// The account area's long-lived services beside the session: the profile service and the
// passkey flows with this Mac's authenticator. Owned by the app's root, which lets them join
// the session's stages.
class AccountServices {
public:
    struct Options {
        // None: the FIDO2 authenticator attached to this machine.
        std::function<std::unique_ptr<PasskeyAuthenticator>()> makePasskeyAuthenticator;
        // Photo downloads; none: a session of the profile service's own.
        HttpTransport* profilePhotoTransport = nullptr;
        // Where profile photos may come from; empty: the backend's address.
        QUrl profilePhotoHost;
        // The device side of the account preferences: the event editor's reading of an alert
        // text, the calendar area's current default-calendar choice, and the widgets' refresh.
        // Without a reader, server alerts are never adopted.
        AccountPreferenceUpdate::AlertReader readAlert;
        std::function<std::optional<AccountCalendarChoice>()> calendarChoice;
        std::function<void()> refreshWidgets;
        // The coordinator's analytics identity for a new full account; none: the client's alone.
        std::function<void(const Uuid& userId)> identifyPerson;
    };

    AccountServices(Options options, AccountSession& session, CoreDataManager& store, EncryptionManager& encryption,
                    UserDefaults& defaults);
    ~AccountServices();

    ProfileService& profile() const { return *m_profile; }
    PasskeyFlows& passkeys() const { return *m_passkeys; }
    PasskeyAuthenticator& passkeyAuthenticator() const { return *m_authenticator; }

    // The model of one create-account flow (the views make one each time they show it).
    std::unique_ptr<AddPasswordState> makeAddPasswordState() const;

    // Registers the profile service for the session's stages and commits.
    void joinSession();

private:
    AccountSession& m_session;
    CoreDataManager& m_store;
    EncryptionManager& m_encryption;
    UserDefaults& m_defaults;
    std::function<void(const Uuid&)> m_identifyPerson;
    std::unique_ptr<PasskeyAuthenticator> m_authenticator;
    std::unique_ptr<ProfileService> m_profile;
    std::unique_ptr<PasskeyFlows> m_passkeys;
};

} // namespace tev
