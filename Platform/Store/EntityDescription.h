#pragma once

#include "Platform/Store/StoreValue.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace tev {

class StoreObject;

struct AttributeDescription {
    QString name;
    AttributeType type = AttributeType::String;
    // The value a newly inserted row starts with (absent / 0 / NO when not given).
    StoreValue defaultValue = {};
};

// An index the queries of an entity need; keys are attribute names.
struct IndexDescription {
    QStringList keys;
};

// One entity of a model: its attributes in declaration order (the order is the index of
// each attribute in a row's value vector), its indexes, and the factory of its row class.
class EntityDescription {
public:
    using Factory = std::function<std::shared_ptr<StoreObject>()>;

    EntityDescription(QString name, std::vector<AttributeDescription> attributes,
                      std::vector<IndexDescription> indexes = {}, Factory factory = {});

    const QString& name() const { return m_name; }
    const std::vector<AttributeDescription>& attributes() const { return m_attributes; }
    const std::vector<IndexDescription>& indexes() const { return m_indexes; }
    // Position of the attribute, or -1 when the entity has no such attribute.
    int attributeIndex(QStringView key) const;
    const AttributeDescription& attribute(int index) const { return m_attributes[size_t(index)]; }
    int attributeCount() const { return int(m_attributes.size()); }

    // A new row object of this entity's class, not in any context.
    std::shared_ptr<StoreObject> makeObject(const std::shared_ptr<const EntityDescription>& self) const;

    // Position of the entity within its model (set by StoreModel).
    int modelIndex() const { return m_modelIndex; }

private:
    friend class StoreModel;
    QString m_name;
    std::vector<AttributeDescription> m_attributes;
    std::vector<IndexDescription> m_indexes;
    Factory m_factory;
    int m_modelIndex = -1;
};

// A named, versioned set of entities. The version is the schema version written into the
// store file: a file whose version is higher than the model's is refused (never rebuilt);
// an older one is brought up to date by adding the missing tables, columns and indexes.
class StoreModel {
public:
    StoreModel(QString name, int version, std::vector<std::shared_ptr<EntityDescription>> entities);

    const QString& name() const { return m_name; }
    int version() const { return m_version; }
    const std::vector<std::shared_ptr<const EntityDescription>>& entities() const { return m_entities; }
    // The entity of that name, or null.
    std::shared_ptr<const EntityDescription> entity(QStringView name) const;

private:
    QString m_name;
    int m_version;
    std::vector<std::shared_ptr<const EntityDescription>> m_entities;
};

} // namespace tev
