// Cold start with a planner of 2,000 to-dos: the time from a process's start to the first
// paint of the Day page's list holding rows, against the time to open the same store and read
// its to-dos alone. One measurement per process (a cold start each); bench/cold-start.sh
// seeds the store, runs each five times in a private X server and reports the medians.
//   bench_cold_start seed <store folder> <count>   adds <count> to-dos around today
//   bench_cold_start open <store folder>           prints "open <ms>"
//   bench_cold_start launch                        the program on $HOME's store; prints "launch <ms>"

#include "TevMac/App/TevMacApp.h"
#include "TevMac/App/TevMacEntry.h"
#include "TevMac/Day/MacDayPlanList.h"
#include "TevMac/Store/CoreDataManager.h"
#include "TevMac/Store/TodoStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>

namespace {

using namespace tev;

QElapsedTimer coldStartClock;

CoreDataManager::Options coldStartStore(const char* folder)
{
    CoreDataManager::Options options;
    options.storeFolder = QString::fromLocal8Bit(folder);
    return options;
}

int coldStartSeed(const char* folder, int count)
{
    int argc = 1;
    char name[] = "bench_cold_start";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    CoreDataManager store(coldStartStore(folder));
    TodoStore todos(store);
    const Date now = Date::now();
    for (int i = 0; i < count; ++i) {
        Todo todo;
        todo.id = Uuid::create();
        todo.title = QStringLiteral("To-do %1").arg(i);
        // A tenth on today, the rest over the two months around it.
        todo.dueDate = i % 10 == 0 ? now : now.addingSeconds(double(i % 60 - 30) * 86400);
        todo.createdAt = todo.lastModified = now;
        todo.sortOrder = i;
        todo.isCompleted = i % 3 == 0;
        todos.insertTodo(todo);
    }
    std::printf("seeded %zu to-dos\n", todos.fetchTodos().value().size());
    return 0;
}

int coldStartOpen(const char* folder)
{
    int argc = 1;
    char name[] = "bench_cold_start";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    CoreDataManager store(coldStartStore(folder));
    store.persistentContainer();
    const std::size_t read = TodoStore(store).fetchTodos().value().size();
    std::printf("open %.1f (%zu to-dos)\n", coldStartClock.nsecsElapsed() / 1e6, read);
    return read > 0 ? 0 : 1;
}

// The page's list is painted holding rows: the planner a person sees.
class ColdStartPaintWatch final : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || m_seen)
            return false;
        auto* list = qobject_cast<MacDayPlanList*>(watched);
        if (!list || list->model().listedKeys().empty())
            return false;
        m_seen = true;
        std::printf("launch %.1f (%zu rows)\n", coldStartClock.nsecsElapsed() / 1e6, list->model().listedKeys().size());
        std::fflush(stdout);
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        return false;
    }

private:
    bool m_seen = false;
};

int coldStartLaunch()
{
    char name[] = "bench_cold_start";
    char* args[] = {name, nullptr};
    ColdStartPaintWatch watch;
    return TevMacEntry::main(1, args, [&watch](TevMacApp&) { qApp->installEventFilter(&watch); });
}

} // namespace

int main(int argc, char** argv)
{
    coldStartClock.start();
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (mode == "seed" && argc > 3)
        return coldStartSeed(argv[2], std::atoi(argv[3]));
    if (mode == "open" && argc > 2)
        return coldStartOpen(argv[2]);
    if (mode == "launch")
        return coldStartLaunch();
    std::fprintf(stderr, "usage: %s seed <folder> <count> | open <folder> | launch\n", argv[0]);
    return 2;
}
