#include "Platform/Store/StoreReader.h"

#include "Platform/Store/StoreConnection.h"

#include <sqlite3.h>

namespace tev {

StoreReader::StoreReader(std::unique_ptr<StoreConnection> connection) : m_connection(std::move(connection)) {}

StoreReader::~StoreReader() = default;

StoreOutcome<std::unique_ptr<StoreReader>> StoreReader::open(const QString& path, std::shared_ptr<const StoreModel> model)
{
    auto connection = StoreConnection::openReadOnly(path, std::move(model));
    if (!connection)
        return connection.error();
    return std::unique_ptr<StoreReader>(new StoreReader(std::move(connection).value()));
}

StoreOutcome<std::vector<FetchedValues>> StoreReader::fetchValues(const FetchRequest& request)
{
    auto entity = m_connection->model().entity(request.entityName());
    if (!entity)
        return StoreError::make(StoreError::storeDomain, StoreError::invalidRequest,
                                QStringLiteral("The model has no entity \"%1\".").arg(request.entityName()));
    std::vector<int> columns;
    auto keys = std::make_shared<QStringList>();
    const QStringList wanted = request.propertiesToFetch();
    for (int i = 0; i < entity->attributeCount(); ++i) {
        if (wanted.isEmpty() || wanted.contains(entity->attribute(i).name)) {
            columns.push_back(i);
            *keys << entity->attribute(i).name;
        }
    }
    for (const auto& key : wanted) {
        if (entity->attributeIndex(key) < 0)
            return StoreError::make(StoreError::storeDomain, StoreError::invalidRequest,
                                    QStringLiteral("%1 has no attribute \"%2\"").arg(entity->name(), key));
    }
    return m_connection->selectValues(*entity, request, columns, std::move(keys));
}

StoreOutcome<qint64> StoreReader::count(const FetchRequest& request)
{
    auto entity = m_connection->model().entity(request.entityName());
    if (!entity)
        return StoreError::make(StoreError::storeDomain, StoreError::invalidRequest,
                                QStringLiteral("The model has no entity \"%1\".").arg(request.entityName()));
    return m_connection->count(*entity, request);
}

} // namespace tev
