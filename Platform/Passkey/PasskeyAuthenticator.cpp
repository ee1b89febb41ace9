#include "Platform/Passkey/PasskeyAuthenticator.h"

#include "Platform/Crypto/Digest.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace tev::PasskeyWebAuthn {

QByteArray hmacSecretSalt(QByteArrayView prfInput)
{
    QByteArray data("WebAuthn PRF");
    data.append('\0');
    data.append(prfInput);
    return Sha256::hash(data);
}

QByteArray clientDataJSON(const char* type, QByteArrayView challenge, const QString& relyingPartyId)
{
    const QJsonObject object{
        {QStringLiteral("type"), QLatin1String(type)},
        {QStringLiteral("challenge"),
         QString::fromLatin1(challenge.toByteArray().toBase64(QByteArray::Base64UrlEncoding
                                                              | QByteArray::OmitTrailingEquals))},
        {QStringLiteral("origin"), QStringLiteral("https://") + relyingPartyId},
        {QStringLiteral("crossOrigin"), false}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

namespace {
void passkeyCborHead(QByteArray& out, quint8 major, quint64 length)
{
    const quint8 kind = quint8(major << 5);
    if (length < 24) {
        out.append(char(kind | length));
    } else if (length <= 0xff) {
        out.append(char(kind | 24));
        out.append(char(length));
    } else if (length <= 0xffff) {
        out.append(char(kind | 25));
        out.append(char(length >> 8));
        out.append(char(length & 0xff));
    } else {
        out.append(char(kind | 26));
        for (int shift = 24; shift >= 0; shift -= 8)
            out.append(char((length >> shift) & 0xff));
    }
}

void passkeyCborText(QByteArray& out, const char* text)
{
    const QByteArray bytes(text);
    passkeyCborHead(out, 3, quint64(bytes.size()));
    out.append(bytes);
}
} // namespace

QByteArray noneAttestationObject(QByteArrayView authenticatorData)
{
    QByteArray out;
    passkeyCborHead(out, 5, 3);
    passkeyCborText(out, "fmt");
    passkeyCborText(out, "none");
    passkeyCborText(out, "attStmt");
    passkeyCborHead(out, 5, 0);
    passkeyCborText(out, "authData");
    passkeyCborHead(out, 2, quint64(authenticatorData.size()));
    out.append(authenticatorData);
    return out;
}

} // namespace tev::PasskeyWebAuthn
