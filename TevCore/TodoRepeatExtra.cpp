#include "TevCore/TodoRepeatExtra.h"

#include "Platform/Foundation/Json.h"

#include <QJsonArray>
#include <QJsonObject>

namespace tev {

TodoRepeatExtra TodoRepeatExtra::fromJson(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return boolean(value.toBool());
    case QJsonValue::Double:
        if (Json::isInteger(value))
            return integer(value.toInteger());
        return number(value.toDouble());
    case QJsonValue::String:
        return string(value.toString());
    case QJsonValue::Array: {
        Array items;
        const QJsonArray array = value.toArray();
        items.reserve(array.size());
        for (const QJsonValue& element : array)
            items.push_back(fromJson(element));
        return TodoRepeatExtra::array(std::move(items));
    }
    case QJsonValue::Object: {
        Object members;
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            members.emplace(it.key(), fromJson(it.value()));
        return TodoRepeatExtra::object(std::move(members));
    }
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return null();
}

QJsonValue TodoRepeatExtra::toJson() const
{
    struct Writer {
        QJsonValue operator()(bool v) const { return v; }
        QJsonValue operator()(std::int64_t v) const { return QJsonValue(qint64(v)); }
        QJsonValue operator()(double v) const { return v; }
        QJsonValue operator()(const QString& v) const { return v; }
        QJsonValue operator()(const Array& v) const
        {
            QJsonArray out;
            for (const TodoRepeatExtra& element : v)
                out.append(element.toJson());
            return out;
        }
        QJsonValue operator()(const Object& v) const
        {
            QJsonObject out;
            for (const auto& [key, element] : v)
                out.insert(key, element.toJson());
            return out;
        }
        QJsonValue operator()(const Null&) const { return QJsonValue(QJsonValue::Null); }
    };
    return std::visit(Writer{}, m_value);
}

TodoRepeatExtra::Kind TodoRepeatExtra::kind() const
{
    return static_cast<Kind>(m_value.index());
}

} // namespace tev
