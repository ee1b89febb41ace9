#include "Platform/Store/StoreObject.h"

#include "Platform/Store/StoreContext.h"

#include <QDebug>

namespace tev {

std::shared_ptr<StoreObject> StoreObject::makeDetached(const std::shared_ptr<const EntityDescription>& entity)
{
    return entity->makeObject(entity);
}

void StoreObject::attachEntity(const std::shared_ptr<const EntityDescription>& entity)
{
    Q_ASSERT(entity->attributeCount() <= 64);
    m_entity = entity;
    m_values.assign(size_t(entity->attributeCount()), StoreValue());
    for (int i = 0; i < entity->attributeCount(); ++i) {
        switch (entity->attribute(i).type) {
        case AttributeType::Bool: m_values[size_t(i)] = StoreValue(false); break;
        case AttributeType::Int16:
        case AttributeType::Int32:
        case AttributeType::Int64: m_values[size_t(i)] = StoreValue(qint64(0)); break;
        case AttributeType::Double: m_values[size_t(i)] = StoreValue(0.0); break;
        default: break;
        }
        if (!entity->attribute(i).defaultValue.isNull())
            m_values[size_t(i)] = entity->attribute(i).defaultValue;
    }
}

StoreValue StoreObject::value(QStringView key) const
{
    const int index = m_entity->attributeIndex(key);
    return index < 0 ? StoreValue() : m_values[size_t(index)];
}

namespace {

std::optional<StoreValue> converted(AttributeType type, const StoreValue& value)
{
    switch (type) {
    case AttributeType::Uuid:
        if (value.isNull() || value.isUuid())
            return value;
        return std::nullopt;
    case AttributeType::String:
        if (value.isNull() || value.isString())
            return value;
        return std::nullopt;
    case AttributeType::Date:
        if (value.isNull() || value.isDate())
            return value;
        return std::nullopt;
    case AttributeType::Binary:
        if (value.isNull() || value.isData())
            return value;
        return std::nullopt;
    case AttributeType::Bool:
        if (value.isNull())
            return StoreValue(false);
        if (auto b = value.toBool())
            return StoreValue(*b);
        return std::nullopt;
    case AttributeType::Int16:
    case AttributeType::Int32:
    case AttributeType::Int64:
        if (value.isNull())
            return StoreValue(qint64(0));
        if (auto i = value.toInteger())
            return StoreValue(*i);
        return std::nullopt;
    case AttributeType::Double:
        if (value.isNull())
            return StoreValue(0.0);
        if (auto d = value.toDouble())
            return StoreValue(*d);
        return std::nullopt;
    case AttributeType::OptionalInt:
        if (value.isNull())
            return value;
        if (auto i = value.toInteger())
            return StoreValue(*i);
        return std::nullopt;
    case AttributeType::OptionalBool:
        if (value.isNull())
            return value;
        if (auto b = value.toBool())
            return StoreValue(*b);
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

bool StoreObject::setValue(QStringView key, const StoreValue& value)
{
    const int index = m_entity->attributeIndex(key);
    if (index < 0) {
        qWarning("store: %s has no attribute %s", qPrintable(m_entity->name()), qPrintable(key.toString()));
        return false;
    }
    return setValue(index, value);
}

bool StoreObject::setValue(int index, const StoreValue& value)
{
    if (index < 0 || index >= m_entity->attributeCount())
        return false;
    auto v = converted(m_entity->attribute(index).type, value);
    if (!v) {
        qWarning("store: value %s does not fit %s.%s", qPrintable(value.debugText()), qPrintable(m_entity->name()),
                 qPrintable(m_entity->attribute(index).name));
        return false;
    }
    StoreValue& slot = m_values[size_t(index)];
    if (slot == *v)
        return true;
    if (m_context && !m_inserted && !m_committed)
        m_committed = std::make_unique<std::vector<StoreValue>>(m_values);
    slot = std::move(*v);
    if (m_context)
        m_context->objectDidChange(this, index);
    return true;
}

bool StoreObject::differsFromCommitted(int index) const
{
    if (m_inserted)
        return true;
    return m_committed && !((*m_committed)[size_t(index)] == m_values[size_t(index)]);
}

bool StoreObject::isUpdated() const
{
    if (m_inserted || m_deleted || !m_committed)
        return false;
    for (size_t i = 0; i < m_values.size(); ++i) {
        if (!((*m_committed)[i] == m_values[i]))
            return true;
    }
    return false;
}

QStringList StoreObject::changedKeys() const
{
    QStringList keys;
    if (!m_inserted && !m_committed)
        return keys;
    for (int i = 0; i < m_entity->attributeCount(); ++i) {
        if (m_inserted ? !m_values[size_t(i)].isNull() : differsFromCommitted(i))
            keys << m_entity->attribute(i).name;
    }
    return keys;
}

const std::vector<StoreValue>& StoreObject::committedValues() const
{
    return m_committed ? *m_committed : m_values;
}

StoreValue StoreObject::committedValue(QStringView key) const
{
    const int index = m_entity->attributeIndex(key);
    return index < 0 ? StoreValue() : committedValues()[size_t(index)];
}

} // namespace tev
