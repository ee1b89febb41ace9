#include "TevMac/Day/MacTodayPane.h"
#include "TevMac/Day/MacItemActions.h"

#include "Platform/Foundation/Clock.h"
#include "TevMac/Store/OpenDay.h"
#include "TevMac/Day/DayPageTitle.h"
#include "TevMac/Day/MacDatePopover.h"
#include "TevMac/Day/MacDayCompanionView.h"
#include "TevMac/Day/MacDayPageHead.h"
#include "TevMac/Day/MacOpenDayClock.h"
#include "TevMac/Day/MacPlanRow.h"
#include "TevMac/Day/MacPlanSettle.h"
#include "TevMac/Day/MacScrollPaging.h"
#include "TevMac/Kit/MacDayPagingControls.h"
#include "TevMac/Kit/MacPageCarousel.h"
#include "TevMac/Kit/MacPageHeadButtons.h"
#include "TevMac/Kit/MacPageHeader.h"
#include "TevMac/Kit/MacPageLayout.h"
#include "TevMac/Kit/MacRowDragging.h"
#include "TevMac/Kit/MacTexts.h"
#include "TevMac/Kit/MacTileBurst.h"
#include "TevMac/Models/CivilDay.h"
#include "TevMac/Store/DayOrderStore.h"
#include "TevMac/Store/LateCheckoutHour.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QFrame>
#include <QMimeData>
#include <QTimer>
#include <QVBoxLayout>

namespace tev {

namespace {

// The days a still may show around the shown day: the one before through the one after.
std::pair<QDate, QDate> todayPaneHeldDays(Date day)
{
    const QDate shown = civilDay(day);
    return {shown.addDays(-1), shown.addDays(1)};
}

// The months column reads the Day list's model through this face.
class TodayPaneCompanionPlan final : public MacDayCompanionPlan {
public:
    explicit TodayPaneCompanionPlan(MacDayPlanModel& model) : m_model(model) {}

    QStringList selection() const override
    {
        QStringList keys;
        for (const QString& key : m_model.listedKeys())
            if (m_model.selection().contains(key))
                keys.append(key);
        return keys;
    }
    QStringList actionKeys(const QString& key) const override
    {
        const std::set<QString> keys = m_model.actionKeys(key);
        QStringList ordered;
        for (const QString& listed : m_model.listedKeys())
            if (keys.count(listed) && !ordered.contains(listed))
                ordered.append(listed);
        return ordered.isEmpty() ? QStringList{key} : ordered;
    }
    std::vector<SetRow> selectedSetRows() const override
    {
        std::vector<SetRow> rows;
        for (const MacPlanSetRow& row : m_model.selectedSetRows())
            rows.push_back({row.item, row.completed, row.day});
        return rows;
    }
    std::vector<DayItem> rows() const override
    {
        const MacDayListedItems listed = m_model.listedItems();
        std::vector<DayItem> all = listed.pinned;
        all.insert(all.end(), listed.plan.begin(), listed.plan.end());
        return all;
    }
    bool isCompleted(const DayItem& item) const override { return m_model.isDone(item); }
    std::optional<QString> draggingRowId() const override { return m_model.draggingRowId(); }
    void clearDragState() override
    {
        m_model.setDraggingRowId(std::nullopt);
        m_model.setRowDropTarget(std::nullopt);
    }
    void moveEvent(const CalendarEvent& event, Date from, Date to) override { m_model.actions().moveEvent(event, from, to); }
    void moveTodo(const Todo& todo, Date to) override { m_model.actions().moveTodo(todo, to); }
    void moveRows(const std::vector<SetRow>& rows, Date to) override
    {
        std::vector<MacPlanSetRow> set;
        for (const SetRow& row : rows)
            set.push_back({row.item, row.completed, row.day});
        m_model.actions().moveRows(set, to);
    }

private:
    MacDayPlanModel& m_model;
};

} // namespace

MacTodayPane::MacTodayPane(Dependencies deps, QWidget* parent) : QWidget(parent), m_deps(std::move(deps))
{
    setObjectName(QStringLiteral("mac.calendar.today"));
    if (!m_deps.openDay)
        m_deps.openDay = [] { return currentOpenDay(); };
    if (!m_deps.post)
        m_deps.post = [this](std::function<void()> step) { QTimer::singleShot(0, this, std::move(step)); };
    const Calendar calendar = Calendar::current();
    const Date open = calendar.startOfDay(openDayNow());
    m_selectedDate = m_liveDay = m_knownOpenDay = open;

    if (!m_deps.actions.burst)
        m_deps.actions.burst = [this](const QString& itemId, Date day) {
            // The completion has just rebuilt the rows; their tiles are placed on the next turn,
            // so the burst goes to the pane's layer then.
            QPointer<MacTodayPane> self(this);
            const MacTileBurstKey key{itemId, civilDay(day)};
            QTimer::singleShot(0, this, [self, key] {
                if (MacTileBurstLayer* layer = self ? MacTileBurstLayer::enclosing(self) : nullptr)
                    layer->center().burst(key);
            });
        };
    m_model = std::make_unique<MacDayPlanModel>(true, m_deps.actions);
    m_companionPlan = std::make_unique<TodayPaneCompanionPlan>(*m_model);
    m_companion = std::make_unique<MacDayCompanion>(m_deps.events, m_deps.todoDueDates, m_companionPlan.get());
    m_companion->setDay(m_selectedDate, open);
    // The column's dots are there from the start and follow sync, calendar and open-day changes.
    m_companion->startObserving(m_deps.openDayClock, m_deps.sleepClock);
    m_companion->refreshTodoDays();

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);

    // The day page reports itself to the trail as "day"; right-clicks select rows before their
    // menus open (the pane keeps a selector when the window gives none).
    if (!m_deps.listConfig.trail)
        m_deps.listConfig.trail = m_deps.actions.trail;
    if (!m_deps.listConfig.trailView)
        m_deps.listConfig.trailView = QStringLiteral("day");
    if (!m_deps.listConfig.rightClicks) {
        m_rightClicks = std::make_unique<MacRightClickSelector>();
        m_deps.listConfig.rightClicks = m_rightClicks.get();
    }
    m_list = new MacDayPlanList(*m_model, m_deps.list, m_deps.listConfig);
    m_list->setDay(m_liveDay);

    MacPageCarousel::Config carousel;
    carousel.neighbour = [](QDate day, int step) { return std::optional<QDate>(day.addDays(step)); };
    carousel.onTurn = [this](int step) { shiftDay(step); };
    carousel.still = [this](QDate page, int) { return makeStill(page); };
    // Yesterday's and tomorrow's stills are made while the day rests, so a step starts sliding
    // at once.
    carousel.preparesNeighbourStills = true;
    if (m_deps.scrollPaging)
        carousel.installScrollPaging = macScrollPagingInstaller(*m_deps.scrollPaging);
    m_carousel = new MacPageCarousel(carousel, m_list, civilDay(m_selectedDate));
    connect(m_carousel, &MacPageCarousel::shownChanged, this, [this](QDate shown) {
        if (const auto day = dateOfCivilDay(shown))
            setLiveDay(*day);
    });

    MacPageLayout::Options page;
    page.hasCompanion = true;
    page.showsCompanion = true;
    page.proportion = MacPageLayoutRule::Proportion::fixedInspector;
    page.listName = title();
    m_page = new MacPageLayout(page, m_carousel, [this]() -> QWidget* {
        auto* column = new MacDayCompanionView(
            *m_companion, m_deps.openDay(), std::nullopt, [this](Date day) { pick(day); },
            [this] { m_list->setFocus(Qt::OtherFocusReason); });
        return column;
    });

    configureHeader();
    m_layout->addWidget(m_page, 1);

    // The stills of yesterday and tomorrow draw from the timeline store, held while shown.
    if (m_deps.timelineStore)
        m_timelineHold = new MacTimelineStoreHold(this, *m_deps.timelineStore, todayPaneHeldDays(m_selectedDate),
                                                  civilDay(m_selectedDate), m_deps.todosRevision());

    m_observer = new MacOpenDayObserver([this] { reconcileOpenDay(); }, this, m_deps.openDayClock, m_deps.sleepClock);
}

MacTodayPane::~MacTodayPane()
{
    withdrawDayNavigation();
    // The list and the companion view read the model and the companion: they go first.
    delete m_page;
    m_page = nullptr;
}

MacDayNavigationActions MacTodayPane::dayNavigation()
{
    MacDayNavigationActions actions =
        MacPagingActions::through(this, MacPagingUnit::day, &MacTodayPane::shiftDay, &MacTodayPane::goToToday);
    actions.isOnToday = Calendar::current().isDate(m_selectedDate, openDayNow());
    return actions;
}

QString MacTodayPane::title() const
{
    return dayPageTitle(m_selectedDate, openDayNow(), m_deps.birthday(), Calendar::current());
}

QString MacTodayPane::dateLine() const
{
    const Calendar calendar = Calendar::current();
    const Date open = openDayNow();
    return dayPageDateLine(m_selectedDate, open, dayPageTitleForm(m_selectedDate, open, calendar), calendar);
}

void MacTodayPane::setSelectedDate(Date day)
{
    const Date start = Calendar::current().startOfDay(day);
    if (start == m_selectedDate)
        return;
    m_selectedDate = start;
    m_companion->setDay(start, Calendar::current().startOfDay(openDayNow()));
    m_carousel->setPage(civilDay(start));
    if (m_timelineHold) {
        m_timelineHold->setAnchor(civilDay(start));
        m_timelineHold->setDays(todayPaneHeldDays(start));
    }
    configureHeader();
    publishLensDay();
    passEntries();
    emit selectedDateChanged();
    emit navigationChanged();
}

void MacTodayPane::setLiveDay(Date day)
{
    m_liveDay = Calendar::current().startOfDay(day);
    m_list->setDay(m_liveDay);
    m_list->setRowsAreThePagesDay(m_liveDay == m_selectedDate);
    passEntries();
}

void MacTodayPane::shiftDay(int days)
{
    if (const auto next = Calendar::current().date(CalendarComponent::day, days, m_selectedDate))
        setSelectedDate(*next);
}

void MacTodayPane::goToToday()
{
    const Date open = openDayNow();
    if (Calendar::current().isDate(m_selectedDate, open)) {
        ++m_headRequest;
        m_list->scrollToHead();
        return;
    }
    setSelectedDate(open);
}

void MacTodayPane::pick(Date day)
{
    setSelectedDate(day);
}

void MacTodayPane::pickFromPopover(Date day)
{
    m_goingToDate = false;
    pick(day);
}

void MacTodayPane::goToDate()
{
    if (m_goingToDate || !m_header)
        return;
    m_goingToDate = true;
    auto* popup = new QFrame(this, Qt::Popup);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(popup);
    MacPageDateLine line;
    line.selected = civilDay(m_selectedDate);
    QPointer<MacTodayPane> self(this);
    QPointer<QFrame> hold(popup);
    QWidget* content = macDayDatePopoverFactory()(line, [self, hold](QDate picked) {
        if (self)
            if (const auto day = dateOfCivilDay(picked))
                self->pickFromPopover(*day);
        if (hold)
            hold->close();
    });
    layout->addWidget(content);
    connect(popup, &QObject::destroyed, this, [self] {
        if (self)
            self->m_goingToDate = false;
    });
    const QPoint anchor = m_header->mapToGlobal(QPoint(m_header->width() - popup->sizeHint().width(), m_header->height()));
    popup->move(anchor);
    popup->show();
}

void MacTodayPane::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_appeared) {
        m_appeared = true;
        appear();
    }
    // The Go menu pages this pane while it shows.
    if (window() != this) {
        MacFocusedValues& values = MacFocusedValues::of(window());
        values.dayNavigation = dayNavigation();
        values.dayNavigationPublisher = this;
        values.publish();
    }
}

void MacTodayPane::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    withdrawDayNavigation();
}

void MacTodayPane::withdrawDayNavigation()
{
    MacFocusedValues* values = window() != this ? MacFocusedValues::find(this) : nullptr;
    if (!values || values->dayNavigationPublisher != this)
        return;
    values->dayNavigation.reset();
    values->dayNavigationPublisher = nullptr;
    values->publish();
}

void MacTodayPane::appear()
{
    // The list was read when the pane was made: it reads again only what changed since.
    reconcileOpenDay(Reread::ifChanged);
    if (const auto handoff = m_deps.nav.takeOneDayHandoff()) {
        const Calendar calendar = Calendar::current();
        if (calendar.isDate(handoff->first, handoff->second))
            setSelectedDate(openDayNow());
        else
            setSelectedDate(handoff->first);
    }
    takeNavigationRequests();
    m_carousel->setShown(civilDay(m_selectedDate));
    setLiveDay(m_selectedDate);
    publishLensDay();
    focusListSoon();
}

void MacTodayPane::reconcileOpenDay()
{
    reconcileOpenDay(Reread::always);
}

void MacTodayPane::reconcileOpenDay(Reread reread)
{
    const Calendar calendar = Calendar::current();
    const Date open = calendar.startOfDay(openDayNow());
    const bool wasOnOpenDay = calendar.isDate(m_selectedDate, m_knownOpenDay);
    m_knownOpenDay = open;
    if (calendar.startOfDay(m_selectedDate) < open || (wasOnOpenDay && !calendar.isDate(m_selectedDate, open))) {
        setSelectedDate(open);
        return;
    }
    m_companion->setDay(m_selectedDate, open);
    ++m_refreshToken;
    // The title may now read differently (tomorrow became today) and the list rereads.
    configureHeader();
    if (reread == Reread::ifChanged)
        m_list->rereadIfChanged();
    else
        m_list->driver().reloadEvents();
    emit navigationChanged();
}

void MacTodayPane::takeNavigationRequests()
{
    if (const auto day = m_deps.nav.takeCalendarDayRequest()) {
        const Date start = Calendar::current().startOfDay(*day);
        setSelectedDate(start);
        if (const auto todo = m_deps.nav.takeCalendarSelectionRequest())
            m_model->selectTodoWhenListed(*todo, start);
        focusListSoon();
    }
    if (m_deps.nav.takeQuickAddTodoRequest())
        m_entryRequested = true;
    if (m_deps.nav.takeNewEventRequest())
        m_eventEntryRequested = true;
    passEntries();
}

void MacTodayPane::passEntries()
{
    // Entries reach the list only while it is live on the selected day; a turn still under way
    // keeps them owed.
    if (m_liveDay != m_selectedDate)
        return;
    if (m_entryRequested) {
        m_entryRequested = false;
        m_list->startEntry();
    }
    if (m_eventEntryRequested) {
        m_eventEntryRequested = false;
        m_list->startEventEntry();
    }
}

void MacTodayPane::publishLensDay()
{
    const Calendar calendar = Calendar::current();
    m_deps.nav.setOneDayLensDay(calendar.startOfDay(m_selectedDate), calendar.startOfDay(openDayNow()));
}

void MacTodayPane::focusListSoon()
{
    if (m_entryRequested || m_eventEntryRequested)
        return;
    QPointer<MacDayPlanList> list(m_list);
    m_deps.post([list] {
        if (list)
            list->setFocus(Qt::OtherFocusReason);
    });
}

void MacTodayPane::configureHeader()
{
    MacPageDateLine line;
    line.selected = civilDay(m_selectedDate);
    QPointer<MacTodayPane> self(this);
    line.onPick = [self](QDate picked) {
        if (self)
            if (const auto day = dateOfCivilDay(picked))
                self->pick(*day);
    };
    MacDayPageHeadHooks hooks;
    hooks.navigation = [self] { return self ? std::optional(self->dayNavigation()) : std::nullopt; };
    hooks.requestNewTodo = [self] {
        if (self)
            self->m_deps.nav.requestNewTodo();
    };
    hooks.requestNewEvent = [self] {
        if (self)
            self->m_deps.nav.requestNewEvent();
    };
    MacPageHeader::Config config = macDayPageHeadConfig({title(), dateLine(), line, openDayNow()}, std::move(hooks));
    // The head is built once; another day only changes its words.
    if (m_header) {
        m_header->reconfigure(std::move(config));
        return;
    }
    auto* header = new MacPageHeader(std::move(config));
    // Plan rows dropped on the head go to the head of the list.
    m_headDrop = new MacPlanHeadDrop(*m_model, header);
    m_layout->insertWidget(0, header);
    m_header = header;
}

void MacTodayPane::todosChanged()
{
    if (m_timelineHold)
        m_timelineHold->setTodosRevision(m_deps.todosRevision());
    if (m_madeOwnStill) {
        m_madeOwnStill = false;
        m_carousel->dropPreparedStills();
    }
}

QWidget* MacTodayPane::makeStill(QDate page)
{
    if (const std::optional<Date> day = dateOfCivilDay(page); day && m_deps.still) {
        if (QWidget* still = m_deps.still(*day, m_list->viewport()->size())) {
            still->setObjectName(QStringLiteral("mac.calendar.today.still"));
            still->setAttribute(Qt::WA_TransparentForMouseEvents);
            still->setFocusPolicy(Qt::NoFocus);
            return still;
        }
    }
    // A still of a neighbouring day: its to-dos as numbered rows in the stored order, or its
    // empty-day line; drawn like the live list, taking no input.
    m_madeOwnStill = true;
    auto* still = new QWidget;
    still->setObjectName(QStringLiteral("mac.calendar.today.still"));
    still->setAttribute(Qt::WA_TransparentForMouseEvents);
    still->setFocusPolicy(Qt::NoFocus);
    auto* layout = new QVBoxLayout(still);
    layout->setContentsMargins(36, 0, 36, 40);
    layout->setSpacing(0);
    const Calendar calendar = Calendar::current();
    const std::optional<Date> day = dateOfCivilDay(page);
    std::vector<DayItem> items;
    if (day && (m_deps.list.todos || m_deps.list.todosOnDay) && m_deps.list.dayOrder) {
        const std::vector<Todo> due = MacDayPlanDriver::dueOn(m_deps.list, *day, calendar);
        items = m_deps.list.dayOrder->orderedItems(*day, due, {}, std::nullopt, false);
    }
    // A still shows the head of the day: rows below the list's height are never seen, and a
    // row is at least its tile's height.
    const std::size_t fits = std::size_t(std::max(1, m_list->viewport()->height() / 32 + 1));
    int number = 0;
    for (const DayItem& item : items) {
        if (std::size_t(number) >= fits)
            break;
        auto* row = new MacPlanRow(m_model->actions(), item, *day, still);
        row->setNumber(++number);
        if (const Todo* todo = item.asTodo()) {
            row->setCompleted(todo->isCompleted);
            // The still shows the runs the live list will show on that day.
            if (m_deps.list.run)
                row->setRun(m_deps.list.run(*todo, *day));
        }
        layout->addWidget(row);
    }
    if (items.empty() && day)
        layout->addWidget(new MacEmptyState(QStringLiteral("sun.max"),
                                            emptyDayLine(*day, m_list->now(), calendar,
                                                         m_deps.listConfig.boundaryHour
                                                             ? m_deps.listConfig.boundaryHour()
                                                             : lateCheckoutHour()),
                                            std::nullopt, still));
    layout->addStretch(1);
    return still;
}

std::optional<MacRowDropTarget> MacTodayPane::headDropTarget() const
{
    return m_headDrop ? m_headDrop->target() : std::nullopt;
}

bool MacTodayPane::dropRowOnHead(const QString& key)
{
    return m_headDrop && m_headDrop->drop(key);
}

} // namespace tev
