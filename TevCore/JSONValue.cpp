#include "TevCore/JSONValue.h"

#include "Platform/Foundation/Json.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cmath>
#include <cstring>
#include <functional>

namespace tev {

namespace {

QString canonical(const QString& text)
{
    return text.normalized(QString::NormalizationForm_D);
}

std::size_t combine(std::size_t seed, std::size_t value)
{
    return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

} // namespace

JSONValue JSONValue::fromBool(bool value)
{
    JSONValue v;
    v.m_value = value;
    return v;
}

JSONValue JSONValue::fromInt(qint64 value)
{
    JSONValue v;
    v.m_value = value;
    return v;
}

JSONValue JSONValue::fromDouble(double value)
{
    JSONValue v;
    v.m_value = value;
    return v;
}

JSONValue JSONValue::fromString(QString value)
{
    JSONValue v;
    v.m_value = std::move(value);
    return v;
}

JSONValue JSONValue::fromArray(Array value)
{
    JSONValue v;
    v.m_value = std::make_shared<const Array>(std::move(value));
    return v;
}

JSONValue JSONValue::fromObject(Object value)
{
    JSONValue v;
    v.m_value = std::make_shared<const Object>(std::move(value));
    return v;
}

Result<JSONValue> JSONValue::parse(QByteArrayView bytes)
{
    auto decoded = Json::decode(bytes);
    if (!decoded)
        return decoded.error();
    return fromJson(decoded.value());
}

JSONValue JSONValue::fromJson(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return fromBool(value.toBool());
    case QJsonValue::Double: {
        if (Json::isInteger(value))
            return fromInt(value.toInteger());
        const double d = value.toDouble();
        // Whole doubles inside the signed 64-bit range read as integers.
        if (std::isfinite(d) && d == std::trunc(d) && d >= -9223372036854775808.0 && d < 9223372036854775808.0)
            return fromInt(static_cast<qint64>(d));
        return fromDouble(d);
    }
    case QJsonValue::String:
        return fromString(value.toString());
    case QJsonValue::Array: {
        Array elements;
        const QJsonArray array = value.toArray();
        elements.reserve(array.size());
        for (const auto& element : array)
            elements.push_back(fromJson(element));
        return fromArray(std::move(elements));
    }
    case QJsonValue::Object: {
        Object members;
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            members.insert(it.key(), fromJson(it.value()));
        return fromObject(std::move(members));
    }
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return JSONValue();
}

QJsonValue JSONValue::toJson() const
{
    switch (kind()) {
    case Kind::null:
        return QJsonValue(QJsonValue::Null);
    case Kind::boolean:
        return QJsonValue(std::get<bool>(m_value));
    case Kind::integer:
        return QJsonValue(std::get<qint64>(m_value));
    case Kind::floating:
        return QJsonValue(std::get<double>(m_value));
    case Kind::string:
        return QJsonValue(std::get<QString>(m_value));
    case Kind::array: {
        QJsonArray array;
        for (const auto& element : *arrayValue())
            array.append(element.toJson());
        return array;
    }
    case Kind::object: {
        QJsonObject object;
        const Object& members = *objectValue();
        for (auto it = members.begin(); it != members.end(); ++it)
            object.insert(it.key(), it.value().toJson());
        return object;
    }
    }
    return QJsonValue(QJsonValue::Null);
}

Result<QByteArray> JSONValue::serialized() const
{
    return Json::encode(toJson());
}

std::optional<JSONValue> JSONValue::member(const QString& key) const
{
    const Object* members = objectValue();
    if (!members)
        return std::nullopt;
    auto it = members->find(key);
    if (it == members->end())
        return std::nullopt;
    return it.value();
}

std::optional<JSONValue> JSONValue::element(qint64 index) const
{
    const Array* elements = arrayValue();
    if (!elements || index < 0 || index >= static_cast<qint64>(elements->size()))
        return std::nullopt;
    return (*elements)[static_cast<std::size_t>(index)];
}

std::optional<QString> JSONValue::stringValue() const
{
    if (auto s = std::get_if<QString>(&m_value))
        return *s;
    return std::nullopt;
}

std::optional<qint64> JSONValue::intValue() const
{
    if (auto i = std::get_if<qint64>(&m_value))
        return *i;
    return std::nullopt;
}

std::optional<double> JSONValue::doubleValue() const
{
    if (auto d = std::get_if<double>(&m_value))
        return *d;
    if (auto i = std::get_if<qint64>(&m_value))
        return static_cast<double>(*i);
    return std::nullopt;
}

std::optional<bool> JSONValue::boolValue() const
{
    if (auto b = std::get_if<bool>(&m_value))
        return *b;
    return std::nullopt;
}

const JSONValue::Array* JSONValue::arrayValue() const
{
    if (auto a = std::get_if<std::shared_ptr<const Array>>(&m_value))
        return a->get();
    return nullptr;
}

const JSONValue::Object* JSONValue::objectValue() const
{
    if (auto o = std::get_if<std::shared_ptr<const Object>>(&m_value))
        return o->get();
    return nullptr;
}

bool JSONValue::operator==(const JSONValue& other) const
{
    if (kind() != other.kind())
        return false;
    switch (kind()) {
    case Kind::null:
        return true;
    case Kind::boolean:
        return std::get<bool>(m_value) == std::get<bool>(other.m_value);
    case Kind::integer:
        return std::get<qint64>(m_value) == std::get<qint64>(other.m_value);
    case Kind::floating:
        return std::get<double>(m_value) == std::get<double>(other.m_value);
    case Kind::string: {
        const QString& a = std::get<QString>(m_value);
        const QString& b = std::get<QString>(other.m_value);
        return a == b || canonical(a) == canonical(b);
    }
    case Kind::array:
        return *arrayValue() == *other.arrayValue();
    case Kind::object:
        return *objectValue() == *other.objectValue();
    }
    return false;
}

std::size_t JSONValue::hash() const
{
    std::size_t seed = static_cast<std::size_t>(kind());
    switch (kind()) {
    case Kind::null:
        return seed;
    case Kind::boolean:
        return combine(seed, std::get<bool>(m_value) ? 1 : 0);
    case Kind::integer:
        return combine(seed, std::hash<qint64>{}(std::get<qint64>(m_value)));
    case Kind::floating: {
        double d = std::get<double>(m_value);
        if (d == 0.0)
            d = 0.0; // -0.0 hashes as +0.0
        quint64 bits = 0;
        std::memcpy(&bits, &d, sizeof bits);
        return combine(seed, std::hash<quint64>{}(bits));
    }
    case Kind::string:
        return combine(seed, qHash(canonical(std::get<QString>(m_value))));
    case Kind::array: {
        const Array& elements = *arrayValue();
        seed = combine(seed, elements.size());
        for (const auto& element : elements)
            seed = combine(seed, element.hash());
        return seed;
    }
    case Kind::object: {
        std::size_t members = 0;
        const Object& object = *objectValue();
        for (auto it = object.begin(); it != object.end(); ++it)
            members ^= combine(qHash(canonical(it.key())), it.value().hash());
        return combine(seed, members);
    }
    }
    return seed;
}

} // namespace tev
