#include "TevMac/Calendar/MacCalendarWeekPane.h"

#include "Platform/Foundation/AppDefaults.h"
#include "Platform/Foundation/Locale.h"
#include "Platform/Foundation/UserDefaults.h"
#include "TevMac/Calendar/MacWeekCard.h"
#include "TevMac/Calendar/MacWeekRangeText.h"
#include "TevMac/Calendar/MacWeekRow.h"
#include "TevMac/Calendar/MacWeekStillCard.h"
#include "TevMac/Day/DayPageTitle.h"
#include "TevMac/Day/EntryLines.h"
#include "TevMac/Day/MacAllDayChips.h"
#include "TevMac/Day/MacCalendarAccess.h"
#include "TevMac/Day/MacCalendarAskCard.h"
#include "TevMac/Day/MacDatePopover.h"
#include "TevMac/Day/MacItemActions.h"
#include "TevMac/Day/MacOpenDayClock.h"
#include "TevMac/Day/MacPlanMenus.h"
#include "TevMac/Day/MacScrollPaging.h"
#include "TevMac/Kit/MacAccessibilitySettings.h"
#include "TevMac/Kit/MacDayPagingControls.h"
#include "TevMac/Kit/MacKitPainting.h"
#include "TevMac/Kit/MacKitText.h"
#include "TevMac/Kit/MacPageCarousel.h"
#include "TevMac/Kit/MacPageDateLine.h"
#include "TevMac/Kit/MacPageHeader.h"
#include "TevMac/Kit/MacRowSurface.h"
#include "TevMac/Kit/MacTrailReporters.h"
#include "TevMac/Models/CivilDay.h"
#include "TevMac/Store/EventKitManager.h"
#include "TevMac/Store/OpenDay.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace tev {

namespace {

QString weekText(const char* source, const char* comment)
{
    return QCoreApplication::translate("MacCalendarWeekPane", source, comment);
}

constexpr int rowSpacing = 4;
constexpr int cardSpacing = 4;
constexpr int gridBottom = 36;
constexpr int gridSide = 36;

// Holds the week carousel over its whole rectangle: the carousel's page area is its own
// rectangle less the overhang on every side.
class WeekCarouselHost final : public QWidget {
public:
    explicit WeekCarouselHost(QWidget* parent) : QWidget(parent) {}
    QPointer<MacPageCarousel> carousel;

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        if (carousel) {
            const int o = int(MacPageCarousel::overhang);
            carousel->setGeometry(rect().adjusted(-o, -o, o, o));
        }
    }
};

// A still week: its grid of still cards, drawn again when the store's previews change.
class WeekStillGrid final : public QWidget {
public:
    explicit WeekStillGrid(QDate page) : page(page) { setAutoFillBackground(false); }
    const QDate page;
};

} // namespace

int MacCalendarWeekPane::cardsPerRow(int width)
{
    return width - 72 >= 808 ? 7 : 4;
}

std::vector<int> MacCalendarWeekPane::rowMinimumHeights(int rows, int pageHeight, const std::vector<int>& measured)
{
    std::vector<int> out;
    if (rows <= 0)
        return out;
    if (rows == 1)
        return {std::max(pageHeight, 0)};
    int above = 0;
    for (int r = 0; r + 1 < rows; ++r) {
        out.push_back(140);
        above += r < int(measured.size()) && measured[size_t(r)] > 0 ? measured[size_t(r)] : 140;
    }
    out.push_back(std::max(pageHeight - above - rowSpacing * (rows - 1), 140));
    return out;
}

MacCalendarWeekPane::MacCalendarWeekPane(Dependencies deps, QWidget* parent)
    : QWidget(parent), m_deps(std::move(deps))
{
    if (!m_deps.openDay)
        m_deps.openDay = [] { return currentOpenDay(); };
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(weekText("Week", "Calendar week page, for assistive technology"));
    m_actions = new MacPlanActions(m_deps.actions, this);
    const Calendar calendar = Calendar::current();
    m_model = new MacCalendarWeekModel(*m_actions, m_deps.model, calendar, m_deps.openDay(), this);
    m_knownOpenDay = calendar.startOfDay(m_deps.openDay());
    m_model->setWeekStart(m_model->weekStartOf(m_knownOpenDay));
    m_model->setLiveWeekStart(m_model->weekStart());

    m_lift = std::make_unique<MacRowDragLift>(m_deps.windowFacts);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_header = new MacPageHeader(MacPageHeader::Config{}, this);
    layout->addWidget(m_header);

    // The connect-calendar card stands over the cards, 10 points in from the grid's sides; the
    // grid's page is what is left under it, and regains the card's room once it goes.
    auto* askRow = new QWidget(this);
    askRow->setObjectName(QStringLiteral("weekAskRow"));
    auto* askLayout = new QVBoxLayout(askRow);
    askLayout->setContentsMargins(gridSide + 10, 0, gridSide + 10, 0);
    askLayout->setSpacing(0);
    QPointer<MacCalendarWeekPane> reload(this);
    UserDefaults* defaults = m_deps.model.appDefaults ? m_deps.model.appDefaults : &appDefaults();
    m_ask = new MacCalendarAskCard(m_deps.model.calendar, defaults, [reload] {
        if (reload)
            reload->m_model->reloadWeekEvents();
    }, askRow);
    askLayout->addWidget(m_ask);
    layout->addWidget(askRow);

    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The cards stand on the page's paper, which the pane paints.
    m_scroll->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setStyleSheet(QString());
    m_scroll->viewport()->installEventFilter(this);
    m_grid = new QWidget;
    m_grid->setAutoFillBackground(false);
    m_gridLayout = new QVBoxLayout(m_grid);
    m_gridLayout->setContentsMargins(gridSide, 0, gridSide, gridBottom);
    m_gridLayout->setSpacing(rowSpacing);
    m_scroll->setWidget(m_grid);
    // The scroll area fills what it holds with the palette's base; the cards stand on the
    // window's paper (its gradient too), so the grid stays see-through.
    m_grid->setAutoFillBackground(false);

    // The week carousel: the scroll area with the live grid is its live page; the weeks beside
    // it are still grids while the strip is dragged or turns.
    auto* host = new WeekCarouselHost(this);
    MacPageCarousel::Config carousel;
    carousel.axis = MacPageCarouselAxis::horizontal;
    carousel.gap = 4;
    carousel.bleed = 36;
    carousel.reachesPageEdges = false;
    carousel.fillsPlace = false;
    QPointer<MacCalendarWeekPane> guard(this);
    carousel.neighbour = [guard](QDate page, int step) -> std::optional<QDate> {
        if (!guard)
            return std::nullopt;
        const Calendar& calendar = guard->m_model->calendar();
        const auto day = dateOfCivilDay(page, calendar);
        if (!day)
            return std::nullopt;
        const auto next = guard->neighbourWeek(*day, step);
        return next ? std::optional<QDate>(civilDay(*next, calendar)) : std::nullopt;
    };
    carousel.onTurn = [guard](int step) {
        if (guard)
            guard->stepWeek(step);
    };
    carousel.hasDrawn = [guard](QDate page) {
        if (!guard)
            return true;
        const auto resolved = guard->m_model->resolvedWeek();
        return resolved && civilDay(*resolved, guard->m_model->calendar()) == page;
    };
    carousel.isOneDrawing = [guard](QDate page) {
        if (!guard)
            return false;
        const auto day = dateOfCivilDay(page, guard->m_model->calendar());
        return day && guard->weekIsOneDrawing(*day);
    };
    carousel.still = [guard](QDate page, int) { return guard ? guard->makeStillWeek(page) : nullptr; };
    if (m_deps.scrollPaging)
        carousel.installScrollPaging = macScrollPagingInstaller(*m_deps.scrollPaging);
    m_carousel = new MacPageCarousel(carousel, m_scroll, civilDay(m_model->weekStart(), calendar), host);
    host->carousel = m_carousel;
    connect(m_carousel, &MacPageCarousel::shownChanged, this, [this](QDate shown) {
        if (const auto day = dateOfCivilDay(shown, m_model->calendar()))
            m_model->setLiveWeekStart(*day);
    });
    layout->addWidget(host, 1);

    if (m_deps.timelineStore)
        m_hold = new MacTimelineStoreHold(this, *m_deps.timelineStore, {}, {}, m_deps.todosRevision());
    if (m_deps.trail)
        m_facts = new TabFactsReporter(this, *m_deps.trail, AnalyticsTab::calendar, true);
    refreshHold();

    connect(m_model, &MacCalendarWeekModel::resolvedChanged, this, [this] {
        rebuildCards();
        refreshFacts();
        // The Item menu acts on the row as it is now (done or not).
        publishFocusedValues();
    });
    connect(m_model, &MacCalendarWeekModel::selectionChanged, this, [this] {
        refreshSelection();
        publishFocusedValues();
    });
    connect(m_model, &MacCalendarWeekModel::carryingChanged, this, [this] { refreshCarrying(); });
    connect(m_model, &MacCalendarWeekModel::weekStartChanged, this, [this] {
        rebuildHeader();
        refreshHold();
        // The strip turns to the shown week; the loaded week follows when it lands.
        m_carousel->setPage(civilDay(m_model->weekStart(), m_model->calendar()));
        publishFocusedValues();
    });
    connect(m_model, &MacCalendarWeekModel::liveWeekStartChanged, this, [this] {
        m_scrollPending = true;
        m_model->reloadWeekEvents();
    });
    // A closed editor gives the keyboard back to the week, so the arrows walk it again.
    connect(m_actions, &MacPlanActions::editorChanged, this, [this] {
        if (m_actions->editor())
            return;
        QTimer::singleShot(0, this, [this] {
            if (isVisible() && !QApplication::activePopupWidget() && !QApplication::activeModalWidget())
                setFocus(Qt::OtherFocusReason);
        });
    });
    // The card put away (here or on another page) changes what the page tells the trail.
    connect(defaults, &UserDefaults::valueChanged, this, [this](const QString& key) {
        if (key == QLatin1String(MacCalendarAskCard::dismissedKey))
            refreshFacts();
    });
    m_openDayObserver = new MacOpenDayObserver([this] { weekOpenDayChanged(); }, this, m_deps.openDayClock,
                                               m_deps.sleepClock);
    rebuildHeader();
    m_scrollPending = true;
    m_model->reloadWeekEvents();
}

void MacCalendarWeekPane::refreshFacts()
{
    if (m_facts)
        m_facts->setFacts(weekTabFacts());
}

MacCalendarWeekPane::~MacCalendarWeekPane()
{
    withdrawFocusedValues();
    // Rows unregister from the lift as they go: they go first.
    delete m_carousel;
    m_carousel = nullptr;
    m_scroll = nullptr;
}

std::optional<Date> MacCalendarWeekPane::neighbourWeek(Date page, int step) const
{
    if (step == 0)
        return std::nullopt;
    const Calendar& calendar = m_model->calendar();
    const auto next = calendar.date(CalendarComponent::day, 7 * step, page);
    return next ? std::optional<Date>(calendar.startOfDay(*next)) : std::nullopt;
}

QWidget* MacCalendarWeekPane::makeStillWeek(QDate page)
{
    auto* still = new WeekStillGrid(page);
    still->setObjectName(QStringLiteral("weekStillGrid"));
    fillStillWeek(still, page);
    return still;
}

void MacCalendarWeekPane::fillStillWeek(QWidget* still, QDate page)
{
    // Built again from nothing: a still grid is light and drawn only while the strip moves.
    for (QWidget* child : still->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        delete child;
    delete still->layout();
    auto* grid = new QVBoxLayout(still);
    grid->setContentsMargins(gridSide, 0, gridSide, gridBottom);
    grid->setSpacing(rowSpacing);
    const Calendar& calendar = m_model->calendar();
    const auto start = dateOfCivilDay(page, calendar);
    if (!start)
        return;
    const Date open = calendar.startOfDay(m_deps.openDay());
    const std::vector<std::vector<Date>> rows = weekRows(weekDays(*start, m_model->firstWeekday(), calendar), m_perRow);
    std::vector<std::vector<MacWeekStillCard*>> cards;
    for (const auto& days : rows) {
        auto* line = new QHBoxLayout;
        line->setSpacing(cardSpacing);
        line->setContentsMargins(0, 0, 0, 0);
        cards.emplace_back();
        for (const Date day : days) {
            MacTimelineDayPreview preview;
            if (m_deps.dayPreview)
                preview = m_deps.dayPreview(day);
            preview.day = day;
            auto* card = new MacWeekStillCard(preview, calendar.isDate(day, open), 0, calendar, still);
            line->addWidget(card, 1, Qt::AlignTop);
            cards.back().push_back(card);
        }
        for (int i = int(days.size()); i < m_perRow; ++i)
            line->addStretch(1);
        grid->addLayout(line);
    }
    grid->addStretch(1);
    // The live grid's row rule: the last row reaches the page's foot.
    const int pageHeight = std::max((m_scroll ? m_scroll->viewport()->height() : height()) - gridBottom, 0);
    std::vector<int> measured;
    for (const auto& row : cards) {
        int tallest = 0;
        for (MacWeekStillCard* card : row)
            tallest = std::max(tallest, card->layout()->minimumSize().height());
        // A row above the last stands at least 140 tall, whatever its cards hold.
        measured.push_back(std::max(tallest, 140));
    }
    const std::vector<int> minimums = rowMinimumHeights(int(cards.size()), pageHeight, measured);
    for (size_t r = 0; r < cards.size(); ++r)
        for (MacWeekStillCard* card : cards[r])
            card->setMinimumHeight(minimums[r]);
}

bool MacCalendarWeekPane::weekIsOneDrawing(Date page) const
{
    if (!m_deps.dayPreview)
        return false;
    const Calendar& calendar = m_model->calendar();
    for (const Date day : weekDays(page, m_model->firstWeekday(), calendar)) {
        const MacWeekDay* live = m_model->resolvedDay(day);
        if (!live)
            return false;
        const MacTimelineDayPreview preview = m_deps.dayPreview(day);
        if (!preview.eventsKnown)
            return false;
        std::vector<const MacTimelinePreviewRow*> rows;
        for (const auto* list : {&preview.pinned, &preview.plan, &preview.record})
            for (const MacTimelinePreviewRow& row : *list)
                rows.push_back(&row);
        std::vector<const DayItem*> items;
        for (const auto* list : {&live->pinned, &live->plan, &live->record})
            for (const DayItem& item : *list)
                items.push_back(&item);
        if (rows.size() != items.size() || preview.allDay.size() != live->allDay.size())
            return false;
        for (size_t i = 0; i < rows.size(); ++i) {
            if (rows[i]->id != items[i]->id())
                return false;
            std::optional<std::int64_t> run;
            if (const Todo* todo = items[i]->asTodo(); todo && m_deps.run)
                if (const auto count = m_deps.run(*todo, day))
                    run = *count;
            if (rows[i]->run != run)
                return false;
        }
        for (size_t i = 0; i < live->allDay.size(); ++i)
            if (!(preview.allDay[i].occurrence == EventOccurrenceRef::of(live->allDay[i])))
                return false;
    }
    return true;
}

void MacCalendarWeekPane::previewsChanged()
{
    if (!m_carousel)
        return;
    for (QWidget* child : m_carousel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (auto* still = dynamic_cast<WeekStillGrid*>(child))
            fillStillWeek(still, still->page);
}

// ---- Weeks ---------------------------------------------------------------------------------

void MacCalendarWeekPane::showWeekOf(Date day) { m_model->setWeekStart(m_model->weekStartOf(day)); }

void MacCalendarWeekPane::stepWeek(int weeks)
{
    if (weeks == 0)
        return;
    const Calendar& calendar = m_model->calendar();
    if (const auto next = calendar.date(CalendarComponent::day, 7 * weeks, m_model->weekStart()))
        m_model->setWeekStart(calendar.startOfDay(*next));
}

void MacCalendarWeekPane::goToThisWeek() { showWeekOf(m_deps.openDay()); }

bool MacCalendarWeekPane::isShowingOpenWeek() const
{
    return m_model->calendar().numberOfDaysBetween(m_model->weekStartOf(m_deps.openDay()), m_model->weekStart()) == 0;
}

void MacCalendarWeekPane::realignWeekStart()
{
    const Calendar& calendar = m_model->calendar();
    const Date shown = calendar.startOfDay(m_model->weekStart());
    const Date open = calendar.startOfDay(m_deps.openDay());
    const int distance = calendar.numberOfDaysBetween(shown, open);
    Date anchor = open;
    if (distance < 0 || distance > 6)
        anchor = calendar.date(CalendarComponent::day, 3, shown).value_or(shown);
    const Date start = m_model->weekStartOf(anchor);
    m_model->setWeekStart(start);
    m_model->setLiveWeekStart(start);
    rebuildHeader();
    m_model->reloadWeekEvents();
}

void MacCalendarWeekPane::goToDate()
{
    QWidget* shown = m_header->shownArrangement();
    MacPageDateLineButton* line = shown ? shown->findChild<MacPageDateLineButton*>() : nullptr;
    if (!line)
        line = m_header->findChild<MacPageDateLineButton*>();
    if (line && !line->showingDatePopover())
        line->openDatePopover();
}

Date MacCalendarWeekPane::newItemDay() const
{
    if (const auto& selection = m_model->selection())
        return selection->day;
    const Calendar& calendar = m_model->calendar();
    const Date open = calendar.startOfDay(m_deps.openDay());
    for (const Date day : weekDays(m_model->weekStart(), m_model->firstWeekday(), calendar))
        if (calendar.isDate(day, open))
            return open;
    return m_model->weekStart();
}

void MacCalendarWeekPane::newTodoRequested() { m_actions->requestNewTodo(newItemDay()); }

void MacCalendarWeekPane::newEventRequested()
{
    QPointer<MacCalendarWeekModel> model(m_model);
    m_actions->requestNewEvent(newItemDay(), [model] {
        if (model)
            model->reloadWeekEvents();
    });
}

std::pair<Date, Date> MacCalendarWeekPane::heldDays() const
{
    const Calendar& calendar = m_model->calendar();
    const Date start = calendar.startOfDay(m_model->weekStart());
    const Date first = calendar.date(CalendarComponent::day, -7, start).value_or(start);
    const Date last = calendar.date(CalendarComponent::day, 13, start).value_or(start);
    return {calendar.startOfDay(first), calendar.startOfDay(last)};
}

void MacCalendarWeekPane::setTodosRevision(int revision)
{
    if (m_hold)
        m_hold->setTodosRevision(revision);
}

void MacCalendarWeekPane::refreshHold()
{
    if (!m_hold)
        return;
    const Calendar& calendar = m_model->calendar();
    const auto [first, last] = heldDays();
    m_hold->setAnchor(civilDay(m_model->weekStart(), calendar));
    m_hold->setDays({civilDay(first, calendar), civilDay(last, calendar)});
}

std::optional<TabFacts> MacCalendarWeekPane::weekTabFacts() const
{
    const auto& resolved = m_model->resolved();
    if (!m_deps.hasLoadedInitialData() || m_model->resolvedWeek() != m_model->liveWeekStart() || resolved.empty())
        return std::nullopt;
    TabFacts facts;
    facts.view = QStringLiteral("week");
    facts.isEmpty = std::all_of(resolved.begin(), resolved.end(),
                                [](const auto& entry) { return entry.second.allDay.empty() && entry.second.items.empty(); });
    UserDefaults& defaults = m_deps.model.appDefaults ? *m_deps.model.appDefaults : appDefaults();
    if (MacCalendarAskCard::shows(m_deps.model.calendar, defaults))
        facts.card = QStringLiteral("connect_calendar");
    return facts;
}

// ---- Head ----------------------------------------------------------------------------------

void MacCalendarWeekPane::rebuildHeader()
{
    const Calendar& calendar = m_model->calendar();
    const Date open = calendar.startOfDay(m_deps.openDay());
    const Date openWeek = m_model->weekStartOf(open);
    const Date start = m_model->weekStart();
    MacPageHeader::Config config;
    config.title = weekTitle(weekTitleKind(calendar.numberOfDaysBetween(openWeek, start)), start);
    const std::vector<Date> shown = weekDays(start, m_model->firstWeekday(), calendar);
    config.line = shown.empty() ? QString() : weekRangeText(start, shown.back(), open, calendar, Locale::current());
    // The range opens the week popover: on the open day when it is in the shown week.
    Date popoverDay = start;
    for (const Date day : shown)
        if (calendar.isDate(day, open))
            popoverDay = open;
    MacPageDateLine dateLine;
    dateLine.selected = civilDay(popoverDay, calendar);
    dateLine.help = weekText("Change the week",
                             "Tooltip on the Mac Calendar week page's date range, which opens the date popover");
    QPointer<MacCalendarWeekPane> self(this);
    dateLine.onPick = [self](QDate picked) {
        if (!self)
            return;
        if (const auto day = dateOfCivilDay(picked, self->m_model->calendar()))
            self->showWeekOf(*day);
    };
    config.dateLine = dateLine;
    config.datePopover = macDayDatePopoverFactory();
    config.tabs = MacTabSection::calendar;
    config.showsSearch = true;
    config.reservesTitles = macDayTitle(open, calendar);
    config.paging = [self]() -> QList<QWidget*> {
        if (!self)
            return {};
        MacDayPagingControls::Options options;
        options.showsTodayWord = true;
        options.advertisesShortcuts = true;
        return {new MacDayPagingControls(self->paging(), options)};
    };
    m_header->reconfigure(config);
    // Tab reads the page top down: the head's controls, then the connect-calendar card under
    // them (the head builds its controls after the card exists, so they would come last).
    QWidget* lastOfHead = nullptr;
    for (QWidget* next = nextInFocusChain(); next && next != this; next = next->nextInFocusChain())
        if (m_header->isAncestorOf(next) && next->focusPolicy() & Qt::TabFocus)
            lastOfHead = next;
    if (lastOfHead && m_ask) {
        QWidget::setTabOrder(lastOfHead, m_ask);
        QWidget::setTabOrder(m_ask, m_ask->dismissButton());
    }
}

// ---- Cards ---------------------------------------------------------------------------------

MacWeekRow* MacCalendarWeekPane::makeRow(const MacWeekDay& week, const DayItem& item, const std::optional<QString>& icon)
{
    const Calendar& calendar = m_model->calendar();
    const Date day = week.day;
    const MacPlanOccurrence occurrence = MacPlanOccurrence::of(item, day);
    const bool completed = week.completed.contains(item.id());
    auto* row = new MacWeekRow(*m_actions, item, day);
    const auto number = week.numbers.constFind(item.id());
    row->setNumber(number == week.numbers.constEnd() ? std::nullopt : std::optional<int>(*number));
    row->setIcon(icon);
    row->setCompleted(completed);
    if (const Todo* todo = item.asTodo(); todo && m_deps.run)
        row->setRun(m_deps.run(*todo, day));
    row->setSelected(m_model->selection() == occurrence);
    row->setKeyFocused(hasFocus());
    row->setCarried(m_model->carrying() == occurrence);
    QPointer<MacCalendarWeekPane> self(this);
    row->onSelect = [self, occurrence](MacRowClick) {
        if (self)
            self->selectAndFocus(occurrence);
    };
    row->onOpen = [self, item, day] {
        if (self && !self->m_actions->editor())
            self->m_actions->openEditor(item, day);
    };
    row->onToggle = [self, item, completed, day] {
        if (self)
            self->m_actions->toggleCompletion(item, completed, day);
    };
    row->onContextSelect = [self, occurrence] {
        // A right click selects the row under it first (a row already selected stays so).
        if (self && self->m_model->selection() != occurrence && self->m_model->selectedItem(occurrence))
            self->selectAndFocus(occurrence);
    };
    row->fillMenu = [self, item, completed, day](QMenu* menu) {
        if (!self)
            return;
        MacPlanMenus::QuickMenuOptions options;
        options.teachesComplete = true;
        options.openDayPage = MacPlanOpenDayAction{[self](const QDate& date) {
            if (self && self->m_deps.openDayPage)
                if (const auto shown = dateOfCivilDay(date, self->m_model->calendar()))
                    self->m_deps.openDayPage(*shown);
        }};
        MacPlanMenus::fillQuickMenu(menu, *self->m_actions, item, completed, day,
                                    [self, day]() -> std::vector<DayItem> {
                                        const MacWeekDay* loaded = self ? self->m_model->resolvedDay(day) : nullptr;
                                        return loaded ? loaded->plan : std::vector<DayItem>{};
                                    },
                                    options);
    };
    if (const auto payload = weekRowDragText(item, completed, occurrence, calendar)) {
        MacRowDragHandle handle;
        handle.id = *payload;
        handle.draggingId.get = [self]() -> std::optional<QString> {
            if (!self || !self->m_model->carrying())
                return std::nullopt;
            return self->m_model->carrying()->occurrenceId(self->m_model->calendar());
        };
        handle.draggingId.set = [self, occurrence](std::optional<QString> id) {
            if (!self)
                return;
            if (id) {
                self->m_model->setCarrying(occurrence);
            } else if (self->m_model->carrying() == occurrence) {
                // A newer drag may carry another row by now: only this row's is cleared.
                self->m_model->setCarrying(std::nullopt);
            }
        };
        row->setDragHandle(m_lift.get(), std::move(handle));
    }
    m_rows.insert(occurrence, row);
    return row;
}

void MacCalendarWeekPane::rebuildCards()
{
    // A row's own release may rebuild the cards (it selects, completes): the old ones go once
    // it returns.
    for (auto& [day, card] : m_cards)
        if (card) {
            card->hide();
            card->deleteLater();
        }
    while (QLayoutItem* item = m_gridLayout->takeAt(0)) {
        if (QLayout* row = item->layout())
            while (QLayoutItem* cell = row->takeAt(0))
                delete cell;
        delete item;
    }
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it)
        if (it.value())
            it.value()->setDragHandle(m_lift.get(), std::nullopt);
    m_cards.clear();
    m_rows.clear();
    m_cardRows.clear();

    const Calendar& calendar = m_model->calendar();
    const Date open = calendar.startOfDay(m_deps.openDay());
    const std::vector<std::vector<Date>> rows = weekRows(m_model->days(), m_perRow);
    QPointer<MacCalendarWeekPane> self(this);
    for (const auto& days : rows) {
        auto* line = new QHBoxLayout;
        line->setSpacing(cardSpacing);
        line->setContentsMargins(0, 0, 0, 0);
        std::vector<QPointer<MacWeekCard>> cardsOfRow;
        for (const Date day : days) {
            MacWeekCard::Hooks hooks;
            hooks.onPaperClick = [self] {
                if (!self)
                    return;
                self->m_model->setSelection(std::nullopt);
                self->setFocus(Qt::MouseFocusReason);
            };
            hooks.onPaperDoubleClick = [self, day] {
                if (self)
                    self->m_actions->requestNewTodo(day);
            };
            hooks.onOpenDay = [self, day] {
                if (self && self->m_deps.openDayPage)
                    self->m_deps.openDayPage(day);
            };
            hooks.fillPaperMenu = [self, day](QMenu* menu) {
                if (!self || !self->m_deps.model.calendar)
                    return;
                MacPlanPaperMenu paper;
                paper.onNewTodo = [self, day] {
                    if (self)
                        self->m_actions->requestNewTodo(day);
                };
                paper.onNewEvent = [self, day] {
                    if (!self)
                        return;
                    QPointer<MacCalendarWeekModel> model(self->m_model);
                    self->m_actions->requestNewEvent(day, [model] {
                        if (model)
                            model->reloadWeekEvents();
                    });
                };
                paper.onOpenDay = [self, day] {
                    if (self && self->m_deps.openDayPage)
                        self->m_deps.openDayPage(day);
                };
                paper.onAccessChange = [self] {
                    if (self)
                        self->m_model->reloadWeekEvents();
                };
                paper.fill(*menu, *self->m_deps.model.calendar);
            };
            hooks.washesForDrag = [self, day] {
                if (!self)
                    return false;
                const auto& carrying = self->m_model->carrying();
                const bool own = carrying && self->m_model->calendar().isDate(carrying->day, day);
                self->m_dropDay = own ? std::nullopt : std::optional<Date>(day);
                return !own;
            };
            hooks.onDrop = [self, day](const MacPlanCardDrop& drop) { return self && self->dropOnCard(drop, day); };
            auto* card = new MacWeekCard(day, calendar.isDate(day, open), calendar, open, std::move(hooks), m_grid);
            if (const MacWeekDay* week = m_model->resolvedDay(day)) {
                if (!week->allDay.empty()) {
                    auto* chips = new MacAllDayChips(week->allDay, [self, day](const CalendarEvent& event) {
                        if (self && !self->m_actions->editor())
                            self->m_actions->openEditor(DayItem::event(event), day);
                    });
                    chips->setMetrics(MacAllDayChips::Metrics::week());
                    chips->openInCalendar = [self](const CalendarEvent& event) {
                        if (self)
                            self->m_actions->openEventInCalendar(event);
                    };
                    auto* section = new QWidget(card);
                    auto* sectionLayout = new QVBoxLayout(section);
                    sectionLayout->setContentsMargins(0, 0, 0, 10);
                    sectionLayout->addWidget(chips);
                    card->content()->addWidget(section);
                }
                for (const DayItem& item : week->pinned)
                    card->content()->addWidget(makeRow(*week, item, QStringLiteral("clock")));
                for (const DayItem& item : week->plan)
                    card->content()->addWidget(makeRow(*week, item, std::nullopt));
                for (const DayItem& item : week->record)
                    card->content()->addWidget(makeRow(*week, item, std::nullopt));
            }
            line->addWidget(card, 1, Qt::AlignTop);
            m_cards[day] = card;
            cardsOfRow.push_back(card);
        }
        // A short last row keeps the columns' width: empty cells take the rest.
        for (int i = int(days.size()); i < m_perRow; ++i)
            line->addStretch(1);
        m_gridLayout->addLayout(line);
        m_cardRows.push_back(std::move(cardsOfRow));
    }
    m_gridLayout->addStretch(1);
    applyRowMinimums();
    refreshSelection();
    if (m_scrollPending) {
        m_scrollPending = false;
        QTimer::singleShot(0, this, [self] {
            if (self)
                self->scrollToOpenDay();
        });
    }
}

void MacCalendarWeekPane::applyRowMinimums()
{
    if (!m_scroll)
        return;
    const int pageHeight = std::max(m_scroll->viewport()->height() - gridBottom, 0);
    std::vector<int> measured;
    for (const auto& cards : m_cardRows) {
        int height = 0;
        for (const auto& card : cards)
            if (card)
                height = std::max(height, card->layout()->minimumSize().height());
        // A row above the last stands at least 140 tall, whatever its cards hold.
        measured.push_back(std::max(height, 140));
    }
    const std::vector<int> minimums = rowMinimumHeights(int(m_cardRows.size()), pageHeight, measured);
    for (size_t r = 0; r < m_cardRows.size(); ++r)
        for (const auto& card : m_cardRows[r])
            if (card)
                card->setMinimumCardHeight(minimums[r]);
}

void MacCalendarWeekPane::scrollToOpenDay()
{
    const Calendar& calendar = m_model->calendar();
    const Date open = calendar.startOfDay(m_deps.openDay());
    for (size_t r = 0; r < m_cardRows.size(); ++r)
        for (const auto& card : m_cardRows[r]) {
            if (!card || !calendar.isDate(card->day(), open))
                continue;
            if (r == 0) {
                m_scroll->verticalScrollBar()->setValue(0);
                return;
            }
            int above = 0;
            for (size_t k = 0; k < r; ++k)
                for (const auto& other : m_cardRows[k])
                    if (other)
                        above = std::max(above, other->height());
            const int pageHeight = std::max(m_scroll->viewport()->height() - gridBottom, 0);
            if (pageHeight * 0.5 < double(r) * rowSpacing + above)
                m_scroll->verticalScrollBar()->setValue(card->mapTo(m_grid, QPoint(0, 0)).y());
            return;
        }
}

MacWeekCard* MacCalendarWeekPane::card(Date day) const
{
    const auto found = m_cards.find(m_model->calendar().startOfDay(day));
    return found == m_cards.end() ? nullptr : found->second.data();
}

MacWeekRow* MacCalendarWeekPane::row(const MacPlanOccurrence& occurrence) const { return m_rows.value(occurrence).data(); }

void MacCalendarWeekPane::refreshSelection()
{
    const auto& selection = m_model->selection();
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it)
        if (it.value()) {
            it.value()->setSelected(selection && *selection == it.key());
            it.value()->setKeyFocused(hasFocus());
        }
    if (selection)
        if (MacWeekRow* shown = row(*selection))
            macScrollSelectionIntoView(m_scroll, shown);
}

void MacCalendarWeekPane::refreshCarrying()
{
    const auto& carrying = m_model->carrying();
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it)
        if (it.value())
            it.value()->setCarried(carrying && *carrying == it.key());
    if (!carrying)
        m_dropDay.reset();
}

void MacCalendarWeekPane::selectAndFocus(const MacPlanOccurrence& occurrence)
{
    m_model->setSelection(occurrence);
    setFocus(Qt::MouseFocusReason);
}

// ---- Drops ---------------------------------------------------------------------------------

bool MacCalendarWeekPane::dropOnCard(const MacPlanCardDrop& drop, Date day)
{
    m_dropDay.reset();
    const Calendar& calendar = m_model->calendar();
    if (drop.kind == MacPlanCardDrop::Kind::text) {
        const QStringList lines = splitEntryLines(drop.value);
        if (lines.isEmpty())
            return false;
        m_actions->addTodos(lines, day);
        return true;
    }
    const auto occurrence = MacPlanOccurrence::fromId(drop.value, calendar);
    if (!occurrence || calendar.isDate(occurrence->day, day))
        return false;
    std::optional<DayItem> item;
    bool done = false;
    if (m_model->resolvedDay(occurrence->day)) {
        item = m_model->selectedItem(*occurrence);
        done = item && m_model->isCompleted(*occurrence);
    }
    if (!item) {
        const auto found = resolvePlanOccurrence(*occurrence, m_deps.model.todos ? m_deps.model.todos() : std::vector<Todo>{},
                                                 m_deps.model.calendar, m_deps.model.eventStates);
        if (!found)
            return false;
        item = found->item;
        done = found->isCompleted;
    }
    if (done)
        return false;
    if (const Todo* todo = item->asTodo()) {
        m_actions->moveTodo(*todo, day);
        return true;
    }
    const CalendarEvent& event = item->asEvent()->event;
    if (!event.allowsModifications)
        return false;
    m_actions->moveEvent(event, occurrence->day, day);
    return true;
}

// ---- Keys ----------------------------------------------------------------------------------

bool MacCalendarWeekPane::selectFirstRowOfWeek()
{
    for (const Date day : m_model->days()) {
        const auto rows = m_model->occurrences(day);
        if (!rows.empty()) {
            m_model->setSelection(rows.front());
            return true;
        }
    }
    return false;
}

bool MacCalendarWeekPane::moveSelectionInDay(int step)
{
    const auto& selection = m_model->selection();
    if (!selection)
        return selectFirstRowOfWeek();
    const auto rows = m_model->occurrences(selection->day);
    const auto at = std::find(rows.begin(), rows.end(), *selection);
    if (at == rows.end())
        return selectFirstRowOfWeek();
    const auto index = qsizetype(at - rows.begin()) + step;
    if (index >= 0 && index < qsizetype(rows.size()))
        m_model->setSelection(rows[size_t(index)]);
    return true;
}

bool MacCalendarWeekPane::moveSelectionAcrossDays(int step)
{
    const auto& selection = m_model->selection();
    const std::vector<Date> days = m_model->days();
    const Calendar& calendar = m_model->calendar();
    int index = -1;
    if (selection)
        for (int i = 0; i < int(days.size()); ++i)
            if (calendar.isDate(days[size_t(i)], selection->day))
                index = i;
    if (index < 0)
        return selectFirstRowOfWeek();
    for (int d = index + step; d >= 0 && d < int(days.size()); d += step) {
        const auto rows = m_model->occurrences(days[size_t(d)]);
        if (!rows.empty()) {
            m_model->setSelection(rows.front());
            return true;
        }
    }
    return true;
}

bool MacCalendarWeekPane::selectDayEdge(bool toEnd)
{
    std::optional<Date> day;
    if (const auto& selection = m_model->selection()) {
        day = selection->day;
    } else {
        std::vector<Date> days = m_model->days();
        if (toEnd)
            std::reverse(days.begin(), days.end());
        for (const Date candidate : days)
            if (!m_model->occurrences(candidate).empty()) {
                day = candidate;
                break;
            }
    }
    if (!day)
        return false;
    const auto rows = m_model->occurrences(*day);
    if (rows.empty())
        return false;
    m_model->setSelection(toEnd ? rows.back() : rows.front());
    return true;
}

bool MacCalendarWeekPane::toggleSelectedCompletion()
{
    const auto& selection = m_model->selection();
    if (!selection)
        return false;
    const std::optional<DayItem> item = m_model->selectedItem(*selection);
    if (!item)
        return false;
    // The actions announce the completion only when a row changed.
    m_actions->toggleCompletion(*item, m_model->isCompleted(*selection), selection->day);
    return true;
}

bool MacCalendarWeekPane::openSelectedItem()
{
    const auto& selection = m_model->selection();
    if (!selection)
        return false;
    const std::optional<DayItem> item = m_model->selectedItem(*selection);
    if (!item)
        return false;
    if (!m_actions->editor())
        m_actions->openEditor(*item, selection->day);
    return true;
}

void MacCalendarWeekPane::deleteSelectedItem()
{
    const auto selection = m_model->selection();
    if (!selection)
        return;
    const std::optional<DayItem> item = m_model->selectedItem(*selection);
    if (!item)
        return;
    if (const Todo* todo = item->asTodo()) {
        const Todo doomed = *todo;
        m_model->setSelection(MacPlanOccurrence::neighbour(*selection, m_model->occurrences(selection->day)));
        m_actions->deleteTodo(doomed);
        return;
    }
    const CalendarEvent& event = item->asEvent()->event;
    if (event.allowsModifications)
        m_actions->confirmDeleteEvent(event);
    else
        m_actions->beep();
}

void MacCalendarWeekPane::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    const bool optionOrControl = mods & (Qt::AltModifier | Qt::MetaModifier);
    const bool command = mods & Qt::ControlModifier;
    std::optional<bool> handled;
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down: {
        const bool down = event->key() == Qt::Key_Down;
        if (optionOrControl)
            handled = false;
        else if (command)
            handled = selectDayEdge(down);
        else
            handled = moveSelectionInDay(down ? 1 : -1);
        break;
    }
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (mods == Qt::NoModifier)
            handled = moveSelectionAcrossDays(event->key() == Qt::Key_Right ? 1 : -1);
        break;
    case Qt::Key_Home:
    case Qt::Key_End:
        if (mods == Qt::NoModifier)
            handled = selectDayEdge(event->key() == Qt::Key_End);
        break;
    case Qt::Key_Space:
        if (mods == Qt::NoModifier)
            handled = !event->isAutoRepeat() && toggleSelectedCompletion();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        handled = !event->isAutoRepeat() && !optionOrControl && !command && openSelectedItem();
        break;
    case Qt::Key_Escape:
        if (m_model->selection()) {
            m_model->setSelection(std::nullopt);
            handled = true;
        } else {
            handled = false;
        }
        break;
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        if (mods == Qt::NoModifier) {
            deleteSelectedItem();
            handled = true;
        }
        break;
    default:
        break;
    }
    if (handled.value_or(false)) {
        event->accept();
        return;
    }
    event->ignore();
    QWidget::keyPressEvent(event);
    event->ignore();
}

// ---- Window --------------------------------------------------------------------------------

std::optional<MacItemActions> MacCalendarWeekPane::selectedItemActions()
{
    const auto& selection = m_model->selection();
    if (!selection)
        return std::nullopt;
    const std::optional<DayItem> item = m_model->selectedItem(*selection);
    if (!item)
        return std::nullopt;
    QPointer<MacCalendarWeekModel> model(m_model);
    const Date day = selection->day;
    return MacPlanMenus::itemActions(*m_actions, *item, m_model->isCompleted(*selection), day,
                                     [model, day]() -> std::vector<DayItem> {
                                         const MacWeekDay* loaded = model ? model->resolvedDay(day) : nullptr;
                                         return loaded ? loaded->plan : std::vector<DayItem>{};
                                     });
}

MacPagingActions MacCalendarWeekPane::paging()
{
    MacPagingActions paging = MacPagingActions::through(this, MacPagingUnit::week, &MacCalendarWeekPane::stepWeek,
                                                        &MacCalendarWeekPane::goToThisWeek);
    paging.isOnToday = isShowingOpenWeek();
    return paging;
}

void MacCalendarWeekPane::publishFocusedValues()
{
    if (!isVisible() || window() == this)
        return;
    MacFocusedValues& values = MacFocusedValues::of(window());
    values.dayNavigation = paging();
    values.dayNavigationPublisher = this;
    values.itemActions = selectedItemActions();
    values.publish();
}

void MacCalendarWeekPane::withdrawFocusedValues()
{
    MacFocusedValues* values = window() != this ? MacFocusedValues::find(this) : nullptr;
    if (!values || values->dayNavigationPublisher != this)
        return;
    values->dayNavigation.reset();
    values->dayNavigationPublisher = nullptr;
    values->itemActions.reset();
    values->publish();
}

void MacCalendarWeekPane::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int perRow = cardsPerRow(width());
    if (perRow != m_perRow) {
        m_perRow = perRow;
        rebuildCards();
    }
}

void MacCalendarWeekPane::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A day boundary passed unseen (the observer missed it, or a wake is still on its way):
    // the page catches up as it would have then.
    const Calendar& calendar = m_model->calendar();
    // The keyboard comes along when the page shows in place of another (a tab, the rail, a
    // menu): the arrows walk the week at once. Focus already on a showing widget stays.
    QTimer::singleShot(0, this, [self = QPointer<MacCalendarWeekPane>(this)] {
        const QWidget* focus = QApplication::focusWidget();
        if (self && self->isVisible() && (!focus || !focus->isVisible()) && !self->m_actions->editor()
            && !QApplication::activePopupWidget() && !QApplication::activeModalWidget())
            self->setFocus(Qt::OtherFocusReason);
    });
    if (!calendar.isDate(calendar.startOfDay(m_deps.openDay()), m_knownOpenDay)) {
        weekOpenDayChanged();
        return;
    }
    m_scrollPending = true;
    m_model->reloadWeekEvents();
    publishFocusedValues();
}

void MacCalendarWeekPane::weekOpenDayChanged()
{
    const Calendar& calendar = m_model->calendar();
    const Date open = calendar.startOfDay(m_deps.openDay());
    // Showing the old open week: the page follows the day into its week.
    const bool followed = calendar.isDate(m_model->weekStart(), m_model->weekStartOf(m_knownOpenDay));
    const Date target = followed ? m_model->weekStartOf(open) : m_model->weekStart();
    m_knownOpenDay = open;
    // The head's title, range year and popover day, and today's card, all hang on the open day.
    rebuildHeader();
    if (calendar.isDate(target, m_model->weekStart())) {
        m_scrollPending = true;
        m_model->reloadWeekEvents();
    } else {
        m_model->setWeekStart(target);
    }
    publishFocusedValues();
}

void MacCalendarWeekPane::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    withdrawFocusedValues();
}

void MacCalendarWeekPane::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    refreshSelection();
}

void MacCalendarWeekPane::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it)
        if (it.value())
            it.value()->setKeyFocused(false);
}

bool MacCalendarWeekPane::eventFilter(QObject* watched, QEvent* event)
{
    if (m_scroll && watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        QTimer::singleShot(0, this, [self = QPointer<MacCalendarWeekPane>(this)] {
            if (self)
                self->applyRowMinimums();
        });
    return QWidget::eventFilter(watched, event);
}

} // namespace tev
