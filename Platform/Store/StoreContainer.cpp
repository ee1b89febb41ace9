#include "Platform/Store/StoreContainer.h"

#include "Platform/Store/StoreConnection.h"

namespace tev {

StoreContainer::StoreContainer(std::shared_ptr<const StoreModel> model)
    : m_model(std::move(model)), m_viewContext(std::make_unique<StoreContext>(m_model))
{
}

StoreContainer::~StoreContainer() = default;

StoreOutcome<void> StoreContainer::loadStore()
{
    closeStore();
    if (!m_storePath)
        return StoreError::make(StoreError::cocoaDomain, StoreError::noPersistentStores,
                                QStringLiteral("The store description has no file."));
    auto connection = StoreConnection::open(*m_storePath, m_model);
    if (!connection)
        return connection.error();
    m_viewContext->attachConnection(std::move(connection).value());
    return {};
}

void StoreContainer::closeStore()
{
    // Dropping the connection closes the file (needed before its files can be moved).
    m_viewContext->detachConnection();
}

StoreOutcome<std::unique_ptr<StoreReader>> StoreContainer::makeReader() const
{
    if (!m_storePath)
        return StoreError::make(StoreError::cocoaDomain, StoreError::noPersistentStores,
                                QStringLiteral("The store description has no file."));
    return StoreReader::open(*m_storePath, m_model);
}

} // namespace tev
