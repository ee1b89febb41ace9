#include "Platform/Async/BlockingWait.h"
#include "Platform/Crypto/Digest.h"
#include "Platform/Passkey/Fido2PasskeyAuthenticator.h"
#include "Platform/Passkey/SoftwarePasskeyAuthenticator.h"

#include <fido.h>
#include <gtest/gtest.h>

namespace PasskeyAuthenticatorTests {
using namespace tev;

TEST(PasskeyWebAuthn, PrfInputMapsToTheHmacSecretSaltByWebAuthnsRule)
{
    const QByteArray input("tev");
    EXPECT_EQ(PasskeyWebAuthn::hmacSecretSalt(input), Sha256::hash(QByteArray("WebAuthn PRF\0tev", 16)));
    EXPECT_EQ(PasskeyWebAuthn::hmacSecretSalt(input).size(), 32);
}

TEST(PasskeyWebAuthn, NoneAttestationObjectIsCborOfFormatStatementAndAuthData)
{
    const QByteArray authData(300, 'a');
    const QByteArray object = PasskeyWebAuthn::noneAttestationObject(authData);
    const QByteArray head = QByteArray::fromHex("a363666d74646e6f6e656761747453746d74a068617574684461746159012c");
    EXPECT_EQ(object.left(head.size()), head);
    EXPECT_EQ(object.mid(head.size()), authData);
}

TEST(PasskeyWebAuthn, ClientDataCarriesTypeChallengeAndOrigin)
{
    const QByteArray json = PasskeyWebAuthn::clientDataJSON("webauthn.get", QByteArray("\xff\xfe", 2), "example.org");
    EXPECT_TRUE(json.contains("\"type\":\"webauthn.get\""));
    EXPECT_TRUE(json.contains("\"challenge\":\"__4\""));
    EXPECT_TRUE(json.contains("\"origin\":\"https://example.org\""));
}

TEST(SoftwarePasskeyAuthenticator, SameCredentialAndInputGiveTheSamePrfAtCreationAndAssertion)
{
    SoftwarePasskeyAuthenticator authenticator;
    const QByteArray input(32, 's');
    auto created = std::get<PasskeyCreated>(
        blockingWait(authenticator.makeCredential({"c1", "rp.test", "user", "a@b.c", input})));
    ASSERT_TRUE(created.prfOutput);
    EXPECT_EQ(created.prfOutput->size(), 32);
    auto asserted = std::get<PasskeyAsserted>(blockingWait(
        authenticator.getAssertion({"c2", "rp.test", QList<QByteArray>{created.credentialId}, input, true})));
    EXPECT_EQ(asserted.prfOutput, created.prfOutput);
    EXPECT_EQ(asserted.userHandle, QByteArray("user"));
    // Another input gives another secret; another credential another one again.
    EXPECT_NE(authenticator.prfOutput(created.credentialId, "other"), created.prfOutput->toByteArray());
}

TEST(SoftwarePasskeyAuthenticator, AllowListAndRelyingPartyRestrictTheAnswer)
{
    SoftwarePasskeyAuthenticator authenticator;
    (void)blockingWait(authenticator.makeCredential({"c", "rp.test", "user", "n", {}}));
    for (const auto& request : {PasskeyAssertionRequest{"c", "rp.test", QList<QByteArray>{}, {}, true},
                                PasskeyAssertionRequest{"c", "other.test", std::nullopt, {}, true}}) {
        auto outcome = blockingWait(authenticator.getAssertion(request));
        ASSERT_TRUE(std::holds_alternative<PasskeyAuthenticatorError>(outcome));
        EXPECT_EQ(std::get<PasskeyAuthenticatorError>(outcome).code, PasskeyAuthenticatorCode::canceled);
    }
}

TEST(Fido2PasskeyAuthenticator, DeviceStatusesMapToAuthorizationCodes)
{
    const std::pair<int, int> table[] = {
        {FIDO_ERR_OPERATION_DENIED, PasskeyAuthenticatorCode::canceled},
        {FIDO_ERR_ACTION_TIMEOUT, PasskeyAuthenticatorCode::canceled},
        {FIDO_ERR_NO_CREDENTIALS, PasskeyAuthenticatorCode::notInteractive},
        {FIDO_ERR_CREDENTIAL_EXCLUDED, PasskeyAuthenticatorCode::matchedExcludedCredential},
        {FIDO_ERR_UNSUPPORTED_EXTENSION, PasskeyAuthenticatorCode::notHandled},
        {FIDO_ERR_INTERNAL, PasskeyAuthenticatorCode::failed},
    };
    for (const auto& [status, code] : table)
        EXPECT_EQ(Fido2PasskeyAuthenticator::codeForStatus(status), code) << status;
}

} // namespace PasskeyAuthenticatorTests
