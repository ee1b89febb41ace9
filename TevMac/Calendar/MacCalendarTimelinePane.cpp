#include "TevMac/Calendar/MacCalendarTimelinePane.h"

#include "TevMac/Calendar/MacTimelineJumper.h"
#include "TevMac/Calendar/MacTimelinePlanColumn.h"
#include "TevMac/Calendar/MacTimelineResultRow.h"
#include "TevMac/Calendar/MacTimelineReachRule.h"
#include "TevMac/Calendar/MacTimelineStore.h"
#include "TevMac/Calendar/MacTimelineTurn.h"
#include "TevMac/Calendar/MacTimelineVoice.h"
#include "TevMac/Day/DayPageTitle.h"
#include "TevMac/Day/MacDatePopover.h"
#include "TevMac/Day/MacDayPageHead.h"
#include "TevMac/Day/MacItemActions.h"
#include "TevMac/Day/MacOpenDayClock.h"
#include "TevMac/Kit/MacAnnounce.h"
#include "TevMac/Kit/MacDayPagingControls.h"
#include "TevMac/Kit/MacEnvironment.h"
#include "TevMac/Kit/MacKitAccessible.h"
#include "TevMac/Kit/MacKitPainting.h"
#include "TevMac/Kit/MacMotion.h"
#include "TevMac/Kit/MacPageHeadButtons.h"
#include "TevMac/Kit/MacPageHeader.h"
#include "TevMac/Kit/MacRewindPanel.h"
#include "TevMac/Kit/MacRewindWheel.h"
#include "TevMac/Kit/MacSearchField.h"
#include "TevMac/Kit/MacSystemBeep.h"
#include "TevMac/Kit/MacTexts.h"
#include "TevMac/Kit/MacTrailReporters.h"
#include "TevMac/Kit/TevFontMemo.h"
#include "TevMac/Models/CalendarRewind.h"
#include "TevMac/Models/CivilDay.h"
#include "TevMac/Store/OpenDay.h"
#include "TevMac/Theme/ThemeEnvironmentValues.h"
#include "TevMac/Theme/ThemeShapeStyles.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QTimer>
#include <QVBoxLayout>

namespace tev {

namespace {

bool timelineIsBlank(const QString& text)
{
    return !MacTimelineSearchRule::trimmedQuery(text).has_value();
}

} // namespace

MacCalendarTimelinePane::MacCalendarTimelinePane(Dependencies deps, QWidget* parent)
    : QWidget(parent), m_deps(std::move(deps)), m_knownTimeZone(TimeZone::current())
{
    setObjectName(QStringLiteral("mac.calendar.timeline"));
    if (!m_deps.openDay)
        m_deps.openDay = [] { return currentOpenDay(); };
    if (!m_deps.post)
        m_deps.post = [this](std::function<void()> step) { QTimer::singleShot(0, this, std::move(step)); };
    if (!m_deps.voiceOverRunning)
        m_deps.voiceOverRunning = [] { return QAccessible::isActive(); };
    m_store = m_deps.store ? m_deps.store : MacTimelineStore::shared();
    const Calendar calendar = Calendar::current();
    m_openDay = calendar.startOfDay(openDayNow());
    m_turn = new MacTimelineTurn(m_openDay, this);
    m_jumper = new MacTimelineJumper(m_deps.sleepClock, this);
    m_model = std::make_unique<MacDayPlanModel>(false, m_deps.actions);

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);

    // The plan column: the day's live list.
    if (!m_deps.listConfig.trail)
        m_deps.listConfig.trail = m_deps.actions.trail;
    if (!m_deps.listConfig.trailView)
        m_deps.listConfig.trailView = QStringLiteral("timeline");
    if (!m_deps.listConfig.rightClicks) {
        m_rightClicks = std::make_unique<MacRightClickSelector>();
        m_deps.listConfig.rightClicks = m_rightClicks.get();
    }
    MacTimelinePlanColumn::Dependencies column;
    column.list = m_deps.list;
    column.listConfig = m_deps.listConfig;
    column.preview = m_deps.preview;
    column.previews = MacTimelinePreviewSource::of(store());
    m_planColumn = new MacTimelinePlanColumn(*m_turn, *m_model, std::move(column));
    m_planColumn->setObjectName(QStringLiteral("mac.calendar.timeline.plan"));
    m_list = &m_planColumn->list();
    // The day's list may grow wider here than on the Day page.
    MacEnvironment::set<MacEnv::PageListMaxWidth>(m_planColumn, 860.0);
    m_planColumn->installEventFilter(this);

    // The side panel: figures and the wheel, or the search results.
    m_figures = new MacRewindFigures;
    m_resultsScroll = new MacRewindResultsScroll;
    m_resultsScroll->setObjectName(QStringLiteral("mac.calendar.timeline.results"));
    m_resultsScroll->setFocusPolicy(Qt::StrongFocus);
    m_resultsScroll->setAccessibleName(QCoreApplication::translate("Timeline", "Search results"));
    m_resultsScroll->installEventFilter(this);
    m_resultsContent = new QWidget;
    auto* resultsLayout = new QVBoxLayout(m_resultsContent);
    resultsLayout->setContentsMargins(0, 20, 0, 20);
    resultsLayout->setSpacing(0);
    resultsLayout->addStretch(1);
    m_resultsScroll->setWidget(m_resultsContent);
    // The hits lie on the panel's card, not on a ground of their own.
    m_resultsContent->setAutoFillBackground(false);

    auto* wheelColumn = new QWidget;
    auto* wheelLayout = new QVBoxLayout(wheelColumn);
    wheelLayout->setContentsMargins(0, 0, 0, 0);
    wheelLayout->setSpacing(8);
    auto* pillRow = new QWidget;
    auto* pillLayout = new QHBoxLayout(pillRow);
    pillLayout->setContentsMargins(0, 0, 0, 0);
    pillLayout->addStretch(1);
    m_todayPill = new MacGoToTodayPill(pillRow);
    pillLayout->addWidget(m_todayPill);
    pillRow->setFixedHeight(m_todayPill->sizeHint().height());
    connect(m_todayPill, &MacPlainButton::clicked, this, [this] {
        turnTo(m_openDay, true, false);
        m_wheel->setFocus(Qt::OtherFocusReason);
    });
    m_wheel = new MacRewindWheel(nullptr, m_deps.sleepClock);
    m_wheel->setObjectName(QStringLiteral("mac.calendar.timeline.wheel"));
    m_wheel->setToolTip(QCoreApplication::translate(
        "Timeline", "Scroll to turn the wheel. Hold Alt to go a month at a time. Shift+Up and Shift+Down go to the "
                    "previous or next planned day."));
    m_wheel->setNeedleFraction(0.5);
    m_wheel->setShiftJumpsToMarkedDays(false);
    m_wheel->onSelect = [this](Date day) { m_turn->pick(day); };
    m_wheel->onPhaseChange = [this](MacRewindWheelPhase phase) { setPhase(phase); };
    m_wheel->onVisibleDaysChange = [this](Date first, Date last) {
        if (m_holding)
            store().moveNeedle(first, last, m_turn->needleDay());
    };
    m_wheel->onEscape = [this] { escapeFromWheel(); };
    m_wheel->onUnhandledKey = [this](QKeyEvent* event) {
        if (handleJumpKey(event))
            return true;
        if (event->type() == QEvent::KeyPress && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter))
            return returnOnWheel();
        return false;
    };
    m_wheel->onFocusChange = [this](bool focused) {
        if (!focused)
            m_jumper->release();
    };
    wheelLayout->addWidget(pillRow);
    wheelLayout->addWidget(m_wheel, 1);

    MacRewindPanel::Options panel;
    panel.prompt = QCoreApplication::translate("Timeline", "Search the timeline");
    panel.onMoveDown = [this] { enterResults(); };
    panel.onEscape = [this] { closeSearch(); };
    m_panel = new MacRewindPanel(std::move(panel), m_figures, m_resultsScroll, wheelColumn);
    connect(m_panel, &MacRewindPanel::queryChanged, this, &MacCalendarTimelinePane::queryChanged);
    connect(m_panel, &MacRewindPanel::searchFocusChanged, this, &MacCalendarTimelinePane::searchFocusChanged);
    auto* panelSlot = new QWidget;
    auto* panelLayout = new QVBoxLayout(panelSlot);
    panelLayout->setContentsMargins(0, 0, 36, 28);
    panelLayout->addWidget(m_panel);

    auto* columns = new QWidget;
    auto* split = new MacRewindColumnsLayout(columns);
    split->addWidget(m_planColumn);
    split->addWidget(panelSlot);

    configureHeader();
    m_layout->addWidget(columns, 1);

    connect(m_turn, &MacTimelineTurn::needleDayChanged, this, [this] { needleMoved(); });
    connect(m_turn, &MacTimelineTurn::planDayChanged, this, [this] { planMoved(); });
    MacTimelineStore* held = &store();
    connect(held, &MacTimelineStore::markedDaysChanged, this, [this] { m_wheel->setMarkedDays(store().markedDays()); });
    connect(held, &MacTimelineStore::dayCountsChanged, this, [this] { m_wheel->setDayWeights(store().dayCounts()); });
    connect(held, &MacTimelineStore::generationChanged, this, [this] {
        if (isVisible())
            refreshFigures();
    });
    wireJumper();
    refreshWheel();
    m_observer = new MacOpenDayObserver([this] { handleOpenDayChange(); }, this, m_deps.openDayClock, m_deps.sleepClock);
    if (m_deps.actions.trail)
        m_searchScreen = new MacAnalyticsScreenReporter(this, *m_deps.actions.trail, QStringLiteral("timeline_search"), false);
}

MacCalendarTimelinePane::~MacCalendarTimelinePane()
{
    withdrawValues();
    // The store may already be gone when the window closes with the program.
    if (m_holding && m_store)
        m_store->release();
    if (m_poolRead)
        *m_poolRead = true;
    m_jumper->stop();
    // The list reads the model and the right-click selector: the views go before them.
    delete m_observer;
    m_observer = nullptr;
    qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
}

MacTimelineStore& MacCalendarTimelinePane::store() const
{
    return *m_store;
}

Date MacCalendarTimelinePane::needleDay() const
{
    return m_turn->needleDay();
}

Date MacCalendarTimelinePane::planDay() const
{
    return m_turn->planDay();
}

bool MacCalendarTimelinePane::needleIsOnOpenDay() const
{
    return Calendar::current().isDate(m_turn->needleDay(), m_openDay, CalendarComponent::day);
}

QString MacCalendarTimelinePane::dayTitle() const
{
    const Calendar calendar = Calendar::current();
    if (needleIsOnOpenDay())
        return dayPageTitle(m_turn->needleDay(), m_openDay, m_deps.birthday(), calendar);
    return CalendarRewind::title(CalendarRewind::relation(m_turn->needleDay(), m_openDay, calendar));
}

QString MacCalendarTimelinePane::dateLine() const
{
    return timelineDateLine(m_turn->needleDay(), m_openDay, Calendar::current());
}

QString MacCalendarTimelinePane::query() const
{
    return m_panel->query();
}

QWidget* MacCalendarTimelinePane::resultsList() const
{
    return m_resultsScroll;
}

MacDayNavigationActions MacCalendarTimelinePane::dayNavigation()
{
    MacDayNavigationActions actions = MacPagingActions::through(this, MacPagingUnit::day, &MacCalendarTimelinePane::stepDays,
                                                                &MacCalendarTimelinePane::goToToday);
    actions.canGoForward = !m_days.dates.empty() && m_turn->needleDay() < m_days.dates.back();
    actions.isOnToday = needleIsOnOpenDay();
    return actions;
}

MacRewindFindActions MacCalendarTimelinePane::findActions()
{
    MacRewindFindActions actions;
    QPointer<MacCalendarTimelinePane> self(this);
    actions.focusSearch = [self] {
        if (self)
            self->focusSearch();
    };
    if (!timelineIsBlank(query()) && !m_results.empty()) {
        actions.next = [self] {
            if (self)
                self->moveChoice(1);
        };
        actions.previous = [self] {
            if (self)
                self->moveChoice(-1);
        };
    }
    return actions;
}

// ---- Moves

void MacCalendarTimelinePane::turnTo(Date day, bool announce, bool fromJumper)
{
    const Calendar calendar = Calendar::current();
    const Date target = m_reach ? m_reach->clamp(day, calendar) : calendar.startOfDay(day);
    m_turn->moveNeedle(target, calendar);
    if (!fromJumper)
        m_jumper->stop();
    if (announce)
        announceDay(target);
}

void MacCalendarTimelinePane::stepDays(int days)
{
    if (const std::optional<Date> day = MacTimelineReachRule::step(m_turn->needleDay(), days, m_reach, Calendar::current()))
        turnTo(*day, true, false);
    else
        macSystemBeep();
}

void MacCalendarTimelinePane::goToToday()
{
    turnTo(m_openDay, true, false);
}

void MacCalendarTimelinePane::escapeFromWheel()
{
    if (needleIsOnOpenDay()) {
        m_planColumn->focusList();
        return;
    }
    goToToday();
}

bool MacCalendarTimelinePane::returnOnWheel()
{
    if (!m_turn->isSettled())
        return false;
    m_planColumn->focusList();
    return true;
}

void MacCalendarTimelinePane::jumpPlannedDay(bool forward)
{
    m_jumper->cancelInFlight();
    m_jumper->jump(forward, false);
}

bool MacCalendarTimelinePane::handleJumpKey(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Up && event->key() != Qt::Key_Down)
        return false;
    if (event->type() == QEvent::KeyRelease) {
        if (event->isAutoRepeat() || !m_jumper->isHolding())
            return false;
        m_jumper->release();
        return true;
    }
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (mods != Qt::ShiftModifier || !m_reach)
        return false;
    const bool forward = event->key() == Qt::Key_Down;
    if (event->isAutoRepeat()) {
        m_jumper->holdStep(forward);
    } else {
        m_jumper->cancelInFlight();
        m_jumper->jump(forward, false);
    }
    return true;
}

void MacCalendarTimelinePane::wireJumper()
{
    QPointer<MacCalendarTimelinePane> self(this);
    m_jumper->currentDay = [this] { return m_turn->needleDay(); };
    m_jumper->find = [self](Date from, bool forward, MacTimelineJumper::Found done) {
        if (!self || !self->m_reach) {
            done(std::nullopt);
            return;
        }
        self->store().plannedDay(from, forward, *self->m_reach, std::move(done));
    };
    m_jumper->land = [this](Date day, bool announce) { turnTo(day, announce, true); };
    m_jumper->nothing = [] { macSystemBeep(); };
    m_jumper->holding = [this](bool held) { setJumpHeld(held); };
    m_jumper->announce = [this](Date day) { announceDay(day); };
}

void MacCalendarTimelinePane::setJumpHeld(bool held)
{
    m_jumpHeld = held;
    updateTurning();
}

void MacCalendarTimelinePane::setPhase(MacRewindWheelPhase phase)
{
    m_wheelTurning = phase == MacRewindWheelPhase::turning;
    if (m_wheelTurning) {
        m_jumper->stop();
        m_wheel->setFocus(Qt::OtherFocusReason);
    }
    updateTurning();
}

void MacCalendarTimelinePane::updateTurning()
{
    const bool turning = m_wheelTurning || m_jumpHeld;
    m_turn->setTurning(turning);
    store().setTurning(turning);
    if (turning)
        return;
    if (std::exchange(m_entryAtRest, false))
        m_entryRequested = true;
    if (std::exchange(m_eventEntryAtRest, false))
        m_eventEntryRequested = true;
    passEntries();
}

void MacCalendarTimelinePane::passEntries()
{
    if (!m_turn->isSettled())
        return;
    if (std::exchange(m_entryRequested, false))
        m_planColumn->startEntry();
    if (std::exchange(m_eventEntryRequested, false))
        m_planColumn->startEventEntry();
}

void MacCalendarTimelinePane::needleMoved()
{
    if (m_holding)
        store().followNeedle(m_turn->needleDay());
    publishLensDay();
    configureHeader(true);
    refreshWheel();
    publishValues();
    emit navigationChanged();
}

void MacCalendarTimelinePane::planMoved()
{
    // The plan column follows the turn itself; entries wait for its live list.
    passEntries();
}

void MacCalendarTimelinePane::refreshWheel()
{
    const Calendar calendar = Calendar::current();
    m_wheel->setCalendar(calendar);
    m_wheel->setOpenDay(m_openDay);
    m_wheel->setHighlightDay(m_openDay);
    m_wheel->setAnchor(m_days, m_turn->needleDay());
    m_wheel->setAccessibleDay(QCoreApplication::translate("Timeline", "Timeline"),
                              timelineSpokenDay(m_turn->needleDay(), m_openDay, calendar));
    // The pill comes and goes in place, scaled and faded, while the page is on screen.
    m_todayPill->setPresent(!needleIsOnOpenDay(), !m_appearing);
}

void MacCalendarTimelinePane::refreshFigures()
{
    const MacTimelineStore::DoneFigures done = store().doneFigures(m_openDay, m_deps.todos(), m_deps.todosRevision());
    m_figures->setFigures(timelineFigures(int(done.todosDone), int(done.eventsDone), int(done.doneInMonth)));
}

void MacCalendarTimelinePane::announceDay(Date day)
{
    if (!m_deps.voiceOverRunning())
        return;
    macAnnounce(m_figures, timelineSpokenDay(day, m_openDay, Calendar::current()));
}

// ---- Reach

void MacCalendarTimelinePane::applyReach(const MacTimelineReach& reach)
{
    if (m_reach && *m_reach == reach)
        return;
    m_reach = reach;
    store().setReach(reach);
    MacRewindDays days;
    days.dates = reach.days(Calendar::current());
    m_days = std::move(days);
    refreshWheel();
    // The date line's bounds and the forward chevron follow the days.
    if (m_header)
        configureHeader();
}

void MacCalendarTimelinePane::widenReach(const MacTimelineReach& computed)
{
    if (const std::optional<MacTimelineReach> wide = MacTimelineReachRule::widened(m_reach, computed))
        applyReach(*wide);
}

// ---- Lifecycle

void MacCalendarTimelinePane::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        appear();
}

void MacCalendarTimelinePane::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The window turned dark or light: the hits' day lines take the new ink.
    if (event->type() == QEvent::PaletteChange && !timelineIsBlank(query()))
        rebuildResultRows();
}

void MacCalendarTimelinePane::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        disappear();
}

void MacCalendarTimelinePane::appear()
{
    // The page comes on screen as it stands: the head and the pill do not animate into it.
    const QScopedValueRollback appearing(m_appearing, true);
    const Calendar calendar = Calendar::current();
    m_openDay = calendar.startOfDay(openDayNow());
    wireJumper();
    applyReach(MacTimelineReachRule::fromTodos(m_openDay, m_deps.todos(), calendar));
    if (!m_holding) {
        m_holding = true;
        store().hold();
    }
    store().setLatestTodos(m_deps.todos(), m_deps.todosRevision());
    Date landing = m_openDay;
    if (const auto handoff = m_deps.nav.takeOneDayHandoff()) {
        const Date day = calendar.isDate(handoff->first, handoff->second, CalendarComponent::day) ? m_openDay : handoff->first;
        landing = m_reach ? m_reach->clamp(day, calendar) : calendar.startOfDay(day);
    }
    m_turn->jump(landing, calendar);
    store().followNeedle(landing);
    refreshWheel();
    configureHeader();
    refreshFigures();
    consumeNavRequests();
    publishLensDay();
    publishValues();
    focusWheelSoon();
}

void MacCalendarTimelinePane::disappear()
{
    if (m_holding) {
        m_holding = false;
        store().release();
    }
    m_jumper->stop();
    if (m_poolRead) {
        *m_poolRead = true;
        m_poolRead.reset();
    }
    withdrawValues();
}

void MacCalendarTimelinePane::focusWheelSoon()
{
    QPointer<MacRewindWheel> wheel(m_wheel);
    m_deps.post([wheel] {
        if (wheel && wheel->isVisible())
            wheel->setFocus(Qt::OtherFocusReason);
    });
}

void MacCalendarTimelinePane::consumeNavRequests()
{
    const Calendar calendar = Calendar::current();
    if (const std::optional<Date> request = m_deps.nav.calendarDayRequest()) {
        const Date day = calendar.startOfDay(*request);
        if (m_reach && !MacTimelineReachRule::contains(*m_reach, day, calendar)) {
            // The Day page shows it, and takes the new-entry requests too.
            m_deps.nav.goToDayPage();
            return;
        }
        m_deps.nav.clearCalendarDayRequest();
        turnTo(day, true, false);
        if (const std::optional<Uuid> todo = m_deps.nav.takeCalendarSelectionRequest())
            m_model->selectTodoWhenListed(*todo, day);
    }
    const bool turning = m_turn->phase() == MacRewindWheelPhase::turning;
    if (m_deps.nav.takeQuickAddTodoRequest())
        (turning ? m_entryAtRest : m_entryRequested) = true;
    if (m_deps.nav.takeNewEventRequest())
        (turning ? m_eventEntryAtRest : m_eventEntryRequested) = true;
    passEntries();
}

void MacCalendarTimelinePane::publishLensDay()
{
    const Calendar calendar = Calendar::current();
    m_deps.nav.setOneDayLensDay(calendar.startOfDay(m_turn->needleDay()), calendar.startOfDay(m_openDay));
}

void MacCalendarTimelinePane::publishValues()
{
    if (!isVisible() || window() == this)
        return;
    MacFocusedValues& values = MacFocusedValues::of(window());
    values.dayNavigation = dayNavigation();
    values.dayNavigationPublisher = this;
    QPointer<MacCalendarTimelinePane> self(this);
    values.timelineJumps = MacTimelineJumpActions {[self] {
                                                       if (self)
                                                           self->jumpPlannedDay(false);
                                                   },
                                                   [self] {
                                                       if (self)
                                                           self->jumpPlannedDay(true);
                                                   }};
    values.rewindFind = findActions();
    values.publish();
}

void MacCalendarTimelinePane::withdrawValues()
{
    MacFocusedValues* values = window() != this ? MacFocusedValues::find(this) : nullptr;
    if (!values || values->dayNavigationPublisher != this)
        return;
    values->dayNavigation.reset();
    values->dayNavigationPublisher = nullptr;
    values->timelineJumps.reset();
    values->rewindFind.reset();
    values->publish();
}

void MacCalendarTimelinePane::todosChanged()
{
    if (m_holding)
        store().setLatestTodos(m_deps.todos(), m_deps.todosRevision());
    widenReach(MacTimelineReachRule::fromTodos(m_openDay, m_deps.todos(), Calendar::current()));
    m_list->driver().reload();
    if (!timelineIsBlank(query()))
        refreshResults();
    if (isVisible())
        refreshFigures();
}

void MacCalendarTimelinePane::handleOpenDayChange()
{
    const Calendar calendar = Calendar::current();
    const Date newOpen = calendar.startOfDay(openDayNow());
    if (TimeZone::current() == m_knownTimeZone) {
        if (calendar.isDate(newOpen, m_openDay, CalendarComponent::day)) {
            ++m_refreshToken;
            m_list->driver().reloadEvents();
            return;
        }
        const bool wasOnOpenDay = needleIsOnOpenDay();
        const Date target = wasOnOpenDay ? newOpen : calendar.startOfDay(m_turn->needleDay());
        m_openDay = newOpen;
        widenReach(MacTimelineReachRule::fromTodos(newOpen, m_deps.todos(), calendar));
        if (m_holding)
            store().setLatestTodos(m_deps.todos(), m_deps.todosRevision());
        if (target != m_turn->needleDay())
            turnTo(target, false, false);
        publishLensDay();
        configureHeader();
        refreshWheel();
        ++m_refreshToken;
        m_list->driver().reloadEvents();
        return;
    }
    reanchorAfterTimeZoneChange(newOpen);
    ++m_refreshToken;
}

void MacCalendarTimelinePane::reanchorAfterTimeZoneChange(Date newOpenDay)
{
    Calendar old = Calendar::current();
    old.setTimeZone(m_knownTimeZone);
    const bool wasOnOpenDay = old.isDate(m_turn->needleDay(), m_openDay, CalendarComponent::day);
    const Calendar calendar = Calendar::current();
    const Date translated = MacTimelineReachRule::translatedDay(m_turn->needleDay(), old, calendar);
    m_knownTimeZone = TimeZone::current();
    m_openDay = calendar.startOfDay(newOpenDay);
    // The days are built again in the new zone: the reach is replaced, not widened.
    m_reach.reset();
    applyReach(MacTimelineReachRule::fromTodos(m_openDay, m_deps.todos(), calendar));
    const Date destination = wasOnOpenDay ? m_openDay : m_reach->clamp(translated, calendar);
    m_turn->jump(destination, calendar);
    refreshWheel();
    configureHeader();
    publishLensDay();
}

// ---- Head

void MacCalendarTimelinePane::configureHeader(bool needleMoved)
{
    MacPageDateLine line;
    line.selected = civilDay(m_turn->needleDay());
    if (!m_days.dates.empty()) {
        line.firstSelectableDay = civilDay(m_days.dates.front());
        line.lastSelectableDay = civilDay(m_days.dates.back());
    }
    QPointer<MacCalendarTimelinePane> self(this);
    line.onPick = [self](QDate picked) {
        if (self)
            if (const auto day = dateOfCivilDay(picked))
                self->turnTo(*day, true, false);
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
    MacPageHeader::Config config = macDayPageHeadConfig({dayTitle(), dateLine(), line, m_openDay}, std::move(hooks));
    if (m_header) {
        // A needle that comes to a new day at rest cross-fades the words; while the wheel
        // turns they change at once.
        std::optional<MacAnimation> change;
        if (needleMoved && !m_appearing && m_turn->phase() == MacRewindWheelPhase::resting)
            change = MacMotion::orReduced(this, MacMotion::swap());
        m_header->reconfigure(std::move(config), change);
    } else {
        m_header = new MacPageHeader(std::move(config));
        // Plan rows dropped on the head go to the top of the day's list.
        m_headDrop = new MacPlanHeadDrop(*m_model, m_header);
        m_layout->insertWidget(0, m_header);
    }
    // The forward chevron follows the reach and the needle (off on the last day).
    macDayPageHeadFollow(*m_header, dayNavigation());
}

void MacCalendarTimelinePane::goToDate()
{
    if (m_goingToDate || !m_header)
        return;
    m_goingToDate = true;
    auto* popup = new QFrame(this, Qt::Popup);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(popup);
    MacPageDateLine line;
    line.selected = civilDay(m_turn->needleDay());
    if (!m_days.dates.empty()) {
        line.firstSelectableDay = civilDay(m_days.dates.front());
        line.lastSelectableDay = civilDay(m_days.dates.back());
    }
    QPointer<MacCalendarTimelinePane> self(this);
    QPointer<QFrame> hold(popup);
    layout->addWidget(macDayDatePopoverFactory()(line, [self, hold](QDate picked) {
        if (self) {
            self->m_goingToDate = false;
            if (const auto day = dateOfCivilDay(picked))
                self->turnTo(*day, true, false);
        }
        if (hold)
            hold->close();
    }));
    connect(popup, &QObject::destroyed, this, [self] {
        if (self)
            self->m_goingToDate = false;
    });
    popup->move(m_header->mapToGlobal(QPoint(m_header->width() - popup->sizeHint().width(), m_header->height())));
    popup->show();
}

// ---- Search

void MacCalendarTimelinePane::setQuery(const QString& text)
{
    m_panel->setQuery(text);
    queryChanged(text);
}

void MacCalendarTimelinePane::focusSearch()
{
    m_panel->searchField().setFocused(true);
}

void MacCalendarTimelinePane::searchFocusChanged(bool focused)
{
    m_searchFocused = focused;
    if (focused)
        startPoolRead();
    else if (timelineIsBlank(query()))
        dropPool();
}

void MacCalendarTimelinePane::queryChanged(const QString& text)
{
    if (!timelineIsBlank(text))
        startPoolRead();
    else if (!m_searchFocused)
        dropPool();
    refreshResults();
    if (m_searchScreen)
        m_searchScreen->set(QStringLiteral("timeline_search"), !timelineIsBlank(text), std::nullopt);
}

void MacCalendarTimelinePane::startPoolRead()
{
    if (m_searchPool || m_poolRead)
        return;
    auto cancelled = std::make_shared<bool>(false);
    m_poolRead = cancelled;
    QPointer<MacCalendarTimelinePane> self(this);
    store().searchPool(m_openDay, [self, cancelled](Result<std::vector<CalendarEventSnapshot>> read) {
        if (!self || *cancelled)
            return;
        self->m_poolRead.reset();
        // A failed read is no empty pool: the to-do hits stand alone, without "No results", and
        // the next change of the query or of the field's focus reads again.
        if (read) {
            std::vector<CalendarEventSnapshot> pool = std::move(read).value();
            if (self->m_deps.hidesDuplicateAllDayEvents())
                pool = removingDuplicateAllDayEvents(pool);
            self->m_searchPool = std::move(pool);
        }
        self->refreshResults();
        self->rebuildResultRows();
    });
}

void MacCalendarTimelinePane::dropPool()
{
    if (m_poolRead)
        *m_poolRead = true;
    m_poolRead.reset();
    m_searchPool.reset();
}

void MacCalendarTimelinePane::refreshResults()
{
    static const std::vector<CalendarEventSnapshot> none;
    std::vector<MacTimelineSearchResult> hits = MacTimelineSearchRule::results(
        query(), m_deps.todos(), m_searchPool ? *m_searchPool : none, Calendar::current());
    const bool changed = hits != m_results;
    if (changed)
        m_results = std::move(hits);
    if (m_chosenResult
        && std::none_of(m_results.begin(), m_results.end(),
                        [this](const MacTimelineSearchResult& hit) { return hit.id == *m_chosenResult; }))
        m_chosenResult.reset();
    rebuildResultRows();
    publishValues();
}

void MacCalendarTimelinePane::rebuildResultRows()
{
    auto* layout = static_cast<QVBoxLayout*>(m_resultsContent->layout());
    m_hitRows.clear();
    while (layout->count() > 1) {
        QLayoutItem* item = layout->takeAt(0);
        delete item->widget();
        delete item;
    }
    const Calendar calendar = Calendar::current();
    int at = 0;
    const auto meta = [this](QLabel* label, double size) {
        label->setFont(TevFontMemo::system(size, TevFontMemo::Weight::medium));
        QPalette ink = label->palette();
        ink.setColor(QPalette::WindowText, macColor(ThemeInkMetaStyle {}.resolve(ThemeEnvironmentValues::of(this))));
        label->setPalette(ink);
        label->setContentsMargins(10, 0, 10, 0);
    };
    if (m_results.empty()) {
        if (m_searchPool && !timelineIsBlank(query())) {
            auto* none = new QLabel(QCoreApplication::translate("Timeline", "No results"));
            meta(none, 12.5);
            layout->insertWidget(at++, none);
            none->show();
        }
    } else {
        for (const MacTimelineSearchRule::Item& item : MacTimelineSearchRule::items(m_results)) {
            const QString label = MacTimelineSearchRule::dayTitle(item.result.day, m_openDay, calendar);
            if (item.opensDay) {
                auto* title = new QLabel(label);
                meta(title, 12);
                title->setContentsMargins(10, item.opensList ? 0 : 12, 10, 2);
                macSetAccessible(title, MacAccessibleDescription::hidden());
                layout->insertWidget(at++, title);
                title->show();
            }
            auto* row = new MacTimelineResultRow(item.result, label, query(), m_resultsContent);
            row->setObjectName(item.result.id);
            row->setChosen(m_chosenResult == item.result.id);
            row->setListHasKeyboard(m_resultsScroll->hasFocus());
            row->setContentsMargins(0, item.opensList ? 0 : (item.opensDay ? 0 : 2), 0, 0);
            const MacTimelineSearchResult hit = item.result;
            row->onShow = [this, hit] { goToResult(hit); };
            // Going closes the search, which takes the rows down: not inside the row's own click.
            row->onGo = [this, hit] {
                QTimer::singleShot(0, this, [this, hit] {
                    goToResult(hit);
                    closeSearch();
                });
            };
            layout->insertWidget(at++, row);
            row->show();
            m_hitRows.push_back(row);
        }
    }
    m_resultsScroll->setChosen(m_chosenResult);
    m_resultsScroll->setAnchor(resultsAnchorID());
}

std::optional<QString> MacCalendarTimelinePane::resultsAnchorID() const
{
    const auto index = MacTimelineSearchRule::firstIndex(m_openDay, m_results, Calendar::current());
    if (!index)
        return std::nullopt;
    return m_results[size_t(*index)].id;
}

void MacCalendarTimelinePane::enterResults()
{
    const auto anchor = MacTimelineSearchRule::firstIndex(m_openDay, m_results, Calendar::current());
    const std::optional<QString> target = MacTimelineSearchRule::keptChoice(m_chosenResult, m_results, anchor);
    if (!target)
        return;
    for (const MacTimelineSearchResult& hit : m_results)
        if (hit.id == *target) {
            goToResult(hit);
            break;
        }
    m_resultsScroll->setFocus(Qt::OtherFocusReason);
}

void MacCalendarTimelinePane::moveChoice(int step)
{
    const auto anchor = MacTimelineSearchRule::firstIndex(m_openDay, m_results, Calendar::current());
    const std::optional<QString> target = MacTimelineSearchRule::movedChoice(m_chosenResult, step, m_results, anchor);
    if (!target)
        return;
    for (const MacTimelineSearchResult& hit : m_results)
        if (hit.id == *target) {
            goToResult(hit);
            return;
        }
}

void MacCalendarTimelinePane::goToResult(const MacTimelineSearchResult& hit)
{
    m_chosenResult = hit.id;
    for (MacTimelineResultRow* row : m_hitRows)
        row->setChosen(row->result().id == hit.id);
    m_resultsScroll->setChosen(m_chosenResult);
    const Calendar calendar = Calendar::current();
    if (m_reach && MacTimelineReachRule::contains(*m_reach, hit.day, calendar)) {
        turnTo(hit.day, true, false);
        if (hit.kind.todo)
            m_model->selectTodoWhenListed(*hit.kind.todo, calendar.startOfDay(hit.day));
        else
            m_model->selectItemWhenListed(hit.id, calendar.startOfDay(hit.day));
        publishValues();
        return;
    }
    m_deps.nav.openDayPage(calendar.startOfDay(hit.day), hit.kind.todo);
}

void MacCalendarTimelinePane::closeSearch()
{
    if (!query().isEmpty())
        m_panel->setQuery(QString());
    m_chosenResult.reset();
    dropPool();
    refreshResults();
    if (m_searchScreen)
        m_searchScreen->set(QStringLiteral("timeline_search"), false, std::nullopt);
    focusWheelSoon();
}

bool MacCalendarTimelinePane::resultsKey(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Up: {
        const bool onFirst = !m_results.empty() && m_chosenResult == m_results.front().id;
        if (m_results.empty() || onFirst)
            focusSearch();
        else
            moveChoice(-1);
        return true;
    }
    case Qt::Key_Down:
        moveChoice(1);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        for (const MacTimelineSearchResult& hit : m_results)
            if (m_chosenResult == hit.id) {
                const MacTimelineSearchResult chosen = hit;
                goToResult(chosen);
                closeSearch();
                return true;
            }
        return false;
    }
    case Qt::Key_Escape:
        closeSearch();
        return true;
    default: return false;
    }
}

bool MacCalendarTimelinePane::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_resultsScroll && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        for (MacTimelineResultRow* row : m_hitRows)
            row->setListHasKeyboard(event->type() == QEvent::FocusIn);
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched == m_resultsScroll && resultsKey(key))
            return true;
        // Escape the day list left: close a search, else the wheel takes the keyboard.
        if (watched == m_planColumn && key->key() == Qt::Key_Escape) {
            if (!timelineIsBlank(query()))
                closeSearch();
            else
                m_wheel->setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tev
