#pragma once

#include "Platform/Store/EntityDescription.h"
#include "Platform/Store/Predicate.h"
#include "Platform/Store/StoreError.h"
#include "Platform/Store/StoreValue.h"

#include <QHash>
#include <QString>
#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace tev {

class StoreConnection;

// A prepared statement borrowed from a connection's cache (reset on release) or owned
// (finalised on release).
class StoreStatement {
public:
    StoreStatement() = default;
    StoreStatement(StoreConnection* connection, sqlite3_stmt* stmt, bool cached);
    StoreStatement(StoreStatement&& other) noexcept;
    StoreStatement& operator=(StoreStatement&& other) noexcept;
    ~StoreStatement();

    bool isValid() const { return m_stmt != nullptr; }
    void bind(int position, const StoreValue& value); // 1-based
    void bindAll(const std::vector<StoreValue>& values, int first = 1);
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step();
    StoreValue column(int index, AttributeType type) const;
    qint64 columnInteger(int index) const;
    sqlite3_stmt* handle() const { return m_stmt; }

private:
    void release();
    StoreConnection* m_connection = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
    bool m_cached = false;
};

// One SQLite connection to a store file with the model's schema in place. The main context
// owns a read-write connection; worker threads open read-only ones. A connection is used
// by one thread at a time.
class StoreConnection {
public:
    // Opens (creating when absent) the file in WAL mode, checks that it is a store of this
    // model that is not newer than the model, and brings an older schema up to date.
    static StoreOutcome<std::unique_ptr<StoreConnection>> open(const QString& path, std::shared_ptr<const StoreModel> model);
    // Opens an existing store without writing anything.
    static StoreOutcome<std::unique_ptr<StoreConnection>> openReadOnly(const QString& path, std::shared_ptr<const StoreModel> model);
    ~StoreConnection();

    const StoreModel& model() const { return *m_model; }
    const std::shared_ptr<const StoreModel>& modelPointer() const { return m_model; }
    const QString& path() const { return m_path; }

    StoreOutcome<StoreStatement> prepare(const QString& sql);
    StoreOutcome<void> exec(const QString& sql);
    // The error for the connection's latest failure, with the system error underneath.
    StoreError lastError(int code, const QString& what) const;

    StoreOutcome<void> begin();
    StoreOutcome<void> commit();
    void rollback();
    bool inTransaction() const;

    qint64 lastInsertRowId() const;
    int changes() const;

    // SQL of a SELECT of `columns` (attribute positions) of the request's entity with its
    // predicate, order and limits; the first column is always the row key.
    StoreOutcome<StoreStatement> prepareSelect(const EntityDescription& entity, const FetchRequest& request,
                                               const std::vector<int>& columns);
    StoreOutcome<qint64> count(const EntityDescription& entity, const FetchRequest& request);
    // Runs the SELECT of `columns` and returns each row's values under `keys`, which name the
    // columns in the same order.
    StoreOutcome<std::vector<FetchedValues>> selectValues(const EntityDescription& entity, const FetchRequest& request,
                                                          const std::vector<int>& columns,
                                                          std::shared_ptr<const QStringList> keys);

    static QString quoted(const QString& name);

private:
    friend class StoreStatement;
    StoreConnection(sqlite3* db, QString path, std::shared_ptr<const StoreModel> model);
    static StoreOutcome<std::unique_ptr<StoreConnection>> openImpl(const QString& path, std::shared_ptr<const StoreModel> model, bool readOnly);
    StoreOutcome<void> checkAndMigrate(bool readOnly);
    void releaseCached(sqlite3_stmt* stmt);

    sqlite3* m_db = nullptr;
    QString m_path;
    std::shared_ptr<const StoreModel> m_model;
    QHash<QString, sqlite3_stmt*> m_cache;
    QHash<sqlite3_stmt*, bool> m_cacheInUse;
};

} // namespace tev
