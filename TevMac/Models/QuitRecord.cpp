#include "TevMac/Models/QuitRecord.h"

#include "Platform/Foundation/Json.h"
#include "TevMac/Models/ModelText.h"

#include <QJsonArray>

namespace tev {

namespace {

constexpr auto dates = Json::DateEncoding::iso8601WithFraction;

std::optional<Date> readDate(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    Result<Date> date = Json::asDate(value, dates);
    if (!date)
        return std::nullopt;
    return date.value();
}

// A present, non-null value that did not read in its expected form is kept under its key.
void keepRaw(QuitExtras& extras, const QString& key, const QJsonValue& value)
{
    if (value.isUndefined() || value.isNull())
        return;
    extras[key] = JSONValue::fromJson(value);
}

QuitExtras collectExtras(const QJsonObject& object, const QSet<QString>& known)
{
    QuitExtras extras;
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (known.contains(it.key()) || it.value().isNull() || it.value().isUndefined())
            continue;
        extras[it.key()] = JSONValue::fromJson(it.value());
    }
    return extras;
}

void writeExtras(QJsonObject& object, const QuitExtras& extras, const QSet<QString>& written)
{
    for (const auto& [key, value] : extras)
        if (!written.contains(key))
            object.insert(key, value.toJson());
}

void removeKeys(QuitExtras& extras, const QSet<QString>& keys)
{
    for (const QString& key : keys)
        extras.erase(key);
}

} // namespace

QString canonicalJSONText(const TodoRepeatExtra& value)
{
    Json::EncodeOptions options;
    options.sortedKeys = true;
    options.escapesSlashes = false;
    Result<QByteArray> bytes = Json::encode(value.toJson(), options);
    if (!bytes)
        return {};
    return QString::fromUtf8(bytes.value());
}

const TodoRepeatExtra& laterByCanonicalText(const TodoRepeatExtra& first, const TodoRepeatExtra& second)
{
    return ModelText::compareScalars(canonicalJSONText(second), canonicalJSONText(first)) > 0 ? second : first;
}

// ---- Words -----------------------------------------------------------------------------

std::optional<QuitWords> QuitWords::fromJson(const QJsonValue& value)
{
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (value.isString())
        return text(value.toString());
    return raw(JSONValue::fromJson(value));
}

QJsonValue QuitWords::toJson() const
{
    if (const QString* words = asText())
        return *words;
    return asRaw()->toJson();
}

// ---- Since -----------------------------------------------------------------------------

const QSet<QString>& QuitSince::knownKeys()
{
    static const QSet<QString> keys{QStringLiteral("at"), QStringLiteral("set")};
    return keys;
}

Result<QuitSince> QuitSince::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return Error{QStringLiteral("quit_since_unreadable"), QStringLiteral("The since value is not an object.")};
    const QJsonObject object = value.toObject();
    QuitSince since;
    since.extras = collectExtras(object, knownKeys());
    const std::optional<Date> at = readDate(object.value(u"at"));
    if (!at)
        return Error{QStringLiteral("quit_since_unreadable"), QStringLiteral("The since value has no readable \"at\".")};
    since.at = *at;
    const QJsonValue set = object.value(u"set");
    if (const std::optional<Date> date = readDate(set)) {
        since.set = *date;
    } else {
        since.set = since.at;
        keepRaw(since.extras, QStringLiteral("set"), set);
    }
    return since;
}

QJsonObject QuitSince::toJson() const
{
    QSet<QString> written{QStringLiteral("at")};
    if (!extras.contains(QStringLiteral("set")))
        written.insert(QStringLiteral("set"));
    QJsonObject object;
    writeExtras(object, extras, written);
    object.insert(u"at", Json::dateValue(at, dates));
    if (written.contains(QStringLiteral("set")))
        object.insert(u"set", Json::dateValue(set, dates));
    return object;
}

// ---- Slip ------------------------------------------------------------------------------

const QSet<QString>& QuitSlip::knownKeys()
{
    static const QSet<QString> keys{QStringLiteral("id"),     QStringLiteral("at"),        QStringLiteral("atSet"),
                                    QStringLiteral("lesson"), QStringLiteral("lessonSet"), QStringLiteral("deleted")};
    return keys;
}

QSet<QString> QuitSlip::writtenKeys() const
{
    QSet<QString> keys{QStringLiteral("id"), QStringLiteral("at")};
    if (!extras.contains(QStringLiteral("atSet")))
        keys.insert(QStringLiteral("atSet"));
    if (lessonWords)
        keys.insert(QStringLiteral("lesson"));
    if (lessonSet)
        keys.insert(QStringLiteral("lessonSet"));
    if (deleted)
        keys.insert(QStringLiteral("deleted"));
    return keys;
}

Result<QuitSlip> QuitSlip::fromJson(const QJsonValue& value)
{
    const Error unreadable{QStringLiteral("quit_slip_unreadable"), QStringLiteral("The slip has no readable id or moment.")};
    if (!value.isObject())
        return unreadable;
    const QJsonObject object = value.toObject();
    const QJsonValue idValue = object.value(u"id");
    const std::optional<Uuid> id = idValue.isString() ? Uuid::fromString(idValue.toString()) : std::nullopt;
    const std::optional<Date> at = readDate(object.value(u"at"));
    if (!id || !at)
        return unreadable;
    QuitSlip slip;
    slip.id = *id;
    slip.at = *at;
    slip.extras = collectExtras(object, knownKeys());
    const QJsonValue atSet = object.value(u"atSet");
    if (const std::optional<Date> date = readDate(atSet)) {
        slip.atSet = *date;
    } else {
        slip.atSet = slip.at;
        keepRaw(slip.extras, QStringLiteral("atSet"), atSet);
    }
    slip.lessonWords = QuitWords::fromJson(object.value(u"lesson"));
    const QJsonValue lessonSet = object.value(u"lessonSet");
    if (const std::optional<Date> date = readDate(lessonSet))
        slip.lessonSet = *date;
    else
        keepRaw(slip.extras, QStringLiteral("lessonSet"), lessonSet);
    const QJsonValue deleted = object.value(u"deleted");
    if (deleted.isBool())
        slip.deleted = deleted.toBool();
    else
        keepRaw(slip.extras, QStringLiteral("deleted"), deleted);
    return slip.tidied();
}

QJsonObject QuitSlip::toJson() const
{
    const QSet<QString> written = writtenKeys();
    QJsonObject object;
    writeExtras(object, extras, written);
    object.insert(u"id", id.uuidString());
    object.insert(u"at", Json::dateValue(at, dates));
    if (written.contains(QStringLiteral("atSet")))
        object.insert(u"atSet", Json::dateValue(atSet, dates));
    if (lessonWords)
        object.insert(u"lesson", lessonWords->toJson());
    if (lessonSet)
        object.insert(u"lessonSet", Json::dateValue(*lessonSet, dates));
    if (deleted)
        object.insert(u"deleted", true);
    return object;
}

QuitSlip QuitSlip::tidied() const
{
    QuitSlip slip = *this;
    if (slip.deleted) {
        slip.lessonWords.reset();
        slip.lessonSet.reset();
        slip.extras.erase(QStringLiteral("lessonSet"));
    }
    removeKeys(slip.extras, slip.writtenKeys());
    return slip;
}

// ---- Foreign slip ----------------------------------------------------------------------

QuitForeignSlip QuitForeignSlip::fromRaw(const TodoRepeatExtra& raw)
{
    QuitForeignSlip foreign;
    foreign.raw = raw;
    if (const TodoRepeatExtra::Object* object = raw.objectValue()) {
        auto it = object->constFind(QStringLiteral("deleted"));
        if (it != object->constEnd()) {
            if (const auto flag = it.value().boolValue())
                foreign.deleted = *flag;
            else
                foreign.deletedRaw = it.value();
            TodoRepeatExtra::Object rest = *object;
            rest.remove(QStringLiteral("deleted"));
            foreign.raw = JSONValue::fromObject(std::move(rest));
        }
    }
    return foreign;
}

TodoRepeatExtra QuitForeignSlip::toRaw() const
{
    const TodoRepeatExtra::Object* object = raw.objectValue();
    if (!object)
        return raw;
    TodoRepeatExtra::Object out = *object;
    if (deleted)
        out[QStringLiteral("deleted")] = JSONValue::fromBool(true);
    else if (deletedRaw)
        out[QStringLiteral("deleted")] = *deletedRaw;
    return JSONValue::fromObject(std::move(out));
}

std::optional<Uuid> QuitForeignSlip::id() const
{
    const TodoRepeatExtra::Object* object = raw.objectValue();
    if (!object)
        return std::nullopt;
    const auto id = object->value(QStringLiteral("id")).stringValue();
    if (!id)
        return std::nullopt;
    return Uuid::fromString(*id);
}

// ---- Entry -----------------------------------------------------------------------------

QuitSlipEntry QuitSlipEntry::fromJson(const QJsonValue& value)
{
    const TodoRepeatExtra raw = JSONValue::fromJson(value);
    Result<QuitSlip> slip = QuitSlip::fromJson(value);
    if (slip)
        return {std::move(slip).value()};
    return {QuitForeignSlip::fromRaw(raw)};
}

QJsonValue QuitSlipEntry::toJson() const
{
    if (const QuitSlip* known = slip())
        return known->toJson();
    return foreign()->toRaw().toJson();
}

// ---- Record ----------------------------------------------------------------------------

const QSet<QString>& QuitRecord::knownKeys()
{
    static const QSet<QString> keys{QStringLiteral("since"), QStringLiteral("slips"), QStringLiteral("why"),
                                    QStringLiteral("whySet")};
    return keys;
}

QSet<QString> QuitRecord::writtenKeys() const
{
    QSet<QString> keys;
    if (since)
        keys.insert(QStringLiteral("since"));
    if (!(slips.empty() && extras.contains(QStringLiteral("slips"))))
        keys.insert(QStringLiteral("slips"));
    if (whyWords)
        keys.insert(QStringLiteral("why"));
    if (whySet)
        keys.insert(QStringLiteral("whySet"));
    return keys;
}

Result<QuitRecord> QuitRecord::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return Error{QStringLiteral("quit_record_not_object"), QStringLiteral("The quit record is not a JSON object.")};
    const QJsonObject object = value.toObject();
    QuitRecord record;
    record.extras = collectExtras(object, knownKeys());

    const QJsonValue since = object.value(u"since");
    if (Result<QuitSince> read = QuitSince::fromJson(since))
        record.since = std::move(read).value();
    else
        keepRaw(record.extras, QStringLiteral("since"), since);

    const QJsonValue slips = object.value(u"slips");
    if (slips.isArray()) {
        const QJsonArray array = slips.toArray();
        record.slips.reserve(size_t(array.size()));
        for (const QJsonValue& element : array)
            record.slips.push_back(QuitSlipEntry::fromJson(element));
    } else {
        keepRaw(record.extras, QStringLiteral("slips"), slips);
    }

    record.whyWords = QuitWords::fromJson(object.value(u"why"));
    const QJsonValue whySet = object.value(u"whySet");
    if (const std::optional<Date> date = readDate(whySet))
        record.whySet = *date;
    else
        keepRaw(record.extras, QStringLiteral("whySet"), whySet);
    return record.tidied();
}

QJsonObject QuitRecord::toJson() const
{
    const QSet<QString> written = writtenKeys();
    QJsonObject object;
    writeExtras(object, extras, written);
    if (since)
        object.insert(u"since", since->toJson());
    if (written.contains(QStringLiteral("slips"))) {
        QJsonArray array;
        for (const QuitSlipEntry& entry : slips)
            array.append(entry.toJson());
        object.insert(u"slips", array);
    }
    if (whyWords)
        object.insert(u"why", whyWords->toJson());
    if (whySet)
        object.insert(u"whySet", Json::dateValue(*whySet, dates));
    return object;
}

namespace {
Json::EncodeOptions storedForm()
{
    Json::EncodeOptions options;
    options.sortedKeys = true;
    options.escapesSlashes = true;
    return options;
}
} // namespace

Result<QuitRecord> QuitRecord::decode(const QByteArray& bytes)
{
    Result<QJsonValue> value = Json::decode(bytes);
    if (!value)
        return value.error();
    return fromJson(value.value());
}

std::optional<QByteArray> QuitRecord::encoded() const
{
    Result<QByteArray> bytes = Json::encode(toJson(), storedForm());
    if (!bytes)
        return std::nullopt;
    return bytes.value();
}

QuitRecord QuitRecord::tidied() const
{
    QuitRecord record = *this;
    record.slips = normalizedSlips(record.slips);
    removeKeys(record.extras, record.writtenKeys());
    return record;
}

// ---- State -----------------------------------------------------------------------------

std::optional<QuitState> QuitState::fromJson(const std::optional<QByteArray>& bytes)
{
    if (!bytes)
        return std::nullopt;
    Result<QJsonValue> value = Json::decode(*bytes);
    if (!value)
        return std::nullopt;
    if (Result<QuitRecord> record = QuitRecord::fromJson(value.value()))
        return QuitState::record(std::move(record).value());
    return QuitState::unreadable(JSONValue::fromJson(value.value()));
}

std::optional<QByteArray> QuitState::jsonData(const std::optional<QuitState>& state)
{
    if (!state)
        return std::nullopt;
    if (const QuitRecord* record = state->asRecord())
        return record->encoded();
    Result<QByteArray> bytes = Json::encode(state->asUnreadable()->toJson(), storedForm());
    if (!bytes)
        return std::nullopt;
    return bytes.value();
}

} // namespace tev
