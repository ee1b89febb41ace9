// Cold start with a planner of 2,000 to-dos: the time from a process's start to the first
// paint of the Day page's list holding rows, against the time to open the same store and read
// its to-dos alone. One measurement per process (a cold start each); bench/cold-start.sh
// seeds the store, runs each five times in a private X server and reports the medians.
//   bench_cold_start seed <store folder> <count> [notes]   adds <count> to-dos around today
//                                                          (a tenth today, a tenth tomorrow)
//   bench_cold_start open <store folder>           prints "open <ms>"
//   bench_cold_start launch                        the program on $HOME's store; prints
//       "launch <ms>" at the first painted Day page, "rss <MB>" once the launch has settled,
//       then pages to the next day: "switch-frame <ms>" at the first paint after the step,
//       "switch-rows <ms>" once a frame showing that day's rows (the still sliding in, or the
//       list) is drawn, "switch-settled <ms>" once the list rests on that day fully shown;
//       the same again under reduce motion ("switch-reduced-..."); last "listview <ms>", a
//       QListView of the list's size drawing 200 new titles
//       Before it, "phases <a> <b> <c>": the milliseconds to the program's set-up done (the
//       application object, the services, the store opened), to the main window shown (the
//       launch's content read, the window built) and to the first paint of any widget
//   bench_cold_start paint                         the same launch, ending at that first paint
//       (for instruction counts: callgrind's --toggle-collect on the entry's main)
//   bench_cold_start floor                         what Qt itself costs here: the application
//       object and a window holding one label, shown; prints "floor <ms>" at the label's first
//       paint, after "floor-app <ms>" once the application object stands
//   bench_cold_start handover                      the program on $HOME's store: once its Day
//       page has painted it closes the window and prints "closed"; a second launch then
//       hands over to it, and it prints "shown <ns>" (CLOCK_REALTIME) as the window is shown
//       again and "reshown <ns>" at its next paint, and ends

#include "TevMac/App/TevMacApp.h"
#include "TevMac/App/TevMacEntry.h"
#include "TevMac/Day/MacDayPlanList.h"
#include "TevMac/Day/MacTodayPane.h"
#include "TevMac/Kit/MacAccessibilitySettings.h"
#include "TevMac/Kit/MacPageCarousel.h"
#include "TevMac/RichText/RichTextDocumentSerializer.h"
#include "TevMac/Store/CoreDataManager.h"
#include "TevMac/Store/TodoStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QVBoxLayout>
#include <QStringListModel>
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
// has settled, the resident memory and two steps to the next day, the first with the slide,
// the second under reduce motion; last, a QListView given 200 new titles, the baseline.
class ColdStartPaintWatch final : public QObject {
public:
    explicit ColdStartPaintWatch(bool endAtPaint) : m_endAtPaint(endAtPaint) {}
    void initDone() { m_initAt = coldStartClock.nsecsElapsed(); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && m_shownAt < 0 && watched->isWidgetType()
            && static_cast<QWidget*>(watched)->isWindow())
            m_shownAt = coldStartClock.nsecsElapsed();
        if (event->type() != QEvent::Paint)
            return false;
        if (m_paintAt < 0)
            m_paintAt = coldStartClock.nsecsElapsed();
        if (m_baseline && watched == m_baseline->viewport()) {
            if (m_baselineAt >= 0)
                afterFrame([this] { baselinePainted(); });
            return false;
        }
        if (m_stepAt >= 0) {
            stepPaint(watched);
            return false;
        }
        auto* list = qobject_cast<MacDayPlanList*>(watched);
        if (m_seen || !list || list->model().listedKeys().empty())
            return false;
        m_seen = true;
        std::printf("phases %.1f %.1f %.1f\n", m_initAt / 1e6, m_shownAt / 1e6, m_paintAt / 1e6);
        std::printf("launch %.1f (%zu rows)\n", coldStartClock.nsecsElapsed() / 1e6, list->model().listedKeys().size());
        std::fflush(stdout);
        if (m_endAtPaint) {
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
            return false;
        }
        // The work left for after the first paint (the rest of the content, the heap's trim)
        // runs before memory is read: two seconds leave room on a loaded machine.
        QTimer::singleShot(2000, qApp, [this, list] { settled(list); });
        return false;
    }

private:
    static double sinceMs(qint64 at) { return (coldStartClock.nsecsElapsed() - at) / 1e6; }
    // Runs `then` once the frame being painted has been drawn and flushed.
    template <class F>
    void afterFrame(F then)
    {
        QTimer::singleShot(0, qApp, std::move(then));
    }

    void settled(MacDayPlanList* list)
    {
        std::printf("rss %.1f\n", coldStartResidentMB());
        std::fflush(stdout);
        m_list = list;
        for (QWidget* up = list; up && !m_pane; up = up->parentWidget())
            m_pane = qobject_cast<MacTodayPane*>(up);
        m_carousel = m_pane ? m_pane->findChild<MacPageCarousel*>() : nullptr;
        if (!m_carousel) {
            QCoreApplication::exit(0);
            return;
        }
        step();
        // No paint of the day within ten seconds: the run ends without a figure.
        QTimer::singleShot(10000, qApp, [] { QCoreApplication::exit(0); });
    }

    void step()
    {
        m_target = Calendar::current().date(CalendarComponent::day, 1, m_list->day()).value_or(m_list->day());
        m_frameAt = m_rowsAt = -1;
        m_lastFrame = -1;
        m_widestGap = 0;
        m_stepAt = coldStartClock.nsecsElapsed();
        m_pane->shiftDay(1);
        m_still = m_carousel->stillWidget(m_carousel->page());
    }

    // A paint after a step: the first frame; the first frame that shows the day's rows (the
    // still sliding in, or the list on that day); the list painted on the day once the strip
    // rests and the list is fully shown, with the widest gap between frames until then.
    void stepPaint(QObject* watched)
    {
        if (!watched->isWidgetType())
            return;
        const qint64 now = coldStartClock.nsecsElapsed();
        if (m_frameAt < 0)
            m_frameAt = now;
        if (watched == m_carousel || watched == m_list) {
            if (m_lastFrame >= 0)
                m_widestGap = std::max(m_widestGap, now - m_lastFrame);
            m_lastFrame = now;
        }
        auto* widget = static_cast<QWidget*>(watched);
        const bool onDay = m_list->day() == m_target && (widget == m_list || m_list->isAncestorOf(widget));
        const bool inStill = m_still && (widget == m_still || m_still->isAncestorOf(widget));
        if (m_rowsAt < 0 && (onDay || inStill)) {
            m_rowsAt = now;
            afterFrame([this] { m_rowsAt = coldStartClock.nsecsElapsed(); });
        }
        if (onDay && widget == m_list && m_carousel->strip().isSettled() && m_carousel->liveOpacity() >= 1) {
            const qint64 stepAt = std::exchange(m_stepAt, -1);
            afterFrame([this, stepAt] { stepDone(stepAt); });
        }
    }

    void stepDone(qint64 stepAt)
    {
        const char* mode = m_reduced ? "switch-reduced" : "switch";
        std::printf("%s-frame %.1f\n%s-rows %.1f\n%s-settled %.1f (%zu rows, widest gap between frames %.1f ms)\n",
                    mode, (m_frameAt - stepAt) / 1e6, mode, (m_rowsAt - stepAt) / 1e6, mode, sinceMs(stepAt),
                    m_list->model().listedKeys().size(), m_widestGap / 1e6);
        std::fflush(stdout);
        if (!m_reduced) {
            m_reduced = true;
            QTimer::singleShot(300, qApp, [this] {
                m_reduce.setValues(MacAccessibilityValues{.reduceMotion = true});
                MacAccessibilitySettings::shared().install(&m_reduce);
                step();
            });
            return;
        }
        QTimer::singleShot(300, qApp, [this] { startBaseline(); });
    }

    // A QListView of the list's size shows 200 titles, then 200 new ones: the time from the
    // new titles to their frame drawn.
    void startBaseline()
    {
        QStringList titles, others;
        for (int i = 0; i < 200; ++i) {
            titles.append(QStringLiteral("To-do %1").arg(i));
            others.append(QStringLiteral("To-do %1 tomorrow").arg(i));
        }
        m_others = others;
        m_strings = new QStringListModel(titles, qApp);
        m_baseline = new QListView;
        m_baseline->setModel(m_strings);
        m_baseline->resize(m_list->size());
        m_baseline->show();
        QTimer::singleShot(300, qApp, [this] {
            m_baselineAt = coldStartClock.nsecsElapsed();
            m_strings->setStringList(m_others);
        });
    }

    void baselinePainted()
    {
        if (m_baselineAt < 0)
            return;
        std::printf("listview %.1f\n", sinceMs(std::exchange(m_baselineAt, -1)));
        std::fflush(stdout);
        QCoreApplication::exit(0);
    }

    bool m_endAtPaint;
    bool m_seen = false;
    bool m_reduced = false;
    qint64 m_initAt = -1;
    qint64 m_shownAt = -1;
    qint64 m_paintAt = -1;
    MacDayPlanList* m_list = nullptr;
    MacTodayPane* m_pane = nullptr;
    MacPageCarousel* m_carousel = nullptr;
    QPointer<QWidget> m_still;
    qint64 m_stepAt = -1;
    qint64 m_frameAt = -1;
    qint64 m_rowsAt = -1;
    qint64 m_lastFrame = -1;
    qint64 m_widestGap = 0;
    Date m_target;
    MacFixedAccessibilitySource m_reduce;
    QListView* m_baseline = nullptr;
    QStringListModel* m_strings = nullptr;
    QStringList m_others;
    qint64 m_baselineAt = -1;
};

// The running copy of the hand-over: closes its window once the Day page is painted, then
// stamps the first paint after a second launch showed it again.
class HandOverWatch final : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (m_closed && event->type() == QEvent::Show && watched == m_window) {
            std::printf("shown %lld\n", realtimeNs());
            std::fflush(stdout);
        }
        if (event->type() != QEvent::Paint || !watched->isWidgetType())
            return false;
        QWidget* window = static_cast<QWidget*>(watched)->window();
        if (m_closed && window == m_window) {
            std::printf("reshown %lld\n", realtimeNs());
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
    static long long realtimeNs()
    {
        timespec now {};
        clock_gettime(CLOCK_REALTIME, &now);
        return (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
    }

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

int coldStartLaunch(bool endAtPaint)
{
    char name[] = "bench_cold_start";
    char* args[] = {name, nullptr};
    ColdStartPaintWatch watch(endAtPaint);
    return TevMacEntry::main(1, args, [&watch](TevMacApp&) {
        watch.initDone();
        qApp->installEventFilter(&watch);
    });
}

// The floor: the least a Qt Widgets program pays here to paint a window.
class FloorPaintWatch final : public QObject {
public:
    explicit FloorPaintWatch(QWidget* label) : m_label(label) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched == m_label && !m_seen) {
            m_seen = true;
            std::printf("floor %.1f\n", coldStartClock.nsecsElapsed() / 1e6);
            std::fflush(stdout);
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        }
        return false;
    }

private:
    QWidget* m_label;
    bool m_seen = false;
};

int coldStartFloor()
{
    int argc = 1;
    char name[] = "bench_cold_start";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    std::printf("floor-app %.1f\n", coldStartClock.nsecsElapsed() / 1e6);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* label = new QLabel(QStringLiteral("Today"), &window);
    layout->addWidget(label);
    FloorPaintWatch watch(label);
    app.installEventFilter(&watch);
    window.resize(1240, 800);
    window.show();
    return app.exec();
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
    if (mode == "launch" || mode == "paint")
        return coldStartLaunch(mode == "paint");
    if (mode == "handover")
        return coldStartHandOverHost();
    if (mode == "floor")
        return coldStartFloor();
    std::fprintf(stderr, "usage: %s seed <folder> <count> [notes] | open <folder> | launch | paint | floor | handover\n", argv[0]);
    return 2;
}
