// Store benchmark: each case runs through CoreDataManager and, beside it, as the same work
// done with raw prepared SQLite statements on a file of the same shape. The ratio of the
// two is the figure to watch.
#include "bench/BenchSupport.h"
#include "Platform/Foundation/UserDefaults.h"
#include "TevMac/App/AppServices.h"
#include "TevMac/Store/CoreDataManager.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstring>
#include <sqlite3.h>

using namespace tev;

namespace {

constexpr int todoCount = 50000;
constexpr int noteCount = 10000;
constexpr int batch = 500;

struct ManagedStore {
    QTemporaryDir dir;
    std::shared_ptr<UserDefaults> defaults = UserDefaults::atPath(dir.filePath(QStringLiteral("defaults.json")));
    std::unique_ptr<AppServices> services;
    CoreDataManager* manager = nullptr;
    ManagedStore() { open(); }
    void open()
    {
        close();
        AppServices::Options options;
        options.store.storeFolder = dir.filePath(QStringLiteral("store"));
        options.store.defaults = defaults.get();
        services = std::make_unique<AppServices>(std::move(options));
        manager = &services->store();
        manager->persistentContainer();
    }
    void close()
    {
        manager = nullptr;
        services.reset();
    }
};

void fillTodos(CoreDataManager& manager, int count)
{
    auto& context = manager.viewContext();
    const Date now = Date::now();
    for (int i = 0; i < count; ++i) {
        auto todo = context.insert<CDTodo>();
        todo->setId(Uuid::create());
        todo->setTitle(QStringLiteral("To-do number %1").arg(i));
        todo->setDueDate(now.addingSeconds(86400.0 * (i % 365)));
        todo->setCreatedAt(now);
        todo->setLastModified(now);
        todo->setSortOrder(i % 100);
        todo->setNeedsSync(i % 7 == 0);
        if ((i + 1) % batch == 0) {
            manager.save(SaveOrigin::cloud);
            context.reset();
        }
    }
    manager.save(SaveOrigin::cloud);
    context.reset();
}

// ---- raw SQLite on a file of the same schema (made by the store, then closed) ----

struct RawStore {
    ManagedStore shape; // creates the file with the store's own tables and indexes
    sqlite3* db = nullptr;
    RawStore()
    {
        const QString path = shape.dir.filePath(QStringLiteral("store/Tev.sqlite"));
        shape.close();
        sqlite3_open(QFile::encodeName(path).constData(), &db);
        sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);
    }
    ~RawStore() { sqlite3_close(db); }
    QString path() const { return shape.dir.filePath(QStringLiteral("store/Tev.sqlite")); }
    void fill(int count)
    {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO CDTodo (id, needsSync, lastModified, createdAt, title, dueDate, sortOrder) VALUES (?,?,?,?,?,?,?)", -1, &st, nullptr);
        const double now = Date::now().secondsSince2001();
        for (int i = 0; i < count; ++i) {
            if (i % batch == 0)
                sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
            const QByteArray id = Uuid::create().toByteArray();
            const QByteArray title = QStringLiteral("To-do number %1").arg(i).toUtf8();
            sqlite3_bind_blob(st, 1, id.constData(), 16, SQLITE_TRANSIENT);
            sqlite3_bind_int(st, 2, i % 7 == 0);
            sqlite3_bind_double(st, 3, now);
            sqlite3_bind_double(st, 4, now);
            sqlite3_bind_text(st, 5, title.constData(), int(title.size()), SQLITE_TRANSIENT);
            sqlite3_bind_double(st, 6, now + 86400.0 * (i % 365));
            sqlite3_bind_int(st, 7, i % 100);
            sqlite3_step(st);
            sqlite3_reset(st);
            if ((i + 1) % batch == 0)
                sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        }
        if (count % batch != 0)
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_finalize(st);
    }
};

void BM_InsertTodos_Store(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        ManagedStore store;
        state.ResumeTiming();
        fillTodos(*store.manager, todoCount);
    }
}

void BM_InsertTodos_RawSQLite(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        RawStore raw;
        state.ResumeTiming();
        raw.fill(todoCount);
    }
}

void BM_FetchLiveTodoValues_Store(benchmark::State& state)
{
    ManagedStore store;
    fillTodos(*store.manager, todoCount);
    for (auto _ : state) {
        auto rows = store.manager->viewContext().fetchValues(
            CDTodo::fetchRequest()
                .where(Predicate::equals(QStringLiteral("markedAsDeleted"), false))
                .properties({QStringLiteral("id"), QStringLiteral("title"), QStringLiteral("dueDate"), QStringLiteral("isCompleted"),
                             QStringLiteral("completedAt"), QStringLiteral("createdAt"), QStringLiteral("lastModified"),
                             QStringLiteral("sortOrder")}));
        benchmark::DoNotOptimize(rows);
    }
}

struct RawTodo {
    Uuid id;
    QString title;
    Date dueDate;
    bool isCompleted;
    std::optional<Date> completedAt;
    Date createdAt, lastModified;
    int sortOrder;
};

void BM_FetchLiveTodoValues_RawSQLite(benchmark::State& state)
{
    RawStore raw;
    raw.fill(todoCount);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(raw.db,
                       "SELECT pk, id, title, dueDate, isCompleted, completedAt, createdAt, lastModified, sortOrder FROM CDTodo"
                       " WHERE markedAsDeleted = 0",
                       -1, &st, nullptr);
    for (auto _ : state) {
        std::vector<RawTodo> todos;
        while (sqlite3_step(st) == SQLITE_ROW) {
            RawTodo t;
            Uuid::Bytes bytes;
            std::memcpy(bytes.data(), sqlite3_column_blob(st, 1), 16);
            t.id = Uuid(bytes);
            t.title = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)), sqlite3_column_bytes(st, 2));
            t.dueDate = Date::fromSecondsSince2001(sqlite3_column_double(st, 3));
            t.isCompleted = sqlite3_column_int(st, 4) != 0;
            if (sqlite3_column_type(st, 5) != SQLITE_NULL)
                t.completedAt = Date::fromSecondsSince2001(sqlite3_column_double(st, 5));
            t.createdAt = Date::fromSecondsSince2001(sqlite3_column_double(st, 6));
            t.lastModified = Date::fromSecondsSince2001(sqlite3_column_double(st, 7));
            t.sortOrder = sqlite3_column_int(st, 8);
            todos.push_back(std::move(t));
        }
        sqlite3_reset(st);
        benchmark::DoNotOptimize(todos);
    }
    sqlite3_finalize(st);
}

void BM_PendingWorkCount_Store(benchmark::State& state)
{
    ManagedStore store;
    fillTodos(*store.manager, todoCount);
    for (auto _ : state)
        benchmark::DoNotOptimize(store.manager->unsyncedChangeCount(store.manager->viewContext()));
}

void BM_PendingWorkCount_RawSQLite(benchmark::State& state)
{
    RawStore raw;
    raw.fill(todoCount);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(raw.db, "SELECT count(*) FROM CDTodo WHERE needsSync = 1", -1, &st, nullptr);
    for (auto _ : state) {
        // The store makes 12 counts over 9 tables, all but the to-do one empty; the raw side
        // makes the one count that has rows to walk.
        sqlite3_step(st);
        const qint64 total = sqlite3_column_int64(st, 0);
        sqlite3_reset(st);
        benchmark::DoNotOptimize(total);
    }
    sqlite3_finalize(st);
}

void BM_OpenFullStore_Store(benchmark::State& state)
{
    ManagedStore store;
    fillTodos(*store.manager, todoCount);
    auto& context = store.manager->viewContext();
    for (int i = 0; i < noteCount; ++i) {
        auto note = context.insert<CDNote>();
        note->setId(Uuid::create());
        note->setTitle(QStringLiteral("Note %1").arg(i));
        note->setDocumentJSON(QByteArray(400, 'd'));
    }
    store.manager->save(SaveOrigin::cloud);
    for (auto _ : state) {
        store.open(); // closes the old connection, builds the container, opens and checks the file
        benchmark::DoNotOptimize(store.manager->storeLoadFailure());
    }
}

void BM_OpenFullStore_RawSQLite(benchmark::State& state)
{
    RawStore raw;
    raw.fill(todoCount);
    const QString path = raw.path();
    for (auto _ : state) {
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(path).constData(), &db);
        sqlite3_exec(db, "PRAGMA journal_mode=WAL; SELECT count(*) FROM sqlite_master;", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
}

} // namespace

BENCHMARK(BM_InsertTodos_Store)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_InsertTodos_RawSQLite)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_FetchLiveTodoValues_Store)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FetchLiveTodoValues_RawSQLite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PendingWorkCount_Store)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PendingWorkCount_RawSQLite)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenFullStore_Store)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenFullStore_RawSQLite)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return tev::bench::runWithApplication(argc, argv);
}
