// Cold start with a planner of 2,000 to-dos: the time from a process's start to the first
// paint of the Day page's list holding rows, against the time to open the same store and read
// its to-dos alone. One measurement per process (a cold start each); bench/cold-start.sh
// seeds the store, runs each five times in a private X server and reports the medians.
//   bench_cold_start seed <store folder> <count> [notes]   adds <count> to-dos around today
//                                                          (a tenth today, a tenth tomorrow)
//   bench_cold_start open <store folder>           prints "open <ms>"
//   bench_cold_start launch                        the program on $HOME's store; prints
//       "launch <ms>" at the first painted Day page, "rss <MB>" once the launch has settled,
//       then pages to the next day: "switch-frame <ms>" at the first paint after the step and
//       "switch-rows <ms>" when the list has painted that day's rows
//   bench_cold_start handover                      the program on $HOME's store: once its Day
//       page has painted it closes the window and prints "closed"; a second launch then
//       hands over to it, and it prints "reshown <ns>" (CLOCK_REALTIME) at the window's next
//       paint and ends

#include "TevMac/App/TevMacApp.h"
#include "TevMac/App/TevMacEntry.h"
#include "TevMac/Day/MacDayPlanList.h"
#include "TevMac/Day/MacTodayPane.h"
#include "TevMac/RichText/RichTextDocumentSerializer.h"
#include "TevMac/Store/CoreDataManager.h"
#include "TevMac/Store/TodoStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QFile>
#include <QPointer>
#include <cstdio>
#include <ctime>

namespace {

using namespace tev;

QElapsedTimer coldStartClock;

CoreDataManager::Options coldStartStore(const char* folder)
{
    CoreDataManager::Options options;
    options.storeFolder = QString::fromLocal8Bit(folder);
    return options;
}

int coldStartSeed(const char* folder, int count, int notes)
{
    int argc = 1;
    char name[] = "bench_cold_start";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    CoreDataManager store(coldStartStore(folder));
    StoreContext& context = store.viewContext();
    const Date now = Date::now();
    for (int i = 0; i < count; ++i) {
        auto todo = context.insert<CDTodo>();
        todo->setId(Uuid::create());
        todo->setTitle(QStringLiteral("To-do %1").arg(i));
        // A tenth on today, a tenth on tomorrow, the rest over the two months around them.
        const double days = i % 10 == 0 ? 0 : i % 10 == 1 ? 1 : double(i % 60 - 30);
        todo->setDueDate(now.addingSeconds(days * 86400));
        todo->setCreatedAt(now);
        todo->setLastModified(now);
        todo->setSortOrder(i);
        todo->setIsCompleted(i % 3 == 0);
        if ((i + 1) % 500 == 0) {
            store.save(SaveOrigin::local);
            context.reset();
        }
    }
    RichTextDocument words;
    for (int b = 0; b < 3; ++b) {
        Block block = Block::make(BlockType::paragraph);
        block.spans = {InlineSpan(QStringLiteral("A line of a note, long enough to be an ordinary paragraph of words."))};
        words.blocks.append(block);
    }
    const QByteArray document = RichTextDocumentSerializer::encode(words).value_or(QByteArray());
    for (int i = 0; i < notes; ++i) {
        auto note = context.insert<CDNote>();
        note->setId(Uuid::create());
        note->setTitle(QStringLiteral("Note %1").arg(i));
        note->setCreatedAt(now);
        note->setLastModified(now);
        note->setDocumentJSON(document);
        note->setPlainText(words.blocks.front().spans.front().text);
        if ((i + 1) % 500 == 0) {
            store.save(SaveOrigin::local);
            context.reset();
        }
    }
    store.save(SaveOrigin::local);
    std::printf("seeded %zu to-dos\n", TodoStore(store).fetchTodos().value().size());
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

double coldStartResidentMB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

// The page's list is painted holding rows: the planner a person sees. Then, once the launch
// has settled, the resident memory and a step to the next day.
class ColdStartPaintWatch final : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        if (m_stepAt >= 0 && m_frameAt < 0)
            m_frameAt = coldStartClock.nsecsElapsed();
        auto* list = qobject_cast<MacDayPlanList*>(watched);
        if (!list || list->model().listedKeys().empty())
            return false;
        if (!m_seen) {
            m_seen = true;
            std::printf("launch %.1f (%zu rows)\n", coldStartClock.nsecsElapsed() / 1e6, list->model().listedKeys().size());
            std::fflush(stdout);
            // The work left for after the first paint (the rest of the content, the heap's
            // trim) runs before memory is read: two seconds leave room on a loaded machine.
            QTimer::singleShot(2000, qApp, [this, list] { settled(list); });
            return false;
        }
        if (m_stepAt >= 0 && list->day() == m_target && list->isVisible()) {
            const qint64 now = coldStartClock.nsecsElapsed();
            std::printf("switch-frame %.1f\nswitch-rows %.1f (%zu rows)\n", (m_frameAt - m_stepAt) / 1e6,
                        (now - m_stepAt) / 1e6, list->model().listedKeys().size());
            std::fflush(stdout);
            m_stepAt = -1;
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        }
        return false;
    }

private:
    void settled(MacDayPlanList* list)
    {
        std::printf("rss %.1f\n", coldStartResidentMB());
        std::fflush(stdout);
        MacTodayPane* pane = nullptr;
        for (QWidget* up = list; up && !pane; up = up->parentWidget())
            pane = qobject_cast<MacTodayPane*>(up);
        if (!pane) {
            QCoreApplication::exit(0);
            return;
        }
        m_target = Calendar::current().date(CalendarComponent::day, 1, list->day()).value_or(list->day());
        m_stepAt = coldStartClock.nsecsElapsed();
        pane->shiftDay(1);
        // No paint of the day within ten seconds: the run ends without a figure.
        QTimer::singleShot(10000, qApp, [] { QCoreApplication::exit(0); });
    }

    bool m_seen = false;
    qint64 m_stepAt = -1;
    qint64 m_frameAt = -1;
    Date m_target;
};

// The running copy of the hand-over: closes its window once the Day page is painted, then
// stamps the first paint after a second launch showed it again.
class HandOverWatch final : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || !watched->isWidgetType())
            return false;
        QWidget* window = static_cast<QWidget*>(watched)->window();
        if (m_closed && window == m_window) {
            timespec now {};
            clock_gettime(CLOCK_REALTIME, &now);
            std::printf("reshown %lld\n", (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
            std::fflush(stdout);
            qApp->removeEventFilter(this);
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
            return false;
        }
        auto* list = qobject_cast<MacDayPlanList*>(watched);
        if (m_armed || !list || list->model().listedKeys().empty())
            return false;
        m_armed = true;
        m_window = window;
        // After the paint, and after the launch's later work has settled.
        QTimer::singleShot(500, qApp, [this] {
            m_window->close();
            QCoreApplication::processEvents();
            m_closed = true;
            std::printf("closed\n");
            std::fflush(stdout);
        });
        return false;
    }

private:
    bool m_armed = false;
    bool m_closed = false;
    QPointer<QWidget> m_window;
};

int coldStartHandOverHost()
{
    char name[] = "bench_cold_start";
    char* args[] = {name, nullptr};
    HandOverWatch watch;
    return TevMacEntry::main(1, args, [&watch](TevMacApp&) { qApp->installEventFilter(&watch); });
}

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
        return coldStartSeed(argv[2], std::atoi(argv[3]), argc > 4 ? std::atoi(argv[4]) : 0);
    if (mode == "open" && argc > 2)
        return coldStartOpen(argv[2]);
    if (mode == "launch")
        return coldStartLaunch();
    if (mode == "handover")
        return coldStartHandOverHost();
    std::fprintf(stderr, "usage: %s seed <folder> <count> [notes] | open <folder> | launch | handover\n", argv[0]);
    return 2;
}
