#pragma once

#include "Platform/Foundation/Result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonValue>
#include <QMap>
#include <QString>

#include <cstddef>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace tev {

// A JSON value whose shape the program does not model as a record: structural metadata,
// the raw server documents merged with what this build writes, and the unmodelled fields of
// repeat rules and quit records (TodoRepeatExtra). Immutable; objects keep no member order.
class JSONValue {
public:
    enum class Kind { null = 0, boolean = 1, integer = 2, floating = 3, string = 4, array = 5, object = 6 };
    using Array = std::vector<JSONValue>;
    using Object = QMap<QString, JSONValue>;

    JSONValue() = default; // null
    static JSONValue fromBool(bool value);
    static JSONValue fromInt(qint64 value);
    static JSONValue fromDouble(double value);
    static JSONValue fromString(QString value);
    static JSONValue fromArray(Array value);
    static JSONValue fromObject(Object value);

    // Any JSON text, a bare scalar at the top included. Whole numbers in the signed 64-bit
    // range read as integers (1.0 and 1e3 too); every other number as a double.
    // Fails with the JSON reader's error ("json_malformed").
    static Result<JSONValue> parse(QByteArrayView bytes);
    // The same conversion from an already decoded value (a number keeps its integer case).
    static JSONValue fromJson(const QJsonValue& value);

    // The plain JSON value: integers stay exact.
    QJsonValue toJson() const;
    // The JSON text with no encoder options (members in no fixed order). Fails only for a
    // non-finite double ("json_unencodable").
    Result<QByteArray> serialized() const;

    Kind kind() const { return static_cast<Kind>(m_value.index()); }
    bool isNull() const { return kind() == Kind::null; }
    std::optional<JSONValue> member(const QString& key) const;
    std::optional<JSONValue> element(qint64 index) const;
    std::optional<QString> stringValue() const;
    std::optional<qint64> intValue() const;
    // Also the number of an integer, converted.
    std::optional<double> doubleValue() const;
    std::optional<bool> boolValue() const;
    const Array* arrayValue() const;
    const Object* objectValue() const;

    // Same case and equal payload; texts by canonical equivalence, doubles by IEEE
    // comparison (0.0 == -0.0), objects regardless of member order. An integer never equals
    // a double.
    bool operator==(const JSONValue& other) const;
    std::size_t hash() const;

private:
    using Storage = std::variant<std::monostate, bool, qint64, double, QString, std::shared_ptr<const Array>,
                                 std::shared_ptr<const Object>>;
    Storage m_value;
};

} // namespace tev

template <>
struct std::hash<tev::JSONValue> {
    std::size_t operator()(const tev::JSONValue& value) const { return value.hash(); }
};
