#pragma once

#include "Platform/Store/EntityDescription.h"
#include "Platform/Store/Predicate.h"
#include "Platform/Store/StoreError.h"
#include "Platform/Store/StoreObject.h"

#include <QHash>
#include <QObject>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace tev {

class StoreConnection;

// A row named in a change notice: values only, safe to hand to any thread.
struct StoreObjectRef {
    QString entityName;
    qint64 rowId = 0;
    std::optional<Uuid> id;   // the row's "id" attribute when the entity has one
    QStringList changedKeys;   // updates: the attributes changed since the last notice
};

// What changed in a context: posted after changes (`objectsDidChange`) and after a save
// (`didSave`, where `changedKeys` are the keys saved).
struct StoreChangeSet {
    std::vector<StoreObjectRef> inserted;
    std::vector<StoreObjectRef> updated;
    std::vector<StoreObjectRef> deleted;
    std::vector<StoreObjectRef> refreshed;
    bool invalidatedAll = false; // the context was reset: every row object it handed out is gone
    bool isEmpty() const { return inserted.empty() && updated.empty() && deleted.empty() && refreshed.empty() && !invalidatedAll; }
    // Names of the entities the set touches.
    QStringList entityNames() const;
};

// The main-thread context: the one place where rows are created, changed, deleted and
// saved. Its unsaved changes are written into an open SQLite transaction before every
// fetch and count, so queries always see them (inserts, updates, deletions); `save`
// commits that transaction, `rollback` discards it.
//
// Without a store (before loading, or after a load failed) objects can still be inserted
// and changed in memory; fetches fail and `save` fails with "no persistent stores".
//
// Fetches, counts and saves never throw; they return a StoreOutcome.
class StoreContext : public QObject {
    Q_OBJECT
public:
    explicit StoreContext(std::shared_ptr<const StoreModel> model, QObject* parent = nullptr);
    ~StoreContext() override;

    const StoreModel& model() const { return *m_model; }
    bool hasStore() const { return m_connection != nullptr; }

    // Rows.
    std::shared_ptr<StoreObject> insert(const QString& entityName);
    template <class T>
    std::shared_ptr<T> insert() { return std::static_pointer_cast<T>(insert(T::entityName())); }
    // Marks a row for deletion (or forgets an unsaved insert).
    void deleteObject(const std::shared_ptr<StoreObject>& object);
    // merge = false: drops the object's unsaved changes (back to its saved values);
    // merge = true: keeps its unsaved changes over the saved values.
    void refresh(const std::shared_ptr<StoreObject>& object, bool merge);

    // Queries. Rows come back uniqued: a row already in memory is returned as that object.
    StoreOutcome<std::vector<std::shared_ptr<StoreObject>>> fetch(const FetchRequest& request);
    template <class T>
    StoreOutcome<std::vector<std::shared_ptr<T>>> fetch(const FetchRequest& request)
    {
        if (request.entityName() != T::entityName())
            return StoreError::make(StoreError::storeDomain, StoreError::invalidRequest,
                                    QStringLiteral("fetch of %1 asked for %2 rows").arg(request.entityName(), T::entityName()));
        auto rows = fetch(request);
        if (!rows)
            return rows.error();
        std::vector<std::shared_ptr<T>> typed;
        typed.reserve(rows.value().size());
        for (auto& row : rows.value())
            typed.push_back(std::static_pointer_cast<T>(row));
        return typed;
    }
    // The first matching row, none when there is none.
    template <class T>
    StoreOutcome<std::shared_ptr<T>> fetchFirst(FetchRequest request)
    {
        request.limit(1);
        auto rows = fetch<T>(request);
        if (!rows)
            return rows.error();
        return rows.value().empty() ? std::shared_ptr<T>() : rows.value().front();
    }
    // Dictionary fetch: only the named attributes (all when none are named), no row objects.
    StoreOutcome<std::vector<FetchedValues>> fetchValues(const FetchRequest& request);
    StoreOutcome<qint64> count(const FetchRequest& request);

    // Deletes every matching row in the store at once, without loading them; objects of
    // those rows leave the context. The deletion is part of the unsaved changes: the next
    // save writes it, a rollback undoes it, and a save that fails keeps it for the next one
    // exactly like pending row changes.
    StoreOutcome<std::vector<StoreObjectRef>> batchDelete(const QString& entityName, const Predicate& predicate);

    // A memo of rows by their "id" attribute, for work that looks the same ids up again and
    // again (the rows of a pulled page). `memoizeRowsWithIds` reads every row of those ids,
    // deleted or not, with one query; `memoizedRowsWithId` then answers from memory: the rows
    // with the id in the order a query gives them (empty when there is none), or null when the
    // memo cannot answer and the caller must query. The memo stays true while it is held: an
    // inserted object that takes a memoized id joins its entry; an entry whose row was marked
    // for deletion, left the context or took another id stops answering; anything else that
    // gives a row an id, a refresh that drops changes, a rollback or a reset forgets the
    // entry or the whole memo. `forgetIdMemo` drops it.
    StoreOutcome<void> memoizeRowsWithIds(const QString& entityName, const std::vector<Uuid>& ids);
    const std::vector<std::shared_ptr<StoreObject>>* memoizedRowsWithId(const QString& entityName, const Uuid& id);
    void forgetIdMemo();

    // Unsaved work.
    bool hasChanges() const;
    std::vector<std::shared_ptr<StoreObject>> insertedObjects() const;
    std::vector<std::shared_ptr<StoreObject>> updatedObjects() const;
    std::vector<std::shared_ptr<StoreObject>> deletedObjects() const;

    // Writes every unsaved change in one transaction. Objects listed in `holdBack` are left
    // out of this save and keep their unsaved changes for a later one. Before writing, each
    // changed row is validated (integer attributes must fit their width); a failure saves
    // nothing and names the invalid objects (StoreError::validationObject / detailedErrors).
    StoreOutcome<void> save(const std::vector<std::shared_ptr<StoreObject>>& holdBack = {});
    // Discards every unsaved change; inserted objects leave the context.
    void rollback();
    // Discards every unsaved change and forgets every object.
    void reset();

    // Posts `objectsDidChange` for the changes made since the last notice. Runs by itself
    // from the event loop after a change, and before every fetch and save.
    void processPendingChanges();

    // Connection management (the container's business). Detaching a file drops every row
    // object of it (unsaved changes of existing rows included); unsaved inserts stay.
    void attachConnection(std::unique_ptr<StoreConnection> connection);
    std::unique_ptr<StoreConnection> detachConnection();

signals:
    void objectsDidChange(const tev::StoreChangeSet& changes);
    void didSave(const tev::StoreChangeSet& changes);

private:
    friend class StoreObject;
    void objectDidChange(StoreObject* object, int index);
    void track(StoreObject* object);
    void scheduleNotice();
    StoreOutcome<void> flush();
    StoreOutcome<void> flushObject(StoreObject& object);
    const QString& insertSql(const EntityDescription& entity, bool withKey);
    StoreOutcome<void> ensureTransaction();
    // Writes batch deletions that a failed save took out of the store again.
    StoreOutcome<void> reapplyBatchDeletes();
    StoreOutcome<void> writeCommittedState(StoreObject& object);
    void forgetTransactionState();
    void registerObject(const std::shared_ptr<StoreObject>& object);
    void unregisterObject(StoreObject& object);
    void detach(StoreObject& object);
    std::shared_ptr<StoreObject> registeredObject(int entityIndex, qint64 rowId) const;
    std::shared_ptr<StoreObject> objectFromRow(const std::shared_ptr<const EntityDescription>& entity, class StoreStatement& statement);
    std::optional<StoreError> validate(StoreObject& object) const;
    StoreObjectRef refOf(const StoreObject& object, quint64 keys) const;
    std::shared_ptr<const EntityDescription> entityFor(const QString& name, StoreError* error) const;
    // entityFor, after pending changes reach the store so that a query sees them.
    std::shared_ptr<const EntityDescription> flushedEntityFor(const QString& name, StoreError* error);

    std::shared_ptr<const StoreModel> m_model;
    std::unique_ptr<StoreConnection> m_connection;
    // Objects per entity by row key (weak: unchanged rows live as long as their holders).
    std::vector<std::unordered_map<qint64, std::weak_ptr<StoreObject>>> m_registry;
    // Objects with unsaved changes, kept alive until saved or discarded.
    std::unordered_map<StoreObject*, std::shared_ptr<StoreObject>> m_pending;
    // Rows removed by batch deletes and not yet saved, by entity index. They are in the open
    // transaction unless a failed save rolled it back (`m_batchDeletesWritten` false).
    std::unordered_map<int, std::vector<qint64>> m_batchDeleted;
    bool m_batchDeletesWritten = true;
    // Change notice accumulation.
    std::vector<std::shared_ptr<StoreObject>> m_noticeObjects;
    std::vector<StoreObjectRef> m_noticeDeleted;
    std::vector<StoreObjectRef> m_noticeRefreshed;
    bool m_noticeScheduled = false;
    std::vector<QString> m_insertSql;
    std::vector<QString> m_insertWithKeySql;
    // The id memo, by entity index.
    void idMemoNoteChange(StoreObject& object, int index);
    std::unordered_map<int, QHash<Uuid, std::vector<std::shared_ptr<StoreObject>>>> m_idMemo;
};

} // namespace tev

Q_DECLARE_METATYPE(tev::StoreChangeSet)
