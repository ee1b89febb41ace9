#include "TevMac/Sync/SyncPushEnvelope.h"

#include "BackendClient/BackendDateParser.h"
#include "TevCore/JSONValue.h"

namespace tev {

namespace push_envelope {

std::optional<qint64> intMember(const JSONValue& object, const QString& key)
{
    const auto value = object.member(key);
    return value ? value->intValue() : std::nullopt;
}

std::optional<QString> textMember(const JSONValue& object, const QString& key)
{
    const auto value = object.member(key);
    return value ? value->stringValue() : std::nullopt;
}

std::optional<Date> dateMember(const JSONValue& object, const QString& key)
{
    const auto text = textMember(object, key);
    if (!text)
        return std::nullopt;
    auto date = BackendDateParser::parseISO8601(*text);
    return date ? std::optional<Date>(date.value()) : std::nullopt;
}

std::optional<SyncPushEnvelope> welcome(const JSONValue& o, qint64 v, const QString& kind)
{
    const auto serverTime = dateMember(o, QStringLiteral("server_time"));
    if (!serverTime)
        return std::nullopt;
    return SyncPushWelcome{v, kind, *serverTime};
}

std::optional<SyncPushEnvelope> invalidation(const JSONValue& o, qint64 v, const QString& kind)
{
    const auto userId = textMember(o, QStringLiteral("user_id"));
    const auto ids = o.member(QStringLiteral("entity_ids"));
    const auto cursor = intMember(o, QStringLiteral("new_cursor"));
    const auto emitted = dateMember(o, QStringLiteral("emitted_at"));
    if (!userId || !ids || !ids->arrayValue() || !cursor || !emitted)
        return std::nullopt;
    SyncPushInvalidation record{v, kind, *userId, {}, *cursor, std::nullopt, *emitted};
    for (const auto& id : *ids->arrayValue()) {
        const auto text = id.stringValue();
        if (!text)
            return std::nullopt;
        record.entityIds.push_back(*text);
    }
    if (const auto sender = o.member(QStringLiteral("sender_device_id")); sender && !sender->isNull()) {
        if (!sender->stringValue())
            return std::nullopt;
        record.senderDeviceId = *sender->stringValue();
    }
    return record;
}

std::optional<SyncPushEnvelope> control(const JSONValue& o, qint64 v, const QString& kind)
{
    const auto type = textMember(o, QStringLiteral("type"));
    const auto detail = textMember(o, QStringLiteral("detail"));
    if (!type || !detail)
        return std::nullopt;
    return SyncPushControl{v, kind, *type, *detail};
}

} // namespace push_envelope

std::optional<SyncPushEnvelope> decodeSyncPushEnvelope(const QByteArray& bytes)
{
    using namespace push_envelope;
    auto parsed = JSONValue::parse(bytes);
    if (!parsed || !parsed.value().objectValue())
        return std::nullopt;
    const JSONValue& o = parsed.value();
    const auto v = intMember(o, QStringLiteral("v"));
    const auto kind = textMember(o, QStringLiteral("kind"));
    if (!v || !kind)
        return std::nullopt;
    if (*v != 1)
        return SyncPushUnknown{*kind, bytes};
    std::optional<SyncPushEnvelope> record;
    if (*kind == u"welcome")
        record = welcome(o, *v, *kind);
    else if (*kind == u"invalidation")
        record = invalidation(o, *v, *kind);
    else if (*kind == u"control")
        record = control(o, *v, *kind);
    else
        return SyncPushUnknown{*kind, bytes};
    if (!record)
        return SyncPushDecodeFailure{*kind, bytes.size()};
    return record;
}

} // namespace tev
