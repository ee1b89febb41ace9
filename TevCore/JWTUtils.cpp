#include "TevCore/JWTUtils.h"

#include "TevCore/StrictBase64.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace tev::JWTUtils {

namespace {

Result<QJsonDocument> payload(const QString& token)
{
    const QStringList segments = token.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    if (segments.size() != 3)
        return JWTParseError::invalidFormat();
    const auto bytes = StrictBase64::urlDecode(segments.at(1));
    if (!bytes)
        return JWTParseError::invalidBase64();
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError || document.isNull())
        return JWTParseError::invalidJSON();
    return document;
}

} // namespace

Result<Date> expirationDate(const QString& token)
{
    auto document = payload(token);
    if (!document)
        return document.error();
    const QJsonValue exp = document->object().value(QStringLiteral("exp"));
    if (!document->isObject() || !exp.isDouble())
        return JWTParseError::missingExp();
    return Date::fromSecondsSince1970(exp.toDouble());
}

std::optional<double> lifetime(const QString& token)
{
    auto document = payload(token);
    if (!document || !document->isObject())
        return std::nullopt;
    const QJsonObject object = document->object();
    const QJsonValue exp = object.value(QStringLiteral("exp"));
    const QJsonValue iat = object.value(QStringLiteral("iat"));
    if (!exp.isDouble() || !iat.isDouble())
        return std::nullopt;
    const double difference = exp.toDouble() - iat.toDouble();
    if (!(difference > 0))
        return std::nullopt;
    return difference;
}

SessionClaims isAnonymous(const QString& token)
{
    SessionClaims claims;
    auto document = payload(token);
    if (!document || !document->isObject())
        return claims;
    const QJsonObject object = document->object();
    const QJsonValue anon = object.value(QStringLiteral("anon"));
    if (anon.isBool())
        claims.isAnonymous = anon.toBool();
    const QJsonValue sub = object.value(QStringLiteral("sub"));
    if (sub.isString())
        claims.subject = sub.toString();
    return claims;
}

} // namespace tev::JWTUtils
