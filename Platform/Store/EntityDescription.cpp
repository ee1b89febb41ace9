#include "Platform/Store/EntityDescription.h"

#include "Platform/Store/StoreObject.h"

namespace tev {

EntityDescription::EntityDescription(QString name, std::vector<AttributeDescription> attributes,
                                     std::vector<IndexDescription> indexes, Factory factory)
    : m_name(std::move(name)), m_attributes(std::move(attributes)), m_indexes(std::move(indexes)),
      m_factory(std::move(factory))
{
}

int EntityDescription::attributeIndex(QStringView key) const
{
    for (size_t i = 0; i < m_attributes.size(); ++i) {
        if (m_attributes[i].name == key)
            return int(i);
    }
    return -1;
}

std::shared_ptr<StoreObject> EntityDescription::makeObject(const std::shared_ptr<const EntityDescription>& self) const
{
    std::shared_ptr<StoreObject> object = m_factory ? m_factory() : std::make_shared<StoreObject>();
    object->attachEntity(self);
    return object;
}

StoreModel::StoreModel(QString name, int version, std::vector<std::shared_ptr<EntityDescription>> entities)
    : m_name(std::move(name)), m_version(version)
{
    int index = 0;
    for (auto& entity : entities) {
        entity->m_modelIndex = index++;
        m_entities.push_back(entity);
    }
}

std::shared_ptr<const EntityDescription> StoreModel::entity(QStringView name) const
{
    for (const auto& entity : m_entities) {
        if (entity->name() == name)
            return entity;
    }
    return nullptr;
}

} // namespace tev
