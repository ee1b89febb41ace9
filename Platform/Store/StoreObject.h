#pragma once

#include "Platform/Store/EntityDescription.h"
#include "Platform/Store/StoreValue.h"

#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace tev {

class StoreContext;

// One row of an entity, as an object of the main-thread context. A context hands out at
// most one object per row (uniquing), so changes made through any reference are seen by
// every holder. Rows never leave the main thread: copy values out instead.
//
// An object is in one of these states:
//  - registered: belongs to a context (`context()` non-null); changes are tracked against
//    the committed values and written by the next save;
//  - detached: made without a context (`StoreObject::makeDetached`) or dropped by the
//    context (after its deletion was saved, a rollback of its insert, a reset, or a batch
//    delete). A detached object keeps its values but can never be saved.
//
// Subclasses (the entity classes) add typed accessors over `value` / `setValue`.
class StoreObject : public std::enable_shared_from_this<StoreObject> {
public:
    StoreObject() = default;
    virtual ~StoreObject() = default;
    StoreObject(const StoreObject&) = delete;
    StoreObject& operator=(const StoreObject&) = delete;

    // A new object of the entity that belongs to no context and can never be saved.
    static std::shared_ptr<StoreObject> makeDetached(const std::shared_ptr<const EntityDescription>& entity);

    const EntityDescription& entity() const { return *m_entity; }
    const std::shared_ptr<const EntityDescription>& entityDescription() const { return m_entity; }
    const QString& entityName() const { return m_entity->name(); }

    StoreContext* context() const { return m_context; }
    // The row's key in the store file; 0 while the row exists only in memory.
    qint64 rowId() const { return m_rowId; }

    bool isInserted() const { return m_inserted; }      // inserted since the last save
    bool isDeleted() const { return m_deleted; }        // deletion pending until the next save
    bool isUpdated() const;                             // an existing row with unsaved changes
    bool hasChanges() const { return m_inserted || m_deleted || isUpdated(); }

    // Value by attribute position or name; an absent value for an unknown name.
    const StoreValue& value(int index) const { return m_values[size_t(index)]; }
    StoreValue value(QStringView key) const;
    // Sets a value, converted to the attribute's type (numbers among themselves; an absent
    // value makes a scalar 0 / NO). Returns false, changing nothing, for an unknown key or
    // a value of an incompatible kind. Setting the value the attribute already holds is
    // not a change.
    bool setValue(int index, const StoreValue& value);
    bool setValue(QStringView key, const StoreValue& value);

    // Names of the attributes whose value differs from the last saved one (all set
    // attributes for an inserted object).
    QStringList changedKeys() const;
    // The values as last saved (the current values for an object without changes).
    const std::vector<StoreValue>& committedValues() const;
    StoreValue committedValue(QStringView key) const;

protected:
    // Typed reads and writes for the entity classes.
    std::optional<Uuid> uuidAt(int i) const { return m_values[size_t(i)].toUuid(); }
    std::optional<QString> stringAt(int i) const { return m_values[size_t(i)].toString(); }
    std::optional<Date> dateAt(int i) const { return m_values[size_t(i)].toDate(); }
    std::optional<QByteArray> dataAt(int i) const { return m_values[size_t(i)].toData(); }
    bool boolAt(int i) const { return m_values[size_t(i)].toBool().value_or(false); }
    qint64 integerAt(int i) const { return m_values[size_t(i)].toInteger().value_or(0); }
    double doubleAt(int i) const { return m_values[size_t(i)].toDouble().value_or(0.0); }
    std::optional<qint64> optionalIntegerAt(int i) const { return m_values[size_t(i)].toInteger(); }
    std::optional<bool> optionalBoolAt(int i) const { return m_values[size_t(i)].toBool(); }

private:
    friend class StoreContext;
    friend class EntityDescription;
    void attachEntity(const std::shared_ptr<const EntityDescription>& entity);
    bool differsFromCommitted(int index) const;

    std::shared_ptr<const EntityDescription> m_entity;
    std::vector<StoreValue> m_values;
    // Values as last saved; only held while the object has unsaved changes.
    std::unique_ptr<std::vector<StoreValue>> m_committed;
    StoreContext* m_context = nullptr;
    qint64 m_rowId = 0;
    bool m_inserted = false;
    bool m_deleted = false;
    // Write-back state of the context's open transaction.
    bool m_rowInTransaction = false; // the transaction holds a row for this object
    bool m_deleteFlushed = false;
    quint64 m_unflushed = 0;         // attributes changed since the last write-back
    quint64 m_eventChanged = 0;      // attributes changed since the last change notice
    bool m_pendingInsertNotice = false;
};

template <class T>
using Row = std::shared_ptr<T>;

} // namespace tev
