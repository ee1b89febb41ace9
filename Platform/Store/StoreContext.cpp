#include "Platform/Store/StoreContext.h"

#include "Platform/Store/StoreConnection.h"

#include <QMetaObject>
#include <algorithm>
#include <sqlite3.h>

namespace tev {

namespace {

quint64 bit(int index)
{
    return quint64(1) << index;
}

quint64 allBits(int count)
{
    return count >= 64 ? ~quint64(0) : (bit(count) - 1);
}

StoreError noStoreError()
{
    return StoreError::make(StoreError::cocoaDomain, StoreError::noPersistentStores,
                            QStringLiteral("This context has no persistent store to read or save."));
}

} // namespace

QStringList StoreChangeSet::entityNames() const
{
    QStringList names;
    auto add = [&](const std::vector<StoreObjectRef>& refs) {
        for (const auto& ref : refs) {
            if (!names.contains(ref.entityName))
                names << ref.entityName;
        }
    };
    add(inserted);
    add(updated);
    add(deleted);
    add(refreshed);
    return names;
}

StoreContext::StoreContext(std::shared_ptr<const StoreModel> model, QObject* parent)
    : QObject(parent), m_model(std::move(model)), m_registry(m_model->entities().size())
{
    static const int registered = qRegisterMetaType<tev::StoreChangeSet>();
    Q_UNUSED(registered);
}

StoreContext::~StoreContext()
{
    if (m_connection)
        m_connection->rollback();
    for (auto& [raw, object] : m_pending)
        object->m_context = nullptr;
    for (auto& map : m_registry) {
        for (auto& [rowId, weak] : map) {
            if (auto object = weak.lock())
                object->m_context = nullptr;
        }
    }
}

void StoreContext::attachConnection(std::unique_ptr<StoreConnection> connection)
{
    forgetIdMemo();
    if (m_connection)
        m_connection->rollback();
    m_connection = std::move(connection);
    // Rows already in memory came from another file (or none): the new file is the truth.
    forgetTransactionState();
    m_batchDeleted.clear();
    m_batchDeletesWritten = true;
}

std::unique_ptr<StoreConnection> StoreContext::detachConnection()
{
    forgetIdMemo();
    if (!m_connection)
        return nullptr;
    m_connection->rollback();
    forgetTransactionState();
    m_batchDeleted.clear();
    m_batchDeletesWritten = true;
    // Row objects name rows of this file: once it is closed they must never be matched
    // with rows of another file. Only unsaved inserts (no row yet) stay.
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (it->second->m_inserted) {
            ++it;
            continue;
        }
        detach(*it->second);
        it = m_pending.erase(it);
    }
    for (auto& map : m_registry) {
        for (auto& [rowId, weak] : map) {
            if (auto object = weak.lock())
                detach(*object);
        }
        map.clear();
    }
    return std::move(m_connection);
}

std::shared_ptr<const EntityDescription> StoreContext::entityFor(const QString& name, StoreError* error) const
{
    auto entity = m_model->entity(name);
    if (!entity && error)
        *error = StoreError::make(StoreError::storeDomain, StoreError::invalidRequest,
                                  QStringLiteral("The model has no entity \"%1\".").arg(name));
    return entity;
}

std::shared_ptr<const EntityDescription> StoreContext::flushedEntityFor(const QString& name, StoreError* error)
{
    auto entity = entityFor(name, error);
    if (!entity)
        return nullptr;
    processPendingChanges();
    if (auto r = flush(); !r) {
        *error = r.error();
        return nullptr;
    }
    return entity;
}

// ---- Objects ----------------------------------------------------------------

std::shared_ptr<StoreObject> StoreContext::insert(const QString& entityName)
{
    auto entity = m_model->entity(entityName);
    Q_ASSERT_X(entity, "StoreContext::insert", qPrintable(entityName));
    if (!entity)
        return nullptr;
    auto object = entity->makeObject(entity);
    object->m_context = this;
    object->m_inserted = true;
    object->m_unflushed = allBits(entity->attributeCount());
    object->m_pendingInsertNotice = true;
    m_pending.emplace(object.get(), object);
    m_noticeObjects.push_back(object);
    scheduleNotice();
    return object;
}

void StoreContext::track(StoreObject* object)
{
    if (!m_pending.count(object))
        m_pending.emplace(object, object->shared_from_this());
}

void StoreContext::objectDidChange(StoreObject* object, int index)
{
    if (!m_idMemo.empty())
        idMemoNoteChange(*object, index);
    track(object);
    object->m_unflushed |= bit(index);
    if (!object->m_pendingInsertNotice) {
        if (object->m_eventChanged == 0)
            m_noticeObjects.push_back(object->shared_from_this());
        object->m_eventChanged |= bit(index);
    }
    scheduleNotice();
}

void StoreContext::deleteObject(const std::shared_ptr<StoreObject>& object)
{
    if (!object || object->m_context != this || object->m_deleted)
        return;
    if (object->m_inserted && !object->m_rowInTransaction) {
        m_pending.erase(object.get());
        detach(*object);
        return;
    }
    if (!object->m_inserted && !object->m_committed)
        object->m_committed = std::make_unique<std::vector<StoreValue>>(object->m_values);
    object->m_deleted = true;
    track(object.get());
    if (!object->m_inserted)
        m_noticeDeleted.push_back(refOf(*object, 0));
    scheduleNotice();
}

void StoreContext::refresh(const std::shared_ptr<StoreObject>& object, bool merge)
{
    if (!object || object->m_context != this)
        return;
    if (!merge && !object->m_inserted) {
        // The saved values may bring back an id or a row the memo counts as gone.
        forgetIdMemo();
        if (object->m_committed) {
            for (int i = 0; i < object->entity().attributeCount(); ++i) {
                if (!((*object->m_committed)[size_t(i)] == object->m_values[size_t(i)]))
                    object->m_unflushed |= bit(i);
            }
            object->m_values = *object->m_committed;
            object->m_committed.reset();
        }
        if (object->m_deleted) {
            object->m_deleted = false;
            if (!object->m_rowInTransaction)
                object->m_unflushed = allBits(object->entity().attributeCount());
        }
        object->m_eventChanged = 0;
    }
    m_noticeRefreshed.push_back(refOf(*object, 0));
    scheduleNotice();
}

void StoreContext::registerObject(const std::shared_ptr<StoreObject>& object)
{
    m_registry[size_t(object->entity().modelIndex())][object->m_rowId] = object;
}

void StoreContext::unregisterObject(StoreObject& object)
{
    if (object.m_rowId == 0)
        return;
    auto& map = m_registry[size_t(object.entity().modelIndex())];
    auto it = map.find(object.m_rowId);
    if (it != map.end()) {
        auto held = it->second.lock();
        if (!held || held.get() == &object)
            map.erase(it);
    }
}

void StoreContext::detach(StoreObject& object)
{
    unregisterObject(object);
    object.m_context = nullptr;
    object.m_committed.reset();
    object.m_inserted = false;
    object.m_rowInTransaction = false;
    object.m_unflushed = 0;
    object.m_eventChanged = 0;
    object.m_pendingInsertNotice = false;
}

std::shared_ptr<StoreObject> StoreContext::registeredObject(int entityIndex, qint64 rowId) const
{
    const auto& map = m_registry[size_t(entityIndex)];
    auto it = map.find(rowId);
    return it == map.end() ? nullptr : it->second.lock();
}

StoreObjectRef StoreContext::refOf(const StoreObject& object, quint64 keys) const
{
    StoreObjectRef ref;
    ref.entityName = object.entityName();
    ref.rowId = object.m_rowId;
    const int idIndex = object.entity().attributeIndex(u"id");
    if (idIndex >= 0)
        ref.id = object.m_values[size_t(idIndex)].toUuid();
    for (int i = 0; i < object.entity().attributeCount() && keys; ++i) {
        if (keys & bit(i))
            ref.changedKeys << object.entity().attribute(i).name;
    }
    return ref;
}

// ---- Change notices -------------------------------------------------------------

void StoreContext::scheduleNotice()
{
    if (m_noticeScheduled)
        return;
    m_noticeScheduled = true;
    QMetaObject::invokeMethod(this, &StoreContext::processPendingChanges, Qt::QueuedConnection);
}

void StoreContext::processPendingChanges()
{
    m_noticeScheduled = false;
    StoreChangeSet changes;
    std::vector<std::shared_ptr<StoreObject>> objects;
    objects.swap(m_noticeObjects);
    for (const auto& object : objects) {
        if (object->m_context != this) {
            object->m_pendingInsertNotice = false;
            object->m_eventChanged = 0;
            continue;
        }
        if (object->m_pendingInsertNotice)
            changes.inserted.push_back(refOf(*object, 0));
        else if (object->m_eventChanged)
            changes.updated.push_back(refOf(*object, object->m_eventChanged));
        object->m_pendingInsertNotice = false;
        object->m_eventChanged = 0;
    }
    changes.deleted.swap(m_noticeDeleted);
    changes.refreshed.swap(m_noticeRefreshed);
    if (!changes.isEmpty())
        emit objectsDidChange(changes);
}

// ---- Write-back into the open transaction ---------------------------------------------

StoreOutcome<void> StoreContext::ensureTransaction()
{
    if (!m_connection)
        return noStoreError();
    if (m_connection->inTransaction())
        return {};
    if (auto r = m_connection->begin(); !r)
        return r;
    return reapplyBatchDeletes();
}

StoreOutcome<void> StoreContext::reapplyBatchDeletes()
{
    if (m_batchDeletesWritten)
        return {};
    for (const auto& [entityIndex, rowIds] : m_batchDeleted) {
        const QString sql = QStringLiteral("DELETE FROM %1 WHERE pk = ?")
                                .arg(StoreConnection::quoted(m_model->entities()[size_t(entityIndex)]->name()));
        for (const qint64 rowId : rowIds) {
            // Already announced as deleted when the batch ran; only the row goes again.
            if (auto object = registeredObject(entityIndex, rowId)) {
                m_pending.erase(object.get());
                detach(*object);
            }
            auto st = m_connection->prepare(sql);
            if (!st)
                return st.error();
            st.value().bind(1, StoreValue(rowId));
            if (const int rc = st.value().step(); rc != SQLITE_DONE)
                return m_connection->lastError(rc, QStringLiteral("batch delete"));
        }
    }
    m_batchDeletesWritten = true;
    return {};
}

const QString& StoreContext::insertSql(const EntityDescription& entity, bool withKey)
{
    auto& cache = withKey ? m_insertWithKeySql : m_insertSql;
    if (cache.size() < m_model->entities().size())
        cache.resize(m_model->entities().size());
    QString& sql = cache[size_t(entity.modelIndex())];
    if (sql.isEmpty()) {
        QString columns = withKey ? QStringLiteral("pk") : QString();
        QString marks = withKey ? QStringLiteral("?") : QString();
        for (const auto& attribute : entity.attributes()) {
            if (!columns.isEmpty()) {
                columns += QLatin1Char(',');
                marks += QLatin1Char(',');
            }
            columns += StoreConnection::quoted(attribute.name);
            marks += QLatin1Char('?');
        }
        sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(StoreConnection::quoted(entity.name()), columns, marks);
    }
    return sql;
}

StoreOutcome<void> StoreContext::flushObject(StoreObject& object)
{
    const EntityDescription& entity = object.entity();
    const QString table = StoreConnection::quoted(entity.name());
    if (object.m_deleted) {
        if (!object.m_rowInTransaction)
            return {};
        auto st = m_connection->prepare(QStringLiteral("DELETE FROM %1 WHERE pk = ?").arg(table));
        if (!st)
            return st.error();
        st.value().bind(1, StoreValue(object.m_rowId));
        if (const int rc = st.value().step(); rc != SQLITE_DONE)
            return m_connection->lastError(rc, QStringLiteral("delete"));
        object.m_rowInTransaction = false;
        return {};
    }
    if (!object.m_rowInTransaction) {
        // A new row, or a saved row to put back (its deletion was undone): the latter keeps its key.
        const bool keepKey = !object.m_inserted && object.m_rowId != 0;
        auto st = m_connection->prepare(insertSql(entity, keepKey));
        if (!st)
            return st.error();
        int position = 1;
        if (keepKey)
            st.value().bind(position++, StoreValue(object.m_rowId));
        for (const auto& value : object.m_values)
            st.value().bind(position++, value);
        if (const int rc = st.value().step(); rc != SQLITE_DONE)
            return m_connection->lastError(rc, QStringLiteral("insert"));
        if (!keepKey) {
            object.m_rowId = m_connection->lastInsertRowId();
            registerObject(object.shared_from_this());
        }
        object.m_rowInTransaction = true;
        object.m_unflushed = 0;
        return {};
    }
    if (object.m_unflushed == 0)
        return {};
    QString sets;
    std::vector<StoreValue> binds;
    for (int i = 0; i < entity.attributeCount(); ++i) {
        if (!(object.m_unflushed & bit(i)))
            continue;
        if (!sets.isEmpty())
            sets += QLatin1Char(',');
        sets += StoreConnection::quoted(entity.attribute(i).name) + QStringLiteral("=?");
        binds.push_back(object.m_values[size_t(i)]);
    }
    auto st = m_connection->prepare(QStringLiteral("UPDATE %1 SET %2 WHERE pk = ?").arg(table, sets));
    if (!st)
        return st.error();
    st.value().bindAll(binds);
    st.value().bind(int(binds.size()) + 1, StoreValue(object.m_rowId));
    if (const int rc = st.value().step(); rc != SQLITE_DONE)
        return m_connection->lastError(rc, QStringLiteral("update"));
    object.m_unflushed = 0;
    return {};
}

StoreOutcome<void> StoreContext::flush()
{
    if (!m_connection)
        return noStoreError();
    bool any = !m_batchDeletesWritten;
    for (const auto& [raw, object] : m_pending) {
        if (object->m_unflushed || (object->m_deleted && object->m_rowInTransaction) || !object->m_rowInTransaction) {
            any = true;
            break;
        }
    }
    if (!any)
        return {};
    if (auto r = ensureTransaction(); !r)
        return r;
    for (const auto& [raw, object] : m_pending) {
        if (auto r = flushObject(*object); !r)
            return r;
    }
    return {};
}

StoreOutcome<void> StoreContext::writeCommittedState(StoreObject& object)
{
    const QString table = StoreConnection::quoted(object.entity().name());
    if (object.m_inserted) {
        if (object.m_rowInTransaction) {
            auto st = m_connection->prepare(QStringLiteral("DELETE FROM %1 WHERE pk = ?").arg(table));
            if (!st)
                return st.error();
            st.value().bind(1, StoreValue(object.m_rowId));
            if (const int rc = st.value().step(); rc != SQLITE_DONE)
                return m_connection->lastError(rc, QStringLiteral("hold back"));
            unregisterObject(object);
            object.m_rowId = 0;
            object.m_rowInTransaction = false;
        }
        object.m_unflushed = allBits(object.entity().attributeCount());
        return {};
    }
    // Put the saved values back into the transaction; the changes wait in memory.
    const std::vector<StoreValue>& committed = object.committedValues();
    QString columns = QStringLiteral("pk");
    QString marks = QStringLiteral("?");
    for (const auto& attribute : object.entity().attributes()) {
        columns += QLatin1Char(',') + StoreConnection::quoted(attribute.name);
        marks += QStringLiteral(",?");
    }
    auto st = m_connection->prepare(QStringLiteral("INSERT OR REPLACE INTO %1 (%2) VALUES (%3)").arg(table, columns, marks));
    if (!st)
        return st.error();
    int position = 1;
    st.value().bind(position++, StoreValue(object.m_rowId));
    for (const auto& value : committed)
        st.value().bind(position++, value);
    if (const int rc = st.value().step(); rc != SQLITE_DONE)
        return m_connection->lastError(rc, QStringLiteral("hold back"));
    object.m_rowInTransaction = true;
    object.m_unflushed = 0;
    for (int i = 0; i < object.entity().attributeCount(); ++i) {
        if (!(committed[size_t(i)] == object.m_values[size_t(i)]))
            object.m_unflushed |= bit(i);
    }
    return {};
}

void StoreContext::forgetTransactionState()
{
    // Batch deletions stay wanted; they are written again when the next transaction begins.
    m_batchDeletesWritten = m_batchDeleted.empty();
    for (auto& [raw, object] : m_pending) {
        if (object->m_inserted) {
            unregisterObject(*object);
            object->m_rowId = 0;
            object->m_rowInTransaction = false;
            object->m_unflushed = allBits(object->entity().attributeCount());
        } else {
            object->m_rowInTransaction = true;
            object->m_unflushed = 0;
            if (object->m_committed) {
                for (int i = 0; i < object->entity().attributeCount(); ++i) {
                    if (!((*object->m_committed)[size_t(i)] == object->m_values[size_t(i)]))
                        object->m_unflushed |= bit(i);
                }
            }
        }
    }
}

// ---- Queries --------------------------------------------------------------------------

std::shared_ptr<StoreObject> StoreContext::objectFromRow(const std::shared_ptr<const EntityDescription>& entity,
                                                         StoreStatement& statement)
{
    const qint64 rowId = statement.columnInteger(0);
    if (auto existing = registeredObject(entity->modelIndex(), rowId))
        return existing;
    auto object = entity->makeObject(entity);
    for (int i = 0; i < entity->attributeCount(); ++i)
        object->m_values[size_t(i)] = statement.column(i + 1, entity->attribute(i).type);
    object->m_context = this;
    object->m_rowId = rowId;
    object->m_rowInTransaction = true;
    registerObject(object);
    return object;
}

StoreOutcome<std::vector<std::shared_ptr<StoreObject>>> StoreContext::fetch(const FetchRequest& request)
{
    StoreError error;
    auto entity = flushedEntityFor(request.entityName(), &error);
    if (!entity)
        return error;
    std::vector<int> columns(size_t(entity->attributeCount()));
    for (int i = 0; i < entity->attributeCount(); ++i)
        columns[size_t(i)] = i;
    auto st = m_connection->prepareSelect(*entity, request, columns);
    if (!st)
        return st.error();
    std::vector<std::shared_ptr<StoreObject>> rows;
    int rc;
    while ((rc = st.value().step()) == SQLITE_ROW)
        rows.push_back(objectFromRow(entity, st.value()));
    if (rc != SQLITE_DONE)
        return m_connection->lastError(rc, QStringLiteral("fetch"));
    return rows;
}

StoreOutcome<std::vector<FetchedValues>> StoreContext::fetchValues(const FetchRequest& request)
{
    StoreError error;
    auto entity = entityFor(request.entityName(), &error);
    if (!entity)
        return error;
    std::vector<int> columns;
    auto keys = std::make_shared<QStringList>();
    if (request.propertiesToFetch().isEmpty()) {
        for (int i = 0; i < entity->attributeCount(); ++i) {
            columns.push_back(i);
            *keys << entity->attribute(i).name;
        }
    } else {
        for (const auto& key : request.propertiesToFetch()) {
            const int index = entity->attributeIndex(key);
            if (index < 0)
                return StoreError::make(StoreError::storeDomain, StoreError::invalidRequest,
                                        QStringLiteral("%1 has no attribute \"%2\"").arg(entity->name(), key));
            columns.push_back(index);
            *keys << key;
        }
    }
    processPendingChanges();
    if (auto r = flush(); !r)
        return r.error();
    return m_connection->selectValues(*entity, request, columns, std::move(keys));
}

StoreOutcome<qint64> StoreContext::count(const FetchRequest& request)
{
    StoreError error;
    auto entity = flushedEntityFor(request.entityName(), &error);
    if (!entity)
        return error;
    return m_connection->count(*entity, request);
}

StoreOutcome<std::vector<StoreObjectRef>> StoreContext::batchDelete(const QString& entityName, const Predicate& predicate)
{
    StoreError error;
    auto entity = entityFor(entityName, &error);
    if (!entity)
        return error;
    processPendingChanges();
    if (auto r = flush(); !r)
        return r.error();
    if (auto r = ensureTransaction(); !r)
        return r.error();
    QString sql = QStringLiteral("DELETE FROM ") + StoreConnection::quoted(entity->name());
    std::vector<StoreValue> binds;
    QString compileError;
    if (!predicate.matchesAll()) {
        sql += QStringLiteral(" WHERE ");
        if (!predicate.compile(*entity, sql, binds, compileError))
            return StoreError::make(StoreError::storeDomain, StoreError::invalidRequest, compileError);
    }
    const int idIndex = entity->attributeIndex(u"id");
    sql += idIndex >= 0 ? QStringLiteral(" RETURNING pk, \"id\"") : QStringLiteral(" RETURNING pk");
    auto st = m_connection->prepare(sql);
    if (!st)
        return st.error();
    st.value().bindAll(binds);
    std::vector<StoreObjectRef> refs;
    int rc;
    while ((rc = st.value().step()) == SQLITE_ROW) {
        StoreObjectRef ref;
        ref.entityName = entity->name();
        ref.rowId = st.value().columnInteger(0);
        if (idIndex >= 0)
            ref.id = st.value().column(1, AttributeType::Uuid).toUuid();
        refs.push_back(std::move(ref));
    }
    if (rc != SQLITE_DONE)
        return m_connection->lastError(rc, QStringLiteral("batch delete"));
    st = StoreOutcome<StoreStatement>(StoreStatement());
    for (const auto& ref : refs) {
        if (auto object = registeredObject(entity->modelIndex(), ref.rowId)) {
            m_pending.erase(object.get());
            detach(*object);
        }
        m_noticeDeleted.push_back(ref);
    }
    if (!refs.empty()) {
        auto& rowIds = m_batchDeleted[entity->modelIndex()];
        for (const auto& ref : refs)
            rowIds.push_back(ref.rowId);
        scheduleNotice();
    }
    return refs;
}

// ---- The id memo ------------------------------------------------------------------------

StoreOutcome<void> StoreContext::memoizeRowsWithIds(const QString& entityName, const std::vector<Uuid>& ids)
{
    StoreError error;
    auto entity = entityFor(entityName, &error);
    if (!entity)
        return error;
    const int idIndex = entity->attributeIndex(u"id");
    if (idIndex < 0)
        return StoreError::make(StoreError::storeDomain, StoreError::invalidRequest,
                                QStringLiteral("%1 has no attribute \"id\"").arg(entityName));
    if (ids.empty())
        return {};
    auto rows = fetch(FetchRequest(entityName).where(Predicate::in(QStringLiteral("id"), ids)));
    if (!rows)
        return rows.error();
    auto& memo = m_idMemo[entity->modelIndex()];
    for (const auto& id : ids)
        memo.insert(id, {});
    for (auto& row : rows.value()) {
        if (const auto id = row->m_values[size_t(idIndex)].toUuid())
            memo[*id].push_back(std::move(row));
    }
    return {};
}

const std::vector<std::shared_ptr<StoreObject>>* StoreContext::memoizedRowsWithId(const QString& entityName, const Uuid& id)
{
    if (m_idMemo.empty())
        return nullptr;
    auto entity = m_model->entity(entityName);
    if (!entity)
        return nullptr;
    const auto kind = m_idMemo.find(entity->modelIndex());
    if (kind == m_idMemo.end())
        return nullptr;
    const auto entry = kind->second.find(id);
    if (entry == kind->second.end())
        return nullptr;
    const int idIndex = entity->attributeIndex(u"id");
    for (const auto& row : entry.value()) {
        if (row->m_context != this || row->m_deleted || row->m_values[size_t(idIndex)].toUuid() != id) {
            kind->second.erase(entry);
            return nullptr;
        }
    }
    return &entry.value();
}

void StoreContext::forgetIdMemo()
{
    m_idMemo.clear();
}

void StoreContext::idMemoNoteChange(StoreObject& object, int index)
{
    const auto kind = m_idMemo.find(object.entity().modelIndex());
    if (kind == m_idMemo.end() || index != object.entity().attributeIndex(u"id"))
        return;
    const auto id = object.m_values[size_t(index)].toUuid();
    if (!id)
        return;
    const auto entry = kind->second.find(*id);
    if (entry == kind->second.end())
        return;
    auto& rows = entry.value();
    if (std::find_if(rows.begin(), rows.end(), [&](const auto& row) { return row.get() == &object; }) != rows.end())
        return;
    // A new row comes after every saved one, as a query would list it; a saved row that takes
    // the id has a place among them only a query knows.
    if (object.m_inserted && object.m_rowId == 0)
        rows.push_back(object.shared_from_this());
    else
        kind->second.erase(entry);
}

// ---- Unsaved work ----------------------------------------------------------------------

bool StoreContext::hasChanges() const
{
    if (!m_batchDeleted.empty())
        return true;
    for (const auto& [raw, object] : m_pending) {
        if (object->hasChanges())
            return true;
    }
    return false;
}

std::vector<std::shared_ptr<StoreObject>> StoreContext::insertedObjects() const
{
    std::vector<std::shared_ptr<StoreObject>> out;
    for (const auto& [raw, object] : m_pending) {
        if (object->m_inserted && !object->m_deleted)
            out.push_back(object);
    }
    return out;
}

std::vector<std::shared_ptr<StoreObject>> StoreContext::updatedObjects() const
{
    std::vector<std::shared_ptr<StoreObject>> out;
    for (const auto& [raw, object] : m_pending) {
        if (object->isUpdated())
            out.push_back(object);
    }
    return out;
}

std::vector<std::shared_ptr<StoreObject>> StoreContext::deletedObjects() const
{
    std::vector<std::shared_ptr<StoreObject>> out;
    for (const auto& [raw, object] : m_pending) {
        if (object->m_deleted)
            out.push_back(object);
    }
    return out;
}

std::optional<StoreError> StoreContext::validate(StoreObject& object) const
{
    const EntityDescription& entity = object.entity();
    for (int i = 0; i < entity.attributeCount(); ++i) {
        const AttributeType type = entity.attribute(i).type;
        qint64 low = 0, high = 0;
        if (type == AttributeType::Int16) {
            low = -32768;
            high = 32767;
        } else if (type == AttributeType::Int32) {
            low = std::numeric_limits<qint32>::min();
            high = std::numeric_limits<qint32>::max();
        } else {
            continue;
        }
        const qint64 v = object.m_values[size_t(i)].toInteger().value_or(0);
        if (v < low || v > high) {
            StoreError e = StoreError::make(
                StoreError::cocoaDomain,
                v > high ? StoreError::validationNumberTooLarge : StoreError::validationNumberTooSmall,
                QStringLiteral("%1.%2 = %3 does not fit its attribute.").arg(entity.name(), entity.attribute(i).name).arg(v));
            e.validationObject = object.shared_from_this();
            return e;
        }
    }
    return std::nullopt;
}

StoreOutcome<void> StoreContext::save(const std::vector<std::shared_ptr<StoreObject>>& holdBack)
{
    processPendingChanges();
    if (!hasChanges())
        return {};
    if (!m_connection)
        return noStoreError();
    auto heldBack = [&](StoreObject* object) {
        for (const auto& held : holdBack) {
            if (held.get() == object)
                return true;
        }
        return false;
    };

    std::vector<StoreError> invalid;
    for (const auto& [raw, object] : m_pending) {
        if (object->m_deleted || heldBack(raw))
            continue;
        if (auto e = validate(*object))
            invalid.push_back(std::move(*e));
    }
    if (!invalid.empty()) {
        if (invalid.size() == 1)
            return invalid.front();
        StoreError e = StoreError::make(StoreError::cocoaDomain, StoreError::validationMultipleErrors,
                                        QStringLiteral("Multiple validation errors occurred."));
        e.detailedErrors = std::move(invalid);
        return e;
    }

    auto fail = [this](const StoreError& e) -> StoreOutcome<void> {
        m_connection->rollback();
        forgetTransactionState();
        return e;
    };
    if (auto r = ensureTransaction(); !r)
        return r;
    for (const auto& [raw, object] : m_pending) {
        if (heldBack(raw)) {
            if (auto r = writeCommittedState(*object); !r)
                return fail(r.error());
        } else if (auto r = flushObject(*object); !r) {
            return fail(r.error());
        }
    }
    if (auto r = m_connection->commit(); !r)
        return fail(r.error());

    StoreChangeSet saved;
    std::vector<StoreObject*> done;
    for (const auto& [raw, object] : m_pending) {
        if (heldBack(raw))
            continue;
        done.push_back(raw);
        if (object->m_deleted) {
            saved.deleted.push_back(refOf(*object, 0));
            object->m_deleted = false;
            detach(*object);
            continue;
        }
        if (object->m_inserted) {
            saved.inserted.push_back(refOf(*object, 0));
        } else if (object->isUpdated()) {
            quint64 keys = 0;
            for (int i = 0; i < object->entity().attributeCount(); ++i) {
                if (object->differsFromCommitted(i))
                    keys |= bit(i);
            }
            saved.updated.push_back(refOf(*object, keys));
        }
        object->m_inserted = false;
        object->m_committed.reset();
        object->m_unflushed = 0;
    }
    for (StoreObject* raw : done)
        m_pending.erase(raw);
    m_batchDeleted.clear();
    m_batchDeletesWritten = true;
    emit didSave(saved);
    return {};
}

void StoreContext::rollback()
{
    forgetIdMemo();
    if (m_connection)
        m_connection->rollback();
    for (auto& [raw, object] : m_pending) {
        if (object->m_inserted) {
            detach(*object);
            continue;
        }
        if (object->m_committed)
            object->m_values = *object->m_committed;
        object->m_committed.reset();
        object->m_deleted = false;
        object->m_rowInTransaction = true;
        object->m_unflushed = 0;
        object->m_eventChanged = 0;
        m_noticeRefreshed.push_back(refOf(*object, 0));
    }
    m_pending.clear();
    m_batchDeleted.clear();
    m_batchDeletesWritten = true;
    scheduleNotice();
}

void StoreContext::reset()
{
    forgetIdMemo();
    if (m_connection)
        m_connection->rollback();
    for (auto& [raw, object] : m_pending)
        detach(*object);
    m_pending.clear();
    for (auto& map : m_registry) {
        for (auto& [rowId, weak] : map) {
            if (auto object = weak.lock()) {
                object->m_context = nullptr;
                object->m_committed.reset();
            }
        }
        map.clear();
    }
    m_noticeObjects.clear();
    m_noticeDeleted.clear();
    m_noticeRefreshed.clear();
    m_batchDeleted.clear();
    m_batchDeletesWritten = true;
    StoreChangeSet changes;
    changes.invalidatedAll = true;
    emit objectsDidChange(changes);
}

} // namespace tev
