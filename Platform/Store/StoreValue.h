#pragma once

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Uuid.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace tev {

// The kinds of attribute a stored entity can have. Object-valued kinds (Uuid, String, Date,
// Binary, OptionalInt, OptionalBool) may be absent; scalars (Bool, Int16/32/64, Double) are
// never absent and read 0 / false by default.
enum class AttributeType {
    Uuid,
    String,
    Date,
    Binary,
    Bool,
    Int16,
    Int32,
    Int64,
    Double,
    OptionalInt,  // a number that may be absent (integer)
    OptionalBool, // a Boolean that may be absent
};

bool isScalar(AttributeType type);

// One attribute value as it crosses the store boundary: absent, or one typed value.
// Integers of every width are held as qint64; UUIDs, dates, texts and bytes keep their type.
class StoreValue {
public:
    StoreValue() = default;
    StoreValue(std::nullopt_t) {}
    StoreValue(bool v) : m_v(v) {}
    StoreValue(int v) : m_v(qint64(v)) {}
    StoreValue(qint64 v) : m_v(v) {}
    StoreValue(double v) : m_v(v) {}
    StoreValue(const QString& v) : m_v(v) {}
    StoreValue(const char* v) : m_v(QString::fromUtf8(v)) {}
    StoreValue(const QByteArray& v) : m_v(v) {}
    StoreValue(const Uuid& v) : m_v(v) {}
    StoreValue(Date v) : m_v(v) {}
    template <class T>
    StoreValue(const std::optional<T>& v)
    {
        if (v)
            *this = StoreValue(*v);
    }

    bool isNull() const { return m_v.index() == 0; }
    bool isBool() const { return std::holds_alternative<bool>(m_v); }
    bool isInteger() const { return std::holds_alternative<qint64>(m_v); }
    bool isDouble() const { return std::holds_alternative<double>(m_v); }
    bool isString() const { return std::holds_alternative<QString>(m_v); }
    bool isData() const { return std::holds_alternative<QByteArray>(m_v); }
    bool isUuid() const { return std::holds_alternative<Uuid>(m_v); }
    bool isDate() const { return std::holds_alternative<Date>(m_v); }

    // Typed reads: absent when the value is absent or of another kind. Numbers convert
    // among Bool, integer and double as an NSNumber would.
    std::optional<bool> toBool() const;
    std::optional<qint64> toInteger() const;
    std::optional<double> toDouble() const;
    std::optional<QString> toString() const;
    std::optional<QByteArray> toData() const;
    std::optional<Uuid> toUuid() const;
    std::optional<Date> toDate() const;

    // Debug text (never used to build SQL).
    QString debugText() const;

    bool operator==(const StoreValue& other) const { return m_v == other.m_v; }

private:
    friend class StoreValueAccess;
    std::variant<std::monostate, bool, qint64, double, QString, QByteArray, Uuid, Date> m_v;
};

// A row of a dictionary (projection) fetch: the fetched attribute names and their values.
// Cheap to copy between threads; the key list is shared by every row of one fetch.
class FetchedValues {
public:
    FetchedValues() = default;
    FetchedValues(std::shared_ptr<const QStringList> keys, std::vector<StoreValue> values)
        : m_keys(std::move(keys)), m_values(std::move(values)) {}

    // The value under the attribute name; an absent value when the key was not fetched.
    const StoreValue& value(QStringView key) const;
    const StoreValue& operator[](QStringView key) const { return value(key); }
    bool contains(QStringView key) const;
    const QStringList& keys() const;
    const std::vector<StoreValue>& values() const { return m_values; }

private:
    std::shared_ptr<const QStringList> m_keys;
    std::vector<StoreValue> m_values;
};

} // namespace tev
