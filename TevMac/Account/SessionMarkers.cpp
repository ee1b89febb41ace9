#include "TevMac/Account/SessionMarkers.h"

#include "Platform/Foundation/UserDefaults.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace tev {

namespace {

std::optional<QJsonObject> markerObject(const QByteArray& data)
{
    const QJsonDocument document = QJsonDocument::fromJson(data);
    if (!document.isObject())
        return std::nullopt;
    return document.object();
}

std::optional<Uuid> markerUuid(const QJsonValue& value)
{
    return value.isString() ? Uuid::fromString(value.toString()) : std::nullopt;
}

} // namespace

QByteArray PendingSessionCommit::encode() const
{
    QJsonObject object{{QStringLiteral("userId"), userId.uuidString()},
                       {QStringLiteral("discardsLocalContent"), discardsLocalContent},
                       {QStringLiteral("keyStored"), keyStored}};
    if (email)
        object.insert(QStringLiteral("email"), *email);
    if (outgoingProfileId)
        object.insert(QStringLiteral("outgoingProfileId"), outgoingProfileId->uuidString());
    if (leavesOnboardingAsItWas)
        object.insert(QStringLiteral("leavesOnboardingAsItWas"), *leavesOnboardingAsItWas);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<PendingSessionCommit> PendingSessionCommit::decode(const QByteArray& data)
{
    const std::optional<QJsonObject> object = markerObject(data);
    if (!object)
        return std::nullopt;
    const QJsonValue discards = object->value(u"discardsLocalContent");
    const QJsonValue keyStored = object->value(u"keyStored");
    const std::optional<Uuid> userId = markerUuid(object->value(u"userId"));
    if (!userId || !discards.isBool() || !keyStored.isBool())
        return std::nullopt;
    PendingSessionCommit marker;
    marker.userId = *userId;
    marker.discardsLocalContent = discards.toBool();
    marker.keyStored = keyStored.toBool();
    if (object->contains(u"email")) {
        if (!object->value(u"email").isString())
            return std::nullopt;
        marker.email = object->value(u"email").toString();
    }
    if (object->contains(u"outgoingProfileId")) {
        marker.outgoingProfileId = markerUuid(object->value(u"outgoingProfileId"));
        if (!marker.outgoingProfileId)
            return std::nullopt;
    }
    if (object->contains(u"leavesOnboardingAsItWas")) {
        if (!object->value(u"leavesOnboardingAsItWas").isBool())
            return std::nullopt;
        marker.leavesOnboardingAsItWas = object->value(u"leavesOnboardingAsItWas").toBool();
    }
    return marker;
}

void PendingSessionCommit::write(UserDefaults& defaults) const
{
    defaults.set(defaultsKey, encode());
}

std::optional<PendingSessionCommit> PendingSessionCommit::load(const UserDefaults& defaults)
{
    const std::optional<QByteArray> data = defaults.data(defaultsKey);
    return data ? decode(*data) : std::nullopt;
}

void PendingSessionCommit::markKeyStored(UserDefaults& defaults)
{
    std::optional<PendingSessionCommit> marker = load(defaults);
    if (!marker)
        return;
    marker->keyStored = true;
    marker->write(defaults);
}

void PendingSessionCommit::clear(const PendingSessionCommit& ifStill, UserDefaults& defaults)
{
    if (load(defaults) == ifStill)
        remove(defaults);
}

void PendingSessionCommit::remove(UserDefaults& defaults)
{
    defaults.removeObject(defaultsKey);
}

QByteArray PendingRecoveryRotation::encode() const
{
    return QJsonDocument(QJsonObject{{QStringLiteral("userId"), userId.uuidString()},
                                     {QStringLiteral("salt"), QString::fromLatin1(salt.toBase64())}})
        .toJson(QJsonDocument::Compact);
}

std::optional<PendingRecoveryRotation> PendingRecoveryRotation::decode(const QByteArray& data)
{
    const std::optional<QJsonObject> object = markerObject(data);
    if (!object)
        return std::nullopt;
    const std::optional<Uuid> userId = markerUuid(object->value(u"userId"));
    const QJsonValue salt = object->value(u"salt");
    if (!userId || !salt.isString())
        return std::nullopt;
    auto decoded = QByteArray::fromBase64Encoding(salt.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return PendingRecoveryRotation{*userId, *decoded};
}

std::optional<PendingRecoveryRotation> PendingRecoveryRotation::load(const UserDefaults& defaults)
{
    const std::optional<QByteArray> data = defaults.data(defaultsKey);
    return data ? decode(*data) : std::nullopt;
}

void PendingRecoveryRotation::record(const std::optional<Uuid>& profileId, const QByteArray& salt,
                                     UserDefaults& defaults)
{
    if (!profileId)
        return;
    defaults.set(defaultsKey, PendingRecoveryRotation{*profileId, salt}.encode());
}

void PendingRecoveryRotation::remove(UserDefaults& defaults)
{
    defaults.removeObject(defaultsKey);
}

namespace InterruptedSessionCommit {

Decision decide(const Facts& facts)
{
    if (!facts.tokenUser)
        return std::nullopt;
    const Uuid tokenUser = *facts.tokenUser;
    if (facts.marker && facts.marker->userId == tokenUser) {
        Plan plan;
        plan.userId = tokenUser;
        plan.email = facts.marker->email;
        plan.outgoingProfileId = facts.marker->outgoingProfileId;
        plan.discardsLocalContent = facts.marker->discardsLocalContent && facts.profileId != tokenUser;
        plan.clearsStoredKey = !facts.marker->keyStored;
        plan.hadMarker = true;
        plan.marksOnboardingComplete = facts.marker->leavesOnboardingAsItWas != true;
        return plan;
    }
    if (facts.profileId == tokenUser)
        return std::nullopt;
    if (!facts.tokenIsAnonymous || *facts.tokenIsAnonymous)
        return std::nullopt;
    // A full account's token over a profile of another (or no) id, without a marker: the
    // store was rebuilt under a signed-in full account.
    Plan plan;
    plan.userId = tokenUser;
    plan.outgoingProfileId = facts.profileId;
    plan.clearsStoredKey = true;
    plan.marksOnboardingComplete = true;
    return plan;
}

} // namespace InterruptedSessionCommit

Result<EncryptionManager::RecoveryKeyRotation> makeRecoveryKeyRotation(
    QByteArrayView mek, const std::optional<EncryptionManager::PreparedRecoveryKeyRotation>& prepared)
{
    if (prepared)
        return EncryptionManager::completeRecoveryKeyRotation(*prepared, mek);
    Result<EncryptionManager::PreparedRecoveryKeyRotation> made = EncryptionManager::prepareRecoveryKeyRotation();
    if (!made)
        return made.error();
    return EncryptionManager::completeRecoveryKeyRotation(made.value(), mek);
}

} // namespace tev
