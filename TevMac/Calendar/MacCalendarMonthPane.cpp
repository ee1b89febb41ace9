#include "TevMac/Calendar/MacCalendarMonthPane.h"

#include "Platform/Foundation/AppDefaults.h"
#include "Platform/Foundation/UserDefaults.h"
#include "TevMac/Calendar/MacMonthCellHost.h"
#include "TevMac/Calendar/MacMonthLensGrid.h"
#include "TevMac/Calendar/MacMonthLensRules.h"
#include "TevMac/Calendar/MacWeekDay.h"
#include "TevMac/Day/DayPageTitle.h"
#include "TevMac/Day/EntryLines.h"
#include "TevMac/Day/MacCalendarAskCard.h"
#include "TevMac/Day/MacDatePopover.h"
#include "TevMac/Day/MacItemActions.h"
#include "TevMac/Day/MacOpenDayClock.h"
#include "TevMac/Day/MacPopupPicker.h"
#include "TevMac/Day/MacScrollPaging.h"
#include "TevMac/Kit/MacDayPagingControls.h"
#include "TevMac/Kit/MacKitText.h"
#include "TevMac/Kit/MacPageHeader.h"
#include "TevMac/Kit/MacTrailReporters.h"
#include "TevMac/Models/CalendarGridDays.h"
#include "TevMac/Models/CivilDay.h"
#include "TevMac/Models/MacMonthTodos.h"
#include "TevMac/Models/WeekStart.h"
#include "TevMac/Store/EventKitManager.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QStyleHints>
#include <QTimer>
#include <QVBoxLayout>

namespace tev {

namespace {

const QString showsTodosKey = QStringLiteral("TevMacMonthShowsTodos");

} // namespace

MacCalendarMonthPane::MacCalendarMonthPane(Dependencies deps, QWidget* parent)
    : QWidget(parent), m_deps(std::move(deps))
{
    setAccessibleName(QStringLiteral("Month"));
    setFocusPolicy(Qt::StrongFocus);
    m_actions = new MacPlanActions(m_deps.actions, this);
    m_state = new MacMonthCellState(this);
    // Lines are lifted into drags by the page's one lift.
    m_lift = new MacRowDragLift(m_deps.windowFacts, this);

    MacMonthPaneModel::Dependencies modelDeps = m_deps.model;
    modelDeps.actions = m_actions;
    m_model = new MacMonthPaneModel(std::move(modelDeps), Calendar::current(), this);
    UserDefaults* defaults = m_deps.model.appDefaults ? m_deps.model.appDefaults : &appDefaults();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_header = new MacPageHeader(MacPageHeader::Config{}, this);
    layout->addWidget(m_header);
    auto* body = new QWidget(this);
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(36, 8, 36, 16);
    bodyLayout->setSpacing(8);
    QPointer<MacMonthPaneModel> model(m_model);
    m_ask = new MacCalendarAskCard(m_deps.model.calendar, defaults, [model] {
        if (model)
            model->reindexMonth();
    }, body);
    bodyLayout->addWidget(m_ask);
    m_grid = new MacMonthLensGrid(body);
    bodyLayout->addWidget(m_grid, 1);
    layout->addWidget(body, 1);

    if (m_deps.timelineStore) {
        const auto [first, last] = heldDays();
        m_hold = new MacTimelineStoreHold(this, *m_deps.timelineStore, {civilDay(first), civilDay(last)},
                                          civilDay(m_model->visibleMonth()), m_deps.todosRevision());
    }
    if (m_deps.trail)
        m_facts = new TabFactsReporter(this, *m_deps.trail, AnalyticsTab::calendar, true);
    // The open day is followed while the page shows; a page brought back checks it on show.
    m_openDayWatch = new MacOpenDayObserver([this] { openDayMayHaveChanged(); }, this, m_deps.openDayClock,
                                            m_deps.sleepClock);

    // What changes elsewhere shows at once.
    connect(defaults, &UserDefaults::valueChanged, this, [this](const QString& key) {
        if (key == QLatin1String(WeekStarts::defaultsKey)) {
            m_model->refreshTodos();
            m_model->reindexMonth();
        } else if (key == showsTodosKey || key == QLatin1String(MacCalendarAskCard::dismissedKey)) {
            refresh();
        }
    });
    if (EventKitManager* eventKit = m_deps.model.calendar)
        connect(eventKit, &EventKitManager::authorizationStatusChanged, this, [this] { refreshFacts(); });
    connect(m_model, &MacMonthPaneModel::cellsChanged, this, [this] { refresh(); });
    connect(m_model, &MacMonthPaneModel::selectionChanged, this, [this] { refresh(); });
    connect(m_model, &MacMonthPaneModel::visibleMonthChanged, this, [this] {
        m_state->setListDay(std::nullopt);
        if (m_hold) {
            const auto [first, last] = heldDays();
            m_hold->setAnchor(civilDay(m_model->visibleMonth()));
            m_hold->setDays({civilDay(first), civilDay(last)});
        }
        refresh();
    });
    connect(m_model, &MacMonthPaneModel::listDayChanged, this, [this] { m_state->setListDay(m_model->listDay()); });
    connect(m_state, &MacMonthCellState::listDayChanged, this, [this] { m_model->setListDay(m_state->listDay()); });
    connect(m_state, &MacMonthCellState::dropDayChanged, this, [this] { m_model->setDropDay(m_state->dropDay()); });
    // The grid takes the keys again one turn after an editor closes.
    connect(m_actions, &MacPlanActions::editorChanged, this, [this] {
        if (m_actions->editor())
            return;
        QTimer::singleShot(0, this, [this] {
            if (isVisible())
                setFocus(Qt::OtherFocusReason);
        });
    });
    refresh();
}

MacCalendarMonthPane::~MacCalendarMonthPane()
{
    withdrawFocusedValues();
    if (m_goTo)
        m_goTo->close();
    // Lines unregister from the lift and read the model as they go: the views go first.
    qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
}

// ---- Requests and facts ----------------------------------------------------------------------

void MacCalendarMonthPane::takeRequests()
{
    if (!isVisible())
        return;
    if (m_deps.takeQuickAddTodoRequest())
        newTodo(m_model->selectedDay());
    if (m_deps.takeNewEventRequest())
        newEvent(m_model->selectedDay());
}

void MacCalendarMonthPane::goToDate()
{
    m_model->claimPage();
    if (m_goTo)
        return;
    MacDatePopover::Inputs inputs;
    inputs.selected = m_model->selectedDay();
    inputs.surface = MacDatePopover::Surface::paper;
    inputs.today = m_model->openDay();
    inputs.returnPicksSelection = false;
    QPointer<MacCalendarMonthPane> self(this);
    inputs.onPick = [self](Date picked) {
        if (!self)
            return;
        self->m_model->pickGoToDate(picked);
        if (self->m_goTo)
            self->m_goTo->close();
    };
    auto* picker = new MacPopupPicker(new MacDatePopover(std::move(inputs)), [self] {
        // The keys come back to the grid once the popover has gone.
        if (self && self->isVisible())
            self->setFocus(Qt::PopupFocusReason);
    });
    m_goTo = picker;
    picker->adjustSize();
    picker->showFitted(m_header->mapToGlobal(QPoint(m_header->width() - picker->width() - 24, m_header->height())),
                       QRect(m_header->mapToGlobal(QPoint(0, 0)), m_header->size()));
}

std::optional<TabFacts> MacCalendarMonthPane::monthTabFacts() const
{
    if (!m_deps.hasLoadedInitialData() || m_model->indexedMonth() != m_model->liveMonth())
        return std::nullopt;
    TabFacts facts;
    facts.view = QStringLiteral("month");
    const MacMonthCells& cells = m_model->cellEntries();
    facts.isEmpty = std::all_of(cells.begin(), cells.end(), [](const auto& entry) { return entry.second.empty(); });
    UserDefaults& defaults = m_deps.model.appDefaults ? *m_deps.model.appDefaults : appDefaults();
    EventKitManager* eventKit = m_deps.model.calendar;
    if (eventKit && eventKit->authorizationStatus() == CalendarAccess::notDetermined
        && !defaults.boolValue(QString::fromLatin1(MacCalendarAskCard::dismissedKey)))
        facts.card = QStringLiteral("connect_calendar");
    return facts;
}

void MacCalendarMonthPane::refreshFacts()
{
    if (m_facts)
        m_facts->setFacts(monthTabFacts());
}

void MacCalendarMonthPane::loadedChanged()
{
    refreshFacts();
}

void MacCalendarMonthPane::setTodosRevision(int revision)
{
    if (m_hold)
        m_hold->setTodosRevision(revision);
}

void MacCalendarMonthPane::previewsChanged()
{
    refresh();
}

std::pair<Date, Date> MacCalendarMonthPane::heldDays() const
{
    const MonthGridRange range = monthGridRange(m_model->visibleMonth(), m_model->firstWeekday(), calendarOf());
    return {range.lower, range.upper};
}

// ---- Showing ---------------------------------------------------------------------------------

void MacCalendarMonthPane::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A day boundary passed while the page was away.
    openDayMayHaveChanged();
    m_model->shown();
    // Pending requests of the menus and the Quick Entry are served once.
    takeRequests();
    publishFocusedValues();
    // The keys work on the grid as soon as the page shows, unless a pop-up took them.
    QTimer::singleShot(0, this, [this] {
        if (isVisible() && !m_actions->editor() && !m_goTo && !m_state->listDay())
            setFocus(Qt::OtherFocusReason);
    });
}

void MacCalendarMonthPane::hideEvent(QHideEvent* event)
{
    m_model->claimPage();
    withdrawFocusedValues();
    QWidget::hideEvent(event);
}

void MacCalendarMonthPane::openDayMayHaveChanged()
{
    if (!isVisible())
        return;
    if (calendarOf().isDate(m_model->openDay(), m_model->knownOpenDay()))
        return;
    m_model->openDayChanged();
    // The head's title and today's chip follow even when no selection moved.
    refresh();
}

// ---- Keys ------------------------------------------------------------------------------------

void MacCalendarMonthPane::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool command = mods & Qt::ControlModifier;
    const bool optionOrControl = mods & (Qt::AltModifier | Qt::MetaModifier);
    const QPointer<MacCalendarMonthPane> self(this);
    bool handled = false;
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (!optionOrControl && !command)
            handled = m_model->moveSelection(event->key() == Qt::Key_Left ? -1 : 1);
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (optionOrControl)
            break;
        if (command)
            handled = selectMonthEdge(event->key() == Qt::Key_Down);
        else
            handled = m_model->moveSelection(event->key() == Qt::Key_Up ? -7 : 7);
        break;
    case Qt::Key_Home:
    case Qt::Key_End:
        handled = selectMonthEdge(event->key() == Qt::Key_End);
        break;
    case Qt::Key_Space:
        if (!event->isAutoRepeat()) {
            m_model->setListDay(m_model->selectedDay());
            handled = true;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!event->isAutoRepeat()) {
            if (command)
                m_model->setListDay(m_model->selectedDay());
            else
                openDay(m_model->selectedDay());
            handled = true;
        }
        break;
    case Qt::Key_Escape:
        if (m_model->listDay()) {
            m_model->setListDay(std::nullopt);
            handled = true;
        }
        break;
    default: break;
    }
    if (handled) {
        event->accept();
        // Opening a day leaves the page, which the shell may close at once.
        if (self)
            publishFocusedValues();
    } else {
        event->ignore();
    }
}

bool MacCalendarMonthPane::selectMonthEdge(bool last)
{
    const Calendar calendar = calendarOf();
    Date day = m_model->visibleMonth();
    if (last) {
        const auto next = calendar.date(CalendarComponent::month, 1, day);
        const auto end = next ? calendar.date(CalendarComponent::day, -1, *next) : std::nullopt;
        if (!end)
            return false;
        day = *end;
    }
    m_model->selectDay(day);
    return true;
}

// ---- Days, items and drops -------------------------------------------------------------------

void MacCalendarMonthPane::openDay(Date day)
{
    m_model->claimPage();
    m_deps.openDayPage(calendarOf().startOfDay(day));
}

void MacCalendarMonthPane::newTodo(Date day)
{
    m_model->selectDay(day);
    m_actions->requestNewTodo(calendarOf().startOfDay(day));
}

void MacCalendarMonthPane::newEvent(Date day)
{
    m_model->selectDay(day);
    QPointer<MacMonthPaneModel> model(m_model);
    m_actions->requestNewEvent(calendarOf().startOfDay(day), [model] {
        if (model)
            model->reindexMonth();
    });
}

bool MacCalendarMonthPane::dropRow(const QString& text, Date day)
{
    const Calendar calendar = calendarOf();
    const auto occurrence = MacPlanOccurrence::fromId(text, calendar);
    if (!occurrence || calendar.isDate(occurrence->day, day))
        return false;
    std::optional<DayItem> item;
    bool done = false;
    if (const auto found = m_model->entryItem(*occurrence)) {
        item = found->first;
        done = found->second;
    } else if (const auto resolved = resolvePlanOccurrence(*occurrence, m_deps.model.todos(), m_deps.model.calendar,
                                                           m_deps.model.eventStates)) {
        item = resolved->item;
        done = resolved->isCompleted;
    }
    if (!item || done)
        return false;
    const Date target = calendar.startOfDay(day);
    QPointer<MacPlanActions> actions(m_actions);
    // The move rebuilds the cells, the dropped-on one among them: it runs once the drop has
    // returned.
    if (const Todo* todo = item->asTodo()) {
        QTimer::singleShot(0, this, [actions, todo = *todo, target] {
            if (actions)
                actions->moveTodo(todo, target);
        });
        return true;
    }
    const CalendarEvent event = item->asEvent()->event;
    if (!event.allowsModifications)
        return false;
    QTimer::singleShot(0, this, [actions, event, from = occurrence->day, target] {
        if (actions)
            actions->moveEvent(event, from, target);
    });
    return true;
}

bool MacCalendarMonthPane::dropText(const QString& text, Date day)
{
    const QStringList lines = splitEntryLines(text);
    if (lines.isEmpty())
        return false;
    QPointer<MacPlanActions> actions(m_actions);
    QTimer::singleShot(0, this, [actions, lines, target = calendarOf().startOfDay(day)] {
        if (actions)
            actions->addTodos(lines, target);
    });
    return true;
}

// ---- The Go menu -----------------------------------------------------------------------------

bool MacCalendarMonthPane::isOnToday() const
{
    const Date open = m_model->openDay();
    return calendarOf().isDate(m_model->visibleMonth(), open, CalendarComponent::month)
           && calendarOf().isDate(m_model->selectedDay(), open);
}

MacPagingActions MacCalendarMonthPane::paging() const
{
    MacPagingActions paging = MacPagingActions::through(m_model, MacPagingUnit::month, &MacMonthPaneModel::stepMonth,
                                                        &MacMonthPaneModel::goToToday);
    paging.isOnToday = isOnToday();
    return paging;
}

void MacCalendarMonthPane::publishFocusedValues()
{
    if (!isVisible() || window() == this)
        return;
    MacFocusedValues& values = MacFocusedValues::of(window());
    values.dayNavigation = paging();
    values.dayNavigationPublisher = this;
    values.publish();
}

void MacCalendarMonthPane::withdrawFocusedValues()
{
    MacFocusedValues* values = window() != this ? MacFocusedValues::find(this) : nullptr;
    if (!values || values->dayNavigationPublisher != this)
        return;
    values->dayNavigation.reset();
    values->dayNavigationPublisher = nullptr;
    values->publish();
}

// ---- Drawing ---------------------------------------------------------------------------------

MacMonthDayEntries MacCalendarMonthPane::still(Date month)
{
    if (!m_deps.stills || !m_deps.stills->generation)
        return {};
    QSet<Uuid> repeating;
    for (const Todo& todo : m_deps.model.todos())
        if (todo.repeatSeries && m_model->isRepeatingTodo(todo))
            repeating.insert(todo.id);
    return m_stills.entries(month, *m_deps.stills, m_model->firstWeekday(), repeating, calendarOf());
}

MacMonthCellHost MacCalendarMonthPane::host()
{
    QPointer<MacCalendarMonthPane> self(this);
    MacMonthCellHost host;
    host.actions = m_actions;
    host.state = m_state;
    host.lift = m_lift;
    host.item = [self](const MacPlanOccurrence& occurrence) -> std::optional<DayItem> {
        if (!self)
            return std::nullopt;
        if (const auto found = self->m_model->entryItem(occurrence))
            return found->first;
        return std::nullopt;
    };
    host.actives = [self](Date day) {
        std::vector<DayItem> items;
        if (!self)
            return items;
        for (const MacMonthDayRow& row : self->m_model->dayList(day).rows)
            if (!row.completed)
                items.push_back(row.item);
        return items;
    };
    host.dayList = [self](Date day) { return self ? self->m_model->dayList(day) : MacMonthDayListContent(); };
    host.onNewTodo = [self](Date day) {
        if (self)
            self->newTodo(day);
    };
    host.onNewEvent = [self](Date day) {
        if (self)
            self->newEvent(day);
    };
    host.onLineOpened = [self] {
        if (self)
            self->m_model->claimPage();
    };
    host.onDrop = [self](const QString& text, Date day) { return self && self->dropRow(text, day); };
    host.onDropText = [self](const QString& text, Date day) { return self && self->dropText(text, day); };
    return host;
}

void MacCalendarMonthPane::refresh()
{
    const Calendar calendar = calendarOf();
    const Date open = m_model->openDay();
    const Date month = m_model->visibleMonth();
    MacPageHeader::Config header;
    const bool sameYear = calendar.isDate(month, open, CalendarComponent::year);
    header.title = macFormattedDate(month, sameYear ? QStringLiteral("MMMM") : QStringLiteral("MMMMyyyy"), Locale::current());
    header.tabs = MacTabSection::calendar;
    header.showsSearch = true;
    header.reservesTitles = macDayTitle(open, calendar);
    QPointer<MacCalendarMonthPane> self(this);
    header.paging = [actions = paging()]() -> QList<QWidget*> {
        MacDayPagingControls::Options options;
        options.showsTodayWord = true;
        options.advertisesShortcuts = true;
        options.springLoads = true;
        return {new MacDayPagingControls(actions, options)};
    };
    m_header->reconfigure(header);

    MacMonthLensGrid::Config config;
    config.visibleMonth = month;
    config.selectedDay = m_model->drawnSelection();
    config.today = open;
    // The settled page draws the live lines; a page still turning draws its still.
    config.entries = m_model->liveMonth() == month && m_model->hasDrawn(month) ? m_model->cellEntries() : still(month);
    config.host = host();
    config.onSelect = [self](Date day) {
        if (!self)
            return;
        self->setFocus(Qt::MouseFocusReason);
        const Date shown = self->m_model->visibleMonth();
        if (const auto token = self->m_model->selectClickedDay(day)) {
            const int waited = QGuiApplication::styleHints()->mouseDoubleClickInterval();
            const int tokenValue = *token;
            QTimer::singleShot(waited, self, [self, tokenValue, shown, day] {
                if (self)
                    self->m_model->finishSpillClick(tokenValue, shown, day);
            });
        }
    };
    config.onOpen = [self](Date day) {
        if (self)
            self->openDay(day);
    };
    UserDefaults& defaults = m_deps.model.appDefaults ? *m_deps.model.appDefaults : appDefaults();
    config.showsTodos = macMonthShowsTodos(defaults);
    MacMonthLensPaging pagingView;
    pagingView.page = month;
    pagingView.onTurn = [self](int step) {
        if (self)
            self->m_model->stepMonth(step);
    };
    pagingView.onShown = [self](Date shownMonth) {
        if (self)
            self->m_model->setLiveMonth(shownMonth);
    };
    pagingView.stillEntries = [self](Date m) { return self ? self->still(m) : MacMonthDayEntries(); };
    pagingView.stillSelection = [self](Date m) { return self ? self->m_model->stillSelection(m) : std::nullopt; };
    pagingView.hasDrawn = [self](Date m) { return self && self->m_model->hasDrawn(m); };
    pagingView.isOneDrawing = [self](Date m) {
        if (!self)
            return false;
        return monthFacesMatch(self->still(m), self->m_model->cellEntries(),
                               monthGridDays(m, self->m_model->firstWeekday(), self->calendarOf()));
    };
    if (m_deps.scrollPaging)
        pagingView.installScrollPaging = macScrollPagingInstaller(*m_deps.scrollPaging, MacScrollPagingAxis::vertical);
    config.paging = std::move(pagingView);
    m_grid->setConfig(std::move(config));
    refreshFacts();
    publishFocusedValues();
}

} // namespace tev
