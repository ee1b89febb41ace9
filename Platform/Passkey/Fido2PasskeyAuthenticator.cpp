#include "Platform/Passkey/Fido2PasskeyAuthenticator.h"

#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <fido.h>

#include <memory>

namespace tev {

namespace {

struct Fido2DeviceDeleter {
    void operator()(fido_dev_t* dev) const
    {
        fido_dev_close(dev);
        fido_dev_free(&dev);
    }
};
using Fido2Device = std::unique_ptr<fido_dev_t, Fido2DeviceDeleter>;

PasskeyAuthenticatorError fido2Error(int status)
{
    return PasskeyAuthenticatorError{true, Fido2PasskeyAuthenticator::codeForStatus(status),
                                     QString::fromUtf8(fido_strerr(status)), std::nullopt, std::nullopt,
                                     std::nullopt};
}

// The first authenticator attached, opened; none when there is none.
Fido2Device fido2OpenFirstDevice()
{
    fido_init(0);
    constexpr size_t capacity = 8;
    fido_dev_info_t* list = fido_dev_info_new(capacity);
    size_t found = 0;
    Fido2Device device;
    if (list && fido_dev_info_manifest(list, capacity, &found) == FIDO_OK) {
        for (size_t i = 0; i < found && !device; ++i) {
            const fido_dev_info_t* info = fido_dev_info_ptr(list, i);
            fido_dev_t* dev = fido_dev_new();
            if (dev && fido_dev_open(dev, fido_dev_info_path(info)) == FIDO_OK)
                device.reset(dev);
            else if (dev)
                fido_dev_free(&dev);
        }
    }
    fido_dev_info_free(&list, capacity);
    return device;
}

PasskeyAuthenticatorError fido2NoDevice()
{
    return PasskeyAuthenticatorError{true, PasskeyAuthenticatorCode::notInteractive,
                                     QStringLiteral("No security key is connected."), std::nullopt, std::nullopt,
                                     std::nullopt};
}

const unsigned char* fido2Bytes(const QByteArray& bytes)
{
    return reinterpret_cast<const unsigned char*>(bytes.constData());
}

QByteArray fido2Copy(const unsigned char* data, size_t size)
{
    return data ? QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)) : QByteArray();
}

// libfido2 hands the assertion's authenticator data as a CBOR byte string; the bytes inside.
QByteArray fido2UnwrapByteString(const QByteArray& cbor)
{
    if (cbor.isEmpty() || (quint8(cbor[0]) >> 5) != 2)
        return cbor;
    const quint8 info = quint8(cbor[0]) & 0x1f;
    qsizetype head = 1;
    if (info == 24)
        head = 2;
    else if (info == 25)
        head = 3;
    else if (info == 26)
        head = 5;
    else if (info > 26)
        return cbor;
    return cbor.mid(head);
}

} // namespace

int Fido2PasskeyAuthenticator::codeForStatus(int status)
{
    switch (status) {
    case FIDO_ERR_ACTION_TIMEOUT:
    case FIDO_ERR_OPERATION_DENIED:
    case FIDO_ERR_KEEPALIVE_CANCEL:
    case FIDO_ERR_USER_ACTION_TIMEOUT:
    case FIDO_ERR_PIN_REQUIRED:
        return PasskeyAuthenticatorCode::canceled;
    case FIDO_ERR_NO_CREDENTIALS:
        return PasskeyAuthenticatorCode::notInteractive;
    case FIDO_ERR_CREDENTIAL_EXCLUDED:
        return PasskeyAuthenticatorCode::matchedExcludedCredential;
    case FIDO_ERR_UNSUPPORTED_OPTION:
    case FIDO_ERR_UNSUPPORTED_EXTENSION:
    case FIDO_ERR_UNSUPPORTED_ALGORITHM:
        return PasskeyAuthenticatorCode::notHandled;
    case FIDO_ERR_INVALID_CBOR:
    case FIDO_ERR_INVALID_SIG:
        return PasskeyAuthenticatorCode::invalidResponse;
    default:
        return PasskeyAuthenticatorCode::failed;
    }
}

QCoro::Task<PasskeyOutcome<PasskeyCreated>> Fido2PasskeyAuthenticator::makeCredential(PasskeyCreationRequest request)
{
    const std::optional<QString> pin = m_pin ? m_pin() : std::nullopt;
    auto work = [request = std::move(request), pin]() -> PasskeyOutcome<PasskeyCreated> {
        Fido2Device device = fido2OpenFirstDevice();
        if (!device)
            return fido2NoDevice();
        fido_cred_t* cred = fido_cred_new();
        const QByteArray clientData
            = PasskeyWebAuthn::clientDataJSON("webauthn.create", request.challenge, request.relyingPartyId);
        const QByteArray rp = request.relyingPartyId.toUtf8();
        const QByteArray name = request.userName.toUtf8();
        int status = fido_cred_set_type(cred, COSE_ES256);
        if (status == FIDO_OK)
            status = fido_cred_set_clientdata(cred, fido2Bytes(clientData), size_t(clientData.size()));
        if (status == FIDO_OK)
            status = fido_cred_set_rp(cred, rp.constData(), nullptr);
        if (status == FIDO_OK)
            status = fido_cred_set_user(cred, fido2Bytes(request.userId), size_t(request.userId.size()),
                                        name.constData(), name.constData(), nullptr);
        if (status == FIDO_OK)
            status = fido_cred_set_rk(cred, FIDO_OPT_TRUE);
        if (status == FIDO_OK && fido_dev_supports_uv(device.get()))
            status = fido_cred_set_uv(cred, FIDO_OPT_TRUE);
        if (status == FIDO_OK && !request.prfInput.isEmpty())
            status = fido_cred_set_extensions(cred, FIDO_EXT_HMAC_SECRET);
        const QByteArray pinBytes = pin ? pin->toUtf8() : QByteArray();
        if (status == FIDO_OK)
            status = fido_dev_make_cred(device.get(), cred, pin ? pinBytes.constData() : nullptr);
        if (status != FIDO_OK) {
            fido_cred_free(&cred);
            return fido2Error(status);
        }
        PasskeyCreated created;
        created.credentialId = fido2Copy(fido_cred_id_ptr(cred), fido_cred_id_len(cred));
        created.clientDataJSON = clientData;
        created.attestationObject = PasskeyWebAuthn::noneAttestationObject(
            fido2Copy(fido_cred_authdata_raw_ptr(cred), fido_cred_authdata_raw_len(cred)));
        // A key that grants hmac-secret says so in the extension data of its authenticator data
        // (flag ED); the secret itself comes with an assertion.
        constexpr uint8_t extensionDataFlag = 0x80;
        created.prfSupported = !request.prfInput.isEmpty() && (fido_cred_flags(cred) & extensionDataFlag) != 0;
        fido_cred_free(&cred);
        return created;
    };
    auto running = QtConcurrent::run(std::move(work));
    auto outcome = co_await std::move(running);
    co_return outcome;
}

QCoro::Task<PasskeyOutcome<PasskeyAsserted>> Fido2PasskeyAuthenticator::getAssertion(PasskeyAssertionRequest request)
{
    const std::optional<QString> pin = m_pin ? m_pin() : std::nullopt;
    auto work = [request = std::move(request), pin]() -> PasskeyOutcome<PasskeyAsserted> {
        Fido2Device device = fido2OpenFirstDevice();
        if (!device)
            return fido2NoDevice();
        fido_assert_t* assertion = fido_assert_new();
        const QByteArray clientData
            = PasskeyWebAuthn::clientDataJSON("webauthn.get", request.challenge, request.relyingPartyId);
        const QByteArray rp = request.relyingPartyId.toUtf8();
        int status = fido_assert_set_clientdata(assertion, fido2Bytes(clientData), size_t(clientData.size()));
        if (status == FIDO_OK)
            status = fido_assert_set_rp(assertion, rp.constData());
        if (request.allowedCredentialIds)
            for (const QByteArray& id : *request.allowedCredentialIds)
                if (status == FIDO_OK)
                    status = fido_assert_allow_cred(assertion, fido2Bytes(id), size_t(id.size()));
        if (status == FIDO_OK && fido_dev_supports_uv(device.get()))
            status = fido_assert_set_uv(assertion, FIDO_OPT_TRUE);
        if (status == FIDO_OK && !request.prfInput.isEmpty()) {
            const QByteArray salt = PasskeyWebAuthn::hmacSecretSalt(request.prfInput);
            status = fido_assert_set_extensions(assertion, FIDO_EXT_HMAC_SECRET);
            if (status == FIDO_OK)
                status = fido_assert_set_hmac_salt(assertion, fido2Bytes(salt), size_t(salt.size()));
        }
        const QByteArray pinBytes = pin ? pin->toUtf8() : QByteArray();
        if (status == FIDO_OK)
            status = fido_dev_get_assert(device.get(), assertion, pin ? pinBytes.constData() : nullptr);
        if (status != FIDO_OK || fido_assert_count(assertion) == 0) {
            fido_assert_free(&assertion);
            return fido2Error(status == FIDO_OK ? FIDO_ERR_NO_CREDENTIALS : status);
        }
        PasskeyAsserted asserted;
        asserted.credentialId = fido2Copy(fido_assert_id_ptr(assertion, 0), fido_assert_id_len(assertion, 0));
        asserted.clientDataJSON = clientData;
        asserted.authenticatorData = fido2UnwrapByteString(
            fido2Copy(fido_assert_authdata_ptr(assertion, 0), fido_assert_authdata_len(assertion, 0)));
        asserted.signature = fido2Copy(fido_assert_sig_ptr(assertion, 0), fido_assert_sig_len(assertion, 0));
        asserted.userHandle
            = fido2Copy(fido_assert_user_id_ptr(assertion, 0), fido_assert_user_id_len(assertion, 0));
        const size_t secretLength = fido_assert_hmac_secret_len(assertion, 0);
        if (secretLength > 0)
            asserted.prfOutput = SecureBytes(fido_assert_hmac_secret_ptr(assertion, 0), secretLength);
        fido_assert_free(&assertion);
        return asserted;
    };
    auto running = QtConcurrent::run(std::move(work));
    auto outcome = co_await std::move(running);
    co_return outcome;
}

} // namespace tev
