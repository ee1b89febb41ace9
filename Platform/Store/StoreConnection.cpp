#include "Platform/Store/StoreConnection.h"

#include <QFileInfo>
#include <cstring>
#include <QSet>
#include <sqlite3.h>
#include <cerrno>
#include <unistd.h>

namespace tev {

namespace {

constexpr int statementCacheLimit = 256;
const QString metadataTable = QStringLiteral("TevStoreMetadata");

const char* columnType(AttributeType type)
{
    switch (type) {
    case AttributeType::Uuid: return "BLOB";
    case AttributeType::String: return "TEXT";
    case AttributeType::Date: return "REAL";
    case AttributeType::Binary: return "BLOB";
    case AttributeType::Bool:
    case AttributeType::Int16:
    case AttributeType::Int32:
    case AttributeType::Int64: return "INTEGER NOT NULL DEFAULT 0";
    case AttributeType::Double: return "REAL NOT NULL DEFAULT 0";
    case AttributeType::OptionalInt:
    case AttributeType::OptionalBool: return "INTEGER";
    }
    return "BLOB";
}

} // namespace

// ---- Statement ----------------------------------------------------------------

StoreStatement::StoreStatement(StoreConnection* connection, sqlite3_stmt* stmt, bool cached)
    : m_connection(connection), m_stmt(stmt), m_cached(cached)
{
}

StoreStatement::StoreStatement(StoreStatement&& other) noexcept
    : m_connection(other.m_connection), m_stmt(other.m_stmt), m_cached(other.m_cached)
{
    other.m_stmt = nullptr;
}

StoreStatement& StoreStatement::operator=(StoreStatement&& other) noexcept
{
    if (this != &other) {
        release();
        m_connection = other.m_connection;
        m_stmt = other.m_stmt;
        m_cached = other.m_cached;
        other.m_stmt = nullptr;
    }
    return *this;
}

StoreStatement::~StoreStatement()
{
    release();
}

void StoreStatement::release()
{
    if (!m_stmt)
        return;
    if (m_cached && m_connection) {
        m_connection->releaseCached(m_stmt);
    } else {
        sqlite3_finalize(m_stmt);
    }
    m_stmt = nullptr;
}

void StoreStatement::bind(int position, const StoreValue& value)
{
    if (value.isNull()) {
        sqlite3_bind_null(m_stmt, position);
    } else if (auto u = value.toUuid()) {
        const QByteArray bytes = u->toByteArray();
        sqlite3_bind_blob(m_stmt, position, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
    } else if (auto d = value.toDate()) {
        sqlite3_bind_double(m_stmt, position, d->secondsSince2001());
    } else if (auto s = value.toString()) {
        const QByteArray utf8 = s->toUtf8();
        sqlite3_bind_text(m_stmt, position, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    } else if (auto b = value.toData()) {
        if (b->isEmpty())
            sqlite3_bind_zeroblob(m_stmt, position, 0);
        else
            sqlite3_bind_blob(m_stmt, position, b->constData(), int(b->size()), SQLITE_TRANSIENT);
    } else if (value.isDouble()) {
        sqlite3_bind_double(m_stmt, position, *value.toDouble());
    } else if (auto i = value.toInteger()) {
        sqlite3_bind_int64(m_stmt, position, *i);
    }
}

void StoreStatement::bindAll(const std::vector<StoreValue>& values, int first)
{
    for (size_t i = 0; i < values.size(); ++i)
        bind(first + int(i), values[i]);
}

int StoreStatement::step()
{
    return sqlite3_step(m_stmt);
}

qint64 StoreStatement::columnInteger(int index) const
{
    return sqlite3_column_int64(m_stmt, index);
}

StoreValue StoreStatement::column(int index, AttributeType type) const
{
    const int kind = sqlite3_column_type(m_stmt, index);
    if (kind == SQLITE_NULL) {
        switch (type) {
        case AttributeType::Bool: return StoreValue(false);
        case AttributeType::Int16:
        case AttributeType::Int32:
        case AttributeType::Int64: return StoreValue(qint64(0));
        case AttributeType::Double: return StoreValue(0.0);
        default: return StoreValue();
        }
    }
    switch (type) {
    case AttributeType::Uuid: {
        if (kind == SQLITE_BLOB && sqlite3_column_bytes(m_stmt, index) == 16) {
            const auto* p = static_cast<const char*>(sqlite3_column_blob(m_stmt, index));
            Uuid::Bytes bytes;
            std::memcpy(bytes.data(), p, 16);
            return StoreValue(Uuid(bytes));
        }
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, index));
        return StoreValue(Uuid::fromString(QString::fromUtf8(t)));
    }
    case AttributeType::String: {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, index));
        return StoreValue(QString::fromUtf8(t, sqlite3_column_bytes(m_stmt, index)));
    }
    case AttributeType::Date:
        if (kind == SQLITE_INTEGER || kind == SQLITE_FLOAT)
            return StoreValue(Date::fromSecondsSince2001(sqlite3_column_double(m_stmt, index)));
        return StoreValue();
    case AttributeType::Binary: {
        const auto* p = static_cast<const char*>(sqlite3_column_blob(m_stmt, index));
        const int n = sqlite3_column_bytes(m_stmt, index);
        return StoreValue(p ? QByteArray(p, n) : QByteArray(""));
    }
    case AttributeType::Bool:
    case AttributeType::OptionalBool:
        return StoreValue(sqlite3_column_int64(m_stmt, index) != 0);
    case AttributeType::Int16:
    case AttributeType::Int32:
    case AttributeType::Int64:
    case AttributeType::OptionalInt:
        return StoreValue(qint64(sqlite3_column_int64(m_stmt, index)));
    case AttributeType::Double:
        return StoreValue(sqlite3_column_double(m_stmt, index));
    }
    return StoreValue();
}

// ---- Connection ---------------------------------------------------------------

StoreConnection::StoreConnection(sqlite3* db, QString path, std::shared_ptr<const StoreModel> model)
    : m_db(db), m_path(std::move(path)), m_model(std::move(model))
{
}

StoreConnection::~StoreConnection()
{
    for (sqlite3_stmt* stmt : std::as_const(m_cache))
        sqlite3_finalize(stmt);
    m_cache.clear();
    if (m_db)
        sqlite3_close_v2(m_db);
}

QString StoreConnection::quoted(const QString& name)
{
    QString escaped = name;
    escaped.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

StoreError StoreConnection::lastError(int code, const QString& what) const
{
    const int extended = m_db ? sqlite3_extended_errcode(m_db) : code;
    const int used = (extended & 0xff) == (code & 0xff) ? extended : code;
    QString message = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(code));
    StoreError error = StoreError::make(StoreError::sqliteDomain, used, what + QStringLiteral(": ") + message);
    const int sysErr = m_db ? sqlite3_system_errno(m_db) : 0;
    if (sysErr != 0) {
        error.underlying = std::make_shared<StoreError>(
            StoreError::make(StoreError::posixDomain, sysErr, QString::fromLocal8Bit(strerror(sysErr))));
    }
    return error;
}

StoreOutcome<std::unique_ptr<StoreConnection>> StoreConnection::open(const QString& path, std::shared_ptr<const StoreModel> model)
{
    return openImpl(path, std::move(model), false);
}

StoreOutcome<std::unique_ptr<StoreConnection>> StoreConnection::openReadOnly(const QString& path, std::shared_ptr<const StoreModel> model)
{
    return openImpl(path, std::move(model), true);
}

StoreOutcome<std::unique_ptr<StoreConnection>> StoreConnection::openImpl(const QString& path, std::shared_ptr<const StoreModel> model, bool readOnly)
{
    sqlite3* db = nullptr;
    const int flags = (readOnly ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_NOMUTEX;
    const QByteArray file = QFile::encodeName(path);
    const int rc = sqlite3_open_v2(file.constData(), &db, flags, nullptr);
    std::unique_ptr<StoreConnection> connection(new StoreConnection(db, path, std::move(model)));
    if (rc != SQLITE_OK)
        return connection->lastError(rc, QStringLiteral("open"));
    // SQLite falls back to reading a file it may not write (an immutable file, a read-only
    // disk): every save would then fail. Such a store is not open for the program.
    if (!readOnly && sqlite3_db_readonly(db, "main") == 1) {
        StoreError error = StoreError::make(StoreError::sqliteDomain, SQLITE_READONLY,
                                            QStringLiteral("open: the store file cannot be written"));
        if (::access(file.constData(), W_OK) != 0)
            error.underlying = std::make_shared<StoreError>(
                StoreError::make(StoreError::posixDomain, errno, QString::fromLocal8Bit(strerror(errno))));
        return error;
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 5000);
    if (auto checked = connection->checkAndMigrate(readOnly); !checked)
        return checked.error();
    return StoreOutcome<std::unique_ptr<StoreConnection>>(std::move(connection));
}

StoreOutcome<void> StoreConnection::exec(const QString& sql)
{
    char* message = nullptr;
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &message);
    sqlite3_free(message);
    if (rc != SQLITE_OK)
        return lastError(rc, sql.section(QLatin1Char(' '), 0, 1));
    return {};
}

StoreOutcome<void> StoreConnection::checkAndMigrate(bool readOnly)
{
    // Reading the schema is the first access of the file's content: garbage bytes and a
    // foreign file fail here with SQLITE_NOTADB / SQLITE_CORRUPT.
    if (!readOnly) {
        auto wal = prepare(QStringLiteral("PRAGMA journal_mode=WAL"));
        if (!wal)
            return wal.error();
        if (const int rc = wal.value().step(); rc != SQLITE_ROW && rc != SQLITE_DONE)
            return lastError(rc, QStringLiteral("journal_mode"));
    }
    QSet<QString> tables;
    {
        auto st = prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'"));
        if (!st)
            return st.error();
        int rc;
        while ((rc = st.value().step()) == SQLITE_ROW)
            tables.insert(*st.value().column(0, AttributeType::String).toString());
        if (rc != SQLITE_DONE)
            return lastError(rc, QStringLiteral("schema"));
    }
    qint64 userVersion = 0;
    {
        auto st = prepare(QStringLiteral("PRAGMA user_version"));
        if (!st)
            return st.error();
        if (st.value().step() == SQLITE_ROW)
            userVersion = st.value().columnInteger(0);
    }
    // A file cut short: the header promises more pages than the file holds. Only
    // meaningful when no write-ahead log carries newer pages.
    {
        const QFileInfo wal(m_path + QStringLiteral("-wal"));
        if (!wal.exists() || wal.size() == 0) {
            qint64 pageCount = 0, pageSize = 0;
            if (auto st = prepare(QStringLiteral("PRAGMA page_count")); st && st.value().step() == SQLITE_ROW)
                pageCount = st.value().columnInteger(0);
            if (auto st = prepare(QStringLiteral("PRAGMA page_size")); st && st.value().step() == SQLITE_ROW)
                pageSize = st.value().columnInteger(0);
            const qint64 size = QFileInfo(m_path).size();
            if (pageCount > 0 && size < pageCount * pageSize)
                return StoreError::make(StoreError::sqliteDomain, SQLITE_CORRUPT,
                                        QStringLiteral("database disk image is malformed (file shorter than its page count)"));
        }
    }

    if (userVersion > m_model->version()) {
        return StoreError::make(StoreError::storeDomain, StoreError::newerSchema,
                                QStringLiteral("The store was written by a newer version (schema %1, this build reads up to %2).")
                                    .arg(userVersion)
                                    .arg(m_model->version()));
    }
    const bool hasMetadata = tables.contains(metadataTable);
    if (!tables.isEmpty() && !hasMetadata) {
        StoreError e = StoreError::make(StoreError::cocoaDomain, StoreError::persistentStoreIncompatibleVersionHash,
                                        QStringLiteral("The file is not a store of model %1.").arg(m_model->name()));
        return e;
    }
    if (hasMetadata) {
        auto st = prepare(QStringLiteral("SELECT value FROM TevStoreMetadata WHERE key='model'"));
        if (!st)
            return st.error();
        QString modelName;
        if (st.value().step() == SQLITE_ROW)
            modelName = st.value().column(0, AttributeType::String).toString().value_or(QString());
        if (modelName != m_model->name())
            return StoreError::make(StoreError::cocoaDomain, StoreError::persistentStoreIncompatibleVersionHash,
                                    QStringLiteral("The store belongs to model \"%1\", not %2.").arg(modelName, m_model->name()));
    }

    // Which tables and columns are missing? The version number alone does not tell: a file
    // at this build's version can still lack a column, and every save would then fail. So
    // the tables are compared with the entity descriptions each time the store opens.
    bool needsMigration = !hasMetadata || userVersion < m_model->version();
    QHash<QString, QSet<QString>> existingColumns;
    for (const auto& entity : m_model->entities()) {
        if (!tables.contains(entity->name())) {
            needsMigration = true;
            continue;
        }
        auto st = prepare(QStringLiteral("PRAGMA table_info(%1)").arg(quoted(entity->name())));
        if (!st)
            return st.error();
        QSet<QString> columns;
        int rc;
        while ((rc = st.value().step()) == SQLITE_ROW)
            columns.insert(*st.value().column(1, AttributeType::String).toString());
        if (rc != SQLITE_DONE)
            return lastError(rc, QStringLiteral("schema"));
        for (const auto& attribute : entity->attributes()) {
            if (!columns.contains(attribute.name))
                needsMigration = true;
        }
        existingColumns.insert(entity->name(), columns);
    }

    if (needsMigration) {
        if (readOnly)
            return StoreError::make(StoreError::storeDomain, StoreError::newerSchema,
                                    QStringLiteral("The store's schema is older than this build; open it for writing first."));
        if (auto r = exec(QStringLiteral("BEGIN IMMEDIATE")); !r)
            return r.error();
        auto fail = [this](const StoreError& e) {
            (void)exec(QStringLiteral("ROLLBACK"));
            return e;
        };
        if (auto r = exec(QStringLiteral("CREATE TABLE IF NOT EXISTS TevStoreMetadata (key TEXT PRIMARY KEY, value TEXT)")); !r)
            return fail(r.error());
        for (const auto& entity : m_model->entities()) {
            if (!existingColumns.contains(entity->name())) {
                QString sql = QStringLiteral("CREATE TABLE %1 (pk INTEGER PRIMARY KEY").arg(quoted(entity->name()));
                for (const auto& attribute : entity->attributes())
                    sql += QStringLiteral(", %1 %2").arg(quoted(attribute.name), QLatin1String(columnType(attribute.type)));
                sql += QLatin1Char(')');
                if (auto r = exec(sql); !r)
                    return fail(r.error());
            } else {
                const auto& columns = existingColumns[entity->name()];
                for (const auto& attribute : entity->attributes()) {
                    if (columns.contains(attribute.name))
                        continue;
                    if (auto r = exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                                          .arg(quoted(entity->name()), quoted(attribute.name), QLatin1String(columnType(attribute.type))));
                        !r)
                        return fail(r.error());
                }
            }
            for (const auto& index : entity->indexes()) {
                QStringList cols;
                for (const auto& key : index.keys)
                    cols << quoted(key);
                const QString name = entity->name() + QLatin1Char('_') + index.keys.join(QLatin1Char('_'));
                if (auto r = exec(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                                      .arg(quoted(name), quoted(entity->name()), cols.join(QStringLiteral(", "))));
                    !r)
                    return fail(r.error());
            }
        }
        auto meta = prepare(QStringLiteral("INSERT OR REPLACE INTO TevStoreMetadata (key, value) VALUES ('model', ?)"));
        if (!meta)
            return fail(meta.error());
        meta.value().bind(1, m_model->name());
        if (const int rc = meta.value().step(); rc != SQLITE_DONE)
            return fail(lastError(rc, QStringLiteral("metadata")));
        meta = StoreOutcome<StoreStatement>(StoreStatement()); // release before COMMIT
        if (auto r = exec(QStringLiteral("PRAGMA user_version = %1").arg(m_model->version())); !r)
            return fail(r.error());
        if (auto r = exec(QStringLiteral("COMMIT")); !r)
            return fail(r.error());
    }

    // Touch the last page of every table: a file cut short usually fails here.
    for (const auto& entity : m_model->entities()) {
        auto st = prepare(QStringLiteral("SELECT max(pk) FROM %1").arg(quoted(entity->name())));
        if (!st)
            return st.error();
        if (const int rc = st.value().step(); rc != SQLITE_ROW)
            return lastError(rc, QStringLiteral("probe"));
    }
    if (!readOnly)
        (void)exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    return {};
}

StoreOutcome<StoreStatement> StoreConnection::prepare(const QString& sql)
{
    if (auto it = m_cache.constFind(sql); it != m_cache.constEnd() && !m_cacheInUse.value(*it)) {
        m_cacheInUse[*it] = true;
        return StoreStatement(this, *it, true);
    }
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    const bool cacheable = m_cache.size() < statementCacheLimit && !m_cache.contains(sql) && utf8.size() < 4096;
    const int rc = sqlite3_prepare_v3(m_db, utf8.constData(), int(utf8.size()), cacheable ? SQLITE_PREPARE_PERSISTENT : 0,
                                      &stmt, nullptr);
    if (rc != SQLITE_OK) {
        if (stmt)
            sqlite3_finalize(stmt);
        return lastError(rc, QStringLiteral("prepare"));
    }
    if (cacheable) {
        m_cache.insert(sql, stmt);
        m_cacheInUse[stmt] = true;
        return StoreStatement(this, stmt, true);
    }
    return StoreStatement(this, stmt, false);
}

void StoreConnection::releaseCached(sqlite3_stmt* stmt)
{
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    m_cacheInUse[stmt] = false;
}

StoreOutcome<void> StoreConnection::begin()
{
    return exec(QStringLiteral("BEGIN IMMEDIATE"));
}

StoreOutcome<void> StoreConnection::commit()
{
    return exec(QStringLiteral("COMMIT"));
}

void StoreConnection::rollback()
{
    if (inTransaction())
        (void)exec(QStringLiteral("ROLLBACK"));
}

bool StoreConnection::inTransaction() const
{
    return m_db && !sqlite3_get_autocommit(m_db);
}

qint64 StoreConnection::lastInsertRowId() const
{
    return sqlite3_last_insert_rowid(m_db);
}

int StoreConnection::changes() const
{
    return sqlite3_changes(m_db);
}

namespace {

bool whereClause(const EntityDescription& entity, const FetchRequest& request, QString& sql, std::vector<StoreValue>& binds, QString& error)
{
    if (request.predicate().matchesAll())
        return true;
    sql += QStringLiteral(" WHERE ");
    return request.predicate().compile(entity, sql, binds, error);
}

} // namespace

StoreOutcome<StoreStatement> StoreConnection::prepareSelect(const EntityDescription& entity, const FetchRequest& request,
                                                            const std::vector<int>& columns)
{
    QString sql = QStringLiteral("SELECT pk");
    for (int c : columns)
        sql += QStringLiteral(", ") + quoted(entity.attribute(c).name);
    sql += QStringLiteral(" FROM ") + quoted(entity.name());
    std::vector<StoreValue> binds;
    QString error;
    if (!whereClause(entity, request, sql, binds, error))
        return StoreError::make(StoreError::storeDomain, StoreError::invalidRequest, error);
    if (!request.sortDescriptors().empty()) {
        sql += QStringLiteral(" ORDER BY ");
        bool first = true;
        for (const auto& sort : request.sortDescriptors()) {
            if (entity.attributeIndex(sort.key) < 0)
                return StoreError::make(StoreError::storeDomain, StoreError::invalidRequest,
                                        QStringLiteral("%1 has no attribute \"%2\"").arg(entity.name(), sort.key));
            if (!first)
                sql += QStringLiteral(", ");
            first = false;
            // Core Data orders nil first when ascending; SQLite does the same for NULL.
            sql += quoted(sort.key) + (sort.ascending ? QStringLiteral(" ASC") : QStringLiteral(" DESC"));
        }
        sql += QStringLiteral(", pk ASC");
    }
    if (request.fetchLimit() > 0 || request.fetchOffset() > 0) {
        sql += QStringLiteral(" LIMIT %1").arg(request.fetchLimit() > 0 ? request.fetchLimit() : -1);
        if (request.fetchOffset() > 0)
            sql += QStringLiteral(" OFFSET %1").arg(request.fetchOffset());
    }
    auto st = prepare(sql);
    if (!st)
        return st.error();
    st.value().bindAll(binds);
    return st;
}

StoreOutcome<qint64> StoreConnection::count(const EntityDescription& entity, const FetchRequest& request)
{
    QString inner = QStringLiteral("SELECT 1 FROM ") + quoted(entity.name());
    std::vector<StoreValue> binds;
    QString error;
    if (!whereClause(entity, request, inner, binds, error))
        return StoreError::make(StoreError::storeDomain, StoreError::invalidRequest, error);
    QString sql;
    if (request.fetchLimit() > 0 || request.fetchOffset() > 0) {
        inner += QStringLiteral(" LIMIT %1").arg(request.fetchLimit() > 0 ? request.fetchLimit() : -1);
        if (request.fetchOffset() > 0)
            inner += QStringLiteral(" OFFSET %1").arg(request.fetchOffset());
        sql = QStringLiteral("SELECT count(*) FROM (") + inner + QLatin1Char(')');
    } else {
        sql = inner;
        sql.replace(0, 8, QStringLiteral("SELECT count(*)"));
    }
    auto st = prepare(sql);
    if (!st)
        return st.error();
    st.value().bindAll(binds);
    const int rc = st.value().step();
    if (rc != SQLITE_ROW)
        return lastError(rc, QStringLiteral("count"));
    return st.value().columnInteger(0);
}

StoreOutcome<std::vector<FetchedValues>> StoreConnection::selectValues(const EntityDescription& entity,
                                                                       const FetchRequest& request,
                                                                       const std::vector<int>& columns,
                                                                       std::shared_ptr<const QStringList> keys)
{
    auto st = prepareSelect(entity, request, columns);
    if (!st)
        return st.error();
    std::vector<FetchedValues> rows;
    int rc;
    while ((rc = st.value().step()) == SQLITE_ROW) {
        std::vector<StoreValue> values;
        values.reserve(columns.size());
        for (size_t c = 0; c < columns.size(); ++c)
            values.push_back(st.value().column(int(c) + 1, entity.attribute(columns[c]).type));
        rows.emplace_back(keys, std::move(values));
    }
    if (rc != SQLITE_DONE)
        return lastError(rc, QStringLiteral("fetch"));
    return rows;
}

} // namespace tev
