#include "Platform/Store/StoreValue.h"

#include <cmath>

namespace tev {

bool isScalar(AttributeType type)
{
    switch (type) {
    case AttributeType::Bool:
    case AttributeType::Int16:
    case AttributeType::Int32:
    case AttributeType::Int64:
    case AttributeType::Double:
        return true;
    default:
        return false;
    }
}

std::optional<bool> StoreValue::toBool() const
{
    if (auto b = std::get_if<bool>(&m_v))
        return *b;
    if (auto i = std::get_if<qint64>(&m_v))
        return *i != 0;
    if (auto d = std::get_if<double>(&m_v))
        return *d != 0.0;
    return std::nullopt;
}

std::optional<qint64> StoreValue::toInteger() const
{
    if (auto i = std::get_if<qint64>(&m_v))
        return *i;
    if (auto b = std::get_if<bool>(&m_v))
        return *b ? 1 : 0;
    if (auto d = std::get_if<double>(&m_v)) {
        if (!std::isfinite(*d) || std::fabs(*d) > 9.2e18)
            return std::nullopt;
        return qint64(*d);
    }
    return std::nullopt;
}

std::optional<double> StoreValue::toDouble() const
{
    if (auto d = std::get_if<double>(&m_v))
        return *d;
    if (auto i = std::get_if<qint64>(&m_v))
        return double(*i);
    if (auto b = std::get_if<bool>(&m_v))
        return *b ? 1.0 : 0.0;
    return std::nullopt;
}

std::optional<QString> StoreValue::toString() const
{
    if (auto s = std::get_if<QString>(&m_v))
        return *s;
    return std::nullopt;
}

std::optional<QByteArray> StoreValue::toData() const
{
    if (auto s = std::get_if<QByteArray>(&m_v))
        return *s;
    return std::nullopt;
}

std::optional<Uuid> StoreValue::toUuid() const
{
    if (auto s = std::get_if<Uuid>(&m_v))
        return *s;
    return std::nullopt;
}

std::optional<Date> StoreValue::toDate() const
{
    if (auto s = std::get_if<Date>(&m_v))
        return *s;
    return std::nullopt;
}

QString StoreValue::debugText() const
{
    return std::visit(
        [](const auto& v) -> QString {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                return QStringLiteral("nil");
            else if constexpr (std::is_same_v<T, bool>)
                return v ? QStringLiteral("YES") : QStringLiteral("NO");
            else if constexpr (std::is_same_v<T, qint64>)
                return QString::number(v);
            else if constexpr (std::is_same_v<T, double>)
                return QString::number(v, 'g', 17);
            else if constexpr (std::is_same_v<T, QString>)
                return QLatin1Char('"') + v + QLatin1Char('"');
            else if constexpr (std::is_same_v<T, QByteArray>)
                return QStringLiteral("<%1 bytes>").arg(v.size());
            else if constexpr (std::is_same_v<T, Uuid>)
                return v.uuidString();
            else
                return QStringLiteral("@%1").arg(v.secondsSince2001(), 0, 'f', 3);
        },
        m_v);
}

namespace {
const StoreValue& nullValue()
{
    static const StoreValue value;
    return value;
}
const QStringList& emptyKeys()
{
    static const QStringList keys;
    return keys;
}
} // namespace

const StoreValue& FetchedValues::value(QStringView key) const
{
    if (!m_keys)
        return nullValue();
    for (qsizetype i = 0; i < m_keys->size(); ++i) {
        if (m_keys->at(i) == key)
            return i < qsizetype(m_values.size()) ? m_values[size_t(i)] : nullValue();
    }
    return nullValue();
}

bool FetchedValues::contains(QStringView key) const
{
    return m_keys && m_keys->contains(key);
}

const QStringList& FetchedValues::keys() const
{
    return m_keys ? *m_keys : emptyKeys();
}

} // namespace tev
