#pragma once

#include "Platform/Foundation/Result.h"

#include <QJsonValue>
#include <QString>
#include <cstdint>
#include <map>
#include <variant>
#include <vector>

namespace tev {

// One raw JSON value, kept exactly as read so that fields this build does not model (in repeat
// rules and quit records) are written back unchanged. An integer and a double are different
// values even when numerically equal.
class TodoRepeatExtra {
public:
    struct Null {
        bool operator==(const Null&) const = default;
    };
    using Array = std::vector<TodoRepeatExtra>;
    using Object = std::map<QString, TodoRepeatExtra>;
    enum class Kind { Bool, Int, Double, String, Array, Object, Null };

    TodoRepeatExtra() : m_value(Null{}) {}
    static TodoRepeatExtra null() { return {}; }
    static TodoRepeatExtra boolean(bool v) { return TodoRepeatExtra(Value(v)); }
    static TodoRepeatExtra integer(std::int64_t v) { return TodoRepeatExtra(Value(v)); }
    static TodoRepeatExtra number(double v) { return TodoRepeatExtra(Value(v)); }
    static TodoRepeatExtra string(QString v) { return TodoRepeatExtra(Value(std::move(v))); }
    static TodoRepeatExtra array(Array v) { return TodoRepeatExtra(Value(std::move(v))); }
    static TodoRepeatExtra object(Object v) { return TodoRepeatExtra(Value(std::move(v))); }

    // Reads any JSON value; a number is an integer when the JSON reader kept it as one
    // (Json::isInteger).
    static TodoRepeatExtra fromJson(const QJsonValue& value);
    QJsonValue toJson() const;

    Kind kind() const;
    bool isNull() const { return kind() == Kind::Null; }
    const bool* asBool() const { return std::get_if<bool>(&m_value); }
    const std::int64_t* asInt() const { return std::get_if<std::int64_t>(&m_value); }
    const double* asDouble() const { return std::get_if<double>(&m_value); }
    const QString* asString() const { return std::get_if<QString>(&m_value); }
    const Array* asArray() const { return std::get_if<Array>(&m_value); }
    const Object* asObject() const { return std::get_if<Object>(&m_value); }

    bool operator==(const TodoRepeatExtra& other) const { return m_value == other.m_value; }

private:
    using Value = std::variant<bool, std::int64_t, double, QString, Array, Object, Null>;
    explicit TodoRepeatExtra(Value v) : m_value(std::move(v)) {}
    Value m_value;
};

} // namespace tev
