#include "tests/e2e/TestBackendBuildControl.h"

#include <QSize> // before TevMacApp.h, which uses it without including it

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Uuid.h"
#include "TevMac/Account/AccountSession.h"
#include "TevMac/App/AppCoordinator.h"
#include "TevMac/App/AppServices.h"
#include "TevMac/App/TevMacApp.h"
#include "TevMac/Calendar/MacTimelineSearchRule.h"
#include "TevMac/Calendar/MacTimelineStore.h"
#include "TevMac/Store/OpenDay.h"
#include "TevMac/Notes/NotesStore.h"
#include "TevMac/Store/MacCalendarList.h"
#include "TevMac/Store/NoteRepository.h"
#include "TevMac/Store/TodoStore.h"
#include "TevMac/Sync/SyncServices.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMenu>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace tev {
namespace {

void controlAnswer(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

RichTextDocument controlDocument(const QString& words)
{
    RichTextDocument document = RichTextDocument::empty();
    document.blocks.clear();
    for (const QString& line : words.split(QLatin1Char('\n')))
        document.blocks.append(Block::make(BlockType::paragraph, {InlineSpan(line)}));
    return document;
}

void controlAddTodo(AppServices& services, const QString& title)
{
    const Date now = Date::now();
    const Date day = Calendar::current().startOfDay(now);
    Todo todo;
    todo.id = Uuid::create();
    todo.title = title;
    todo.dueDate = day;
    todo.createdAt = now;
    todo.lastModified = now;
    todo.sortOrder = services.todos().nextSortOrder(day);
    services.todos().insertTodo(todo);
    controlAnswer(QStringLiteral("added todo ") + title);
}

void controlSetNote(AppServices& services, const QString& title, const QString& words)
{
    NotesStore& notes = services.notesStore();
    for (const auto& row : notes.repository().activeNoteRowsByTitle().valueOr({})) {
        Note note = NoteRowSnapshot(*row).toNote().note;
        if (note.title != title)
            continue;
        note.document = controlDocument(words);
        note.lastModified = Date::now();
        controlAnswer(notes.save(note, false) ? QStringLiteral("saved note ") + title : QStringLiteral("note not saved"));
        return;
    }
    Note note;
    note.id = Uuid::create();
    note.title = title;
    note.document = controlDocument(words);
    note.createdAt = note.lastModified = Date::now();
    controlAnswer(notes.createNote(note, false, false, std::nullopt) ? QStringLiteral("saved note ") + title
                                                                     : QStringLiteral("note not saved"));
}

// The calendar settings' list as its page shows it: each account, then its calendars with
// their switches.
void controlCalendars()
{
    MacCalendarList* list = MacCalendarList::shared();
    if (!list) {
        controlAnswer(QStringLiteral("no calendar list"));
        return;
    }
    list->reload();
    for (const MacCalendarChoiceRule::Group& group : list->groups()) {
        controlAnswer(QStringLiteral("account ") + group.title);
        for (const MacCalendarChoice& calendar : group.calendars)
            controlAnswer(QStringLiteral("calendar ") + calendar.title
                          + (list->hidden().contains(calendar.id) ? QStringLiteral(" off") : QStringLiteral(" on")));
    }
    controlAnswer(QStringLiteral("end calendars"));
}

// Flips one calendar's switch, as the settings page does: "<title> on|off".
void controlCalendarVisible(const QString& rest)
{
    const QString title = rest.section(QLatin1Char(' '), 0, -2);
    const QString state = rest.section(QLatin1Char(' '), -1);
    MacCalendarList* list = MacCalendarList::shared();
    if (!list || (state != QLatin1String("on") && state != QLatin1String("off"))) {
        controlAnswer(QStringLiteral("cannot set calendar ") + rest);
        return;
    }
    list->reload();
    for (const MacCalendarChoice& calendar : list->calendars()) {
        if (calendar.title != title)
            continue;
        list->setVisible(state == QLatin1String("on"), calendar.id);
        controlAnswer(QStringLiteral("calendar ") + title + QLatin1Char(' ') + state);
        return;
    }
    controlAnswer(QStringLiteral("no calendar ") + title);
}

std::optional<Date> controlDay(const QString& text)
{
    const QDate date = QDate::fromString(text.trimmed(), Qt::ISODate);
    if (!date.isValid())
        return std::nullopt;
    return Calendar::current().date(date.year(), date.month(), date.day());
}

// A page's hold with its needle on the day: the to-dos follow the coordinator's revisions.
void controlTimelineHold(AppServices& services, const QString& rest)
{
    MacTimelineStore* store = MacTimelineStore::shared();
    const auto day = controlDay(rest);
    if (!store || !day) {
        controlAnswer(QStringLiteral("cannot hold timeline ") + rest + (store ? QStringLiteral(": not a day") : QStringLiteral(": no store")));
        return;
    }
    static bool following = false;
    AppCoordinator* coordinator = &services.coordinator();
    if (!following) {
        following = true;
        QObject::connect(coordinator, &AppCoordinator::todosRevisionChanged, store, [store, coordinator] {
            store->setLatestTodos(coordinator->todos(), coordinator->todosRevision());
        });
    }
    store->hold();
    store->setLatestTodos(coordinator->todos(), coordinator->todosRevision());
    store->moveNeedle(*day, *day, *day);
    controlAnswer(QStringLiteral("holding timeline ") + rest);
}

QString controlPreviewRow(const MacTimelinePreviewRow& row)
{
    return row.id + QLatin1Char('|') + (row.number ? QString::number(*row.number) : QString()) + QLatin1Char('|')
         + row.title + QLatin1Char('|') + (row.isCompleted ? QStringLiteral("done") : QStringLiteral("open"))
         + QLatin1Char('|') + row.timeLabel.value_or(QString()) + QLatin1Char('|')
         + (row.run ? QString::number(*row.run) : QString());
}

// Waits up to 5 s for the day's events to be known, then prints the chips and rows.
void controlTimelinePreview(const QString& rest)
{
    MacTimelineStore* store = MacTimelineStore::shared();
    const auto day = controlDay(rest);
    if (!store || !day) {
        controlAnswer(QStringLiteral("no timeline preview ") + rest);
        return;
    }
    auto waited = std::make_shared<int>(0);
    auto check = std::make_shared<std::function<void()>>();
    QPointer<MacTimelineStore> guarded(store);
    std::weak_ptr<std::function<void()>> self = check;
    *check = [guarded, day = *day, waited, self, rest] {
        if (!guarded)
            return;
        const MacTimelineDayPreview preview = guarded->dayPreview(day);
        if (!preview.eventsKnown && *waited < 50) {
            ++*waited;
            QTimer::singleShot(100, guarded.data(), [again = self.lock()] { (*again)(); });
            return;
        }
        controlAnswer(QStringLiteral("preview ") + rest + (preview.eventsKnown ? QString() : QStringLiteral(" unknown")));
        for (const auto& chip : preview.allDay)
            controlAnswer(QStringLiteral("chip ") + chip.id + QLatin1Char('|') + chip.title);
        for (const auto* rows : {&preview.pinned, &preview.plan, &preview.record})
            for (const auto& row : *rows)
                controlAnswer(QStringLiteral("row ") + controlPreviewRow(row));
        controlAnswer(QStringLiteral("end preview"));
    };
    (*check)();
}

// The Timeline search's hits for a query over the coordinator's to-dos and the events around the
// open day, in list order: "<group>|<title>|<time>|<id>" between "search" and "end search".
void controlTimelineSearch(AppServices& services, const QString& query)
{
    MacTimelineStore* store = MacTimelineStore::shared();
    if (!store) {
        controlAnswer(QStringLiteral("no timeline search"));
        return;
    }
    const Date openDay = currentOpenDay();
    std::vector<Todo> todos = services.coordinator().todos();
    store->searchPool(openDay, [query, openDay, todos = std::move(todos)](Result<std::vector<CalendarEventSnapshot>> events) {
        if (!events) {
            controlAnswer(QStringLiteral("search failed ") + events.error().message);
            return;
        }
        const auto hits = MacTimelineSearchRule::results(query, todos, *events);
        controlAnswer(QStringLiteral("search ") + query);
        QString group;
        for (const auto& item : MacTimelineSearchRule::items(hits)) {
            if (item.opensDay)
                group = MacTimelineSearchRule::dayTitle(item.result.day, openDay);
            controlAnswer(group + QLatin1Char('|') + item.result.title + QLatin1Char('|')
                          + item.result.time.value_or(QString()) + QLatin1Char('|') + item.result.id);
        }
        controlAnswer(QStringLiteral("end search"));
    });
}

void controlTimelineFigures(AppServices& services)
{
    MacTimelineStore* store = MacTimelineStore::shared();
    if (!store) {
        controlAnswer(QStringLiteral("no timeline figures"));
        return;
    }
    const AppCoordinator& coordinator = services.coordinator();
    const auto figures = store->doneFigures(currentOpenDay(), coordinator.todos(), coordinator.todosRevision());
    controlAnswer(QStringLiteral("figures todos %1 events %2 month %3")
                      .arg(figures.todosDone)
                      .arg(figures.eventsDone)
                      .arg(figures.doneInMonth));
    controlAnswer(QStringLiteral("end figures"));
}

// The open pop-up menu (the topmost one, a submenu once it opened): one line per item,
// "item [checked] <title>|<x>,<y>" with the item's centre on screen, "separator" between
// groups, then "end menu". A context menu is a pop-up window, which the accessibility tree
// does not list.
void controlPopupMenu()
{
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
        for (QAction* action : menu->actions()) {
            if (!action->isVisible())
                continue;
            if (action->isSeparator()) {
                controlAnswer(QStringLiteral("separator"));
                continue;
            }
            const QPoint centre = menu->mapToGlobal(menu->actionGeometry(action).center());
            QString title = action->text().section(QLatin1Char('\t'), 0, 0); // without its shortcut
            title.remove(QLatin1Char('&'));
            controlAnswer(QStringLiteral("item %1%2|%3,%4")
                              .arg(action->isChecked() ? QStringLiteral("[checked] ") : QString(), title)
                              .arg(centre.x())
                              .arg(centre.y()));
        }
    }
    controlAnswer(QStringLiteral("end menu"));
}

void controlRun(AppServices& services, const QString& line)
{
    const QString verb = line.section(QLatin1Char(' '), 0, 0);
    const QString rest = line.section(QLatin1Char(' '), 1);
    SyncServices& sync = services.sync();
    if (verb == QLatin1String("add-todo")) {
        controlAddTodo(services, rest);
    } else if (verb == QLatin1String("todos")) {
        for (const Todo& todo : services.todos().fetchTodos().valueOr({}))
            controlAnswer(QStringLiteral("todo ") + todo.title);
        controlAnswer(QStringLiteral("end todos"));
    } else if (verb == QLatin1String("note")) {
        controlSetNote(services, rest.section(QLatin1Char('|'), 0, 0), rest.section(QLatin1Char('|'), 1));
    } else if (verb == QLatin1String("notes")) {
        for (const auto& row : services.notesStore().repository().activeNoteRowsByTitle().valueOr({})) {
            const Note note = NoteRowSnapshot(*row).toNote().note;
            controlAnswer(QStringLiteral("note ") + note.title + QLatin1Char('|') +
                          note.document.plainText().replace(QLatin1Char('\n'), QLatin1Char(' ')));
        }
        controlAnswer(QStringLiteral("end notes"));
    } else if (verb == QLatin1String("offline")) {
        if (SyncPushListener* push = sync.pushListener())
            push->stop();
        sync.coordinator().shutDown();
        controlAnswer(QStringLiteral("offline"));
    } else if (verb == QLatin1String("online")) {
        sync.coordinator().start();
        if (SyncPushListener* push = sync.pushListener())
            push->start();
        sync.coordinator().requestSync(SyncPullForce::notForced());
        controlAnswer(QStringLiteral("online"));
    } else if (verb == QLatin1String("calendars")) {
        controlCalendars();
    } else if (verb == QLatin1String("calendar-visible")) {
        controlCalendarVisible(rest);
    } else if (verb == QLatin1String("timeline-hold")) {
        controlTimelineHold(services, rest);
    } else if (verb == QLatin1String("timeline-preview")) {
        controlTimelinePreview(rest);
    } else if (verb == QLatin1String("timeline-search")) {
        controlTimelineSearch(services, rest);
    } else if (verb == QLatin1String("timeline-figures")) {
        controlTimelineFigures(services);
    } else if (verb == QLatin1String("popup-menu")) {
        controlPopupMenu();
    } else if (verb == QLatin1String("sign-out")) {
        [](AppServices* services) -> QCoro::Task<> {
            auto signingOut = services->account().signOutAndCommit(SignOutReason::userInitiated);
            co_await std::move(signingOut);
            controlAnswer(QStringLiteral("signed out"));
        }(&services);
    } else if (!verb.isEmpty()) {
        controlAnswer(QStringLiteral("unknown command ") + verb);
    }
}

} // namespace

void openTestControl(TevMacApp& app, const QString& fifoPath)
{
    // Read and write, so the pipe never reports its end between two writers.
    const int fd = ::open(QFile::encodeName(fifoPath).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        controlAnswer(QStringLiteral("no control pipe at ") + fifoPath);
        return;
    }
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, QCoreApplication::instance());
    auto pending = std::make_shared<QByteArray>();
    AppServices* services = &app.services();
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [fd, pending, services] {
        char buffer[4096];
        ssize_t got = 0;
        while ((got = ::read(fd, buffer, sizeof buffer)) > 0)
            pending->append(buffer, qsizetype(got));
        qsizetype end = 0;
        while ((end = pending->indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(pending->left(end)).trimmed();
            pending->remove(0, end + 1);
            controlRun(*services, line);
        }
    });
}

} // namespace tev
