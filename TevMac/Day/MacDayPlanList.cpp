#include "TevMac/Day/MacDayPlanList.h"
#include "TevMac/Day/MacPlanListFade.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/UserDefaults.h"
#include "TevMac/Store/EventKitManager.h"
#include "TevMac/Day/MacAllDayChips.h"
#include "TevMac/Day/MacCalendarAccess.h"
#include "TevMac/Day/MacCalendarAskCard.h"
#include "TevMac/Day/MacPlanMenus.h"
#include "TevMac/Day/MacPlanRow.h"
#include "TevMac/Day/MacPlanSettle.h"
#include "TevMac/Kit/MacHabitRunMark.h"
#include "TevMac/Kit/MacLazyRows.h"
#include "TevMac/Kit/MacRowClicks.h"
#include "TevMac/Kit/MacRowDropArea.h"
#include "TevMac/Kit/MacSurfaces.h"
#include "TevMac/Kit/MacTexts.h"
#include "TevMac/Kit/MacTrailReporters.h"
#include "TevMac/Models/Goal.h"
#include "TevMac/Store/LateCheckoutHour.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QEasingCurve>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QVBoxLayout>

namespace tev {

namespace {

constexpr const char* dayListTipKey = "TevTipCard.dismissed.today.v3";

QString dayListText(const char* source, const char* comment)
{
    return QCoreApplication::translate("MacDayPlanList", source, comment);
}

QString dayListTipText()
{
    return dayListText("Drag and drop your to-dos and events to plan your day. Click a number to complete it.",
                       "Calendar page tip card (Mac): how to order the day and finish a row. The number is the "
                       "numbered tile at the start of a row; a click on it completes the row.");
}

// A list that is not live reports itself invisible to assistive technology.
class DayListAccessible final : public QAccessibleWidget {
public:
    explicit DayListAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::List) {}
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        if (auto* list = qobject_cast<MacDayPlanList*>(widget()); list && !list->isLive())
            s.invisible = true;
        return s;
    }
};

QAccessibleInterface* dayListAccessibleFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("tev::MacDayPlanList") && object && object->isWidgetType())
        return new DayListAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

} // namespace

MacDayPlanList::MacDayPlanList(MacDayPlanModel& model, MacDayPlanDriver::Dependencies deps, Config config,
                               QWidget* parent)
    : QScrollArea(parent), m_model(model), m_config(std::move(config)),
      m_calendar(deps.calendar), m_driver(std::make_unique<MacDayPlanDriver>(model, std::move(deps))),
      m_lift(std::make_unique<MacRowDragLift>())
{
    static const bool installed = [] {
        QAccessible::installFactory(dayListAccessibleFactory);
        return true;
    }();
    Q_UNUSED(installed);
    if (!m_config.boundaryHour)
        m_config.boundaryHour = [] { return lateCheckoutHour(); };
    now = [] { return Clock::current().now(); };
    showMenu = [](QMenu* menu, QPoint at) { menu->exec(at); };
    setObjectName(QStringLiteral("mac.plan.list"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    viewport()->setAutoFillBackground(false);

    m_column = new QWidget;
    m_layout = new QVBoxLayout(m_column);
    m_layout->setContentsMargins(36, 0, 36, 40);
    m_layout->setSpacing(0);
    setWidget(m_column);
    // setWidget turns the column's background fill on; the paper must show through.
    m_column->setAutoFillBackground(false);
    m_dropLine = new MacDropIndicator(m_column);
    MacLazyRows::Source rows;
    rows.make = [this](QWidget* parent, int index) { return makeRow(m_builtPlan[std::size_t(index)], parent); };
    rows.bind = [this](QWidget* row, int index) { bindPlanRow(static_cast<MacPlanRow*>(row), index); };
    rows.release = [this](QWidget* row) { releasePlanRow(static_cast<MacPlanRow*>(row)); };
    rows.measureKey = [this](int index) {
        // The words wrap beside the tile and an event's time or a to-do's run mark.
        const DayItem& item = m_builtPlan[std::size_t(index)];
        const CalendarEvent* event = item.isEvent() ? &item.asEvent()->event : nullptr;
        const auto run = m_driver->runOf(item);
        return planItemTitle(item) + (event ? u'\x1f' + event->timeLabel(m_driver->day()) : QString())
            + (run ? u'\x1e' + MacHabitRunMark::text(*run) : QString());
    };
    rows.measure = [this](int index, int width) { return measurePlanRow(index, width); };
    m_planRows = new MacLazyRows(std::move(rows), this, m_column);
    m_planRows->setObjectName(QStringLiteral("mac.plan.rows"));

    // Right-clicks and modified clicks on rows reach the selection before any menu opens.
    m_rowFrames.onHit = [this](const QVariant& id) { rowHit(id); };
    m_rowFrames.onSetClick = [this](const QVariant& id, MacRowClick click) {
        if (id.typeId() == QMetaType::QString)
            selectRow(id.toString(), click);
    };
    if (m_config.rightClicks)
        m_config.rightClicks->registerStore(&m_rowFrames);
    if (m_config.trail && m_config.trailView)
        m_trailReporter = new TabFactsReporter(this, *m_config.trail, AnalyticsTab::calendar, m_driver->isLive());
    if (m_calendar)
        connect(m_calendar, &EventKitManager::authorizationStatusChanged, this, &MacDayPlanList::publishTrailFacts);

    connect(&m_model, &MacDayPlanModel::revisionChanged, this, &MacDayPlanList::rebuild);
    connect(m_driver.get(), &MacDayPlanDriver::eventsChanged, this, &MacDayPlanList::rebuild);
    connect(&m_model, &MacDayPlanModel::selectionChanged, this, &MacDayPlanList::refreshSelection);
    connect(m_driver.get(), &MacDayPlanDriver::moveScrollTickChanged, this, &MacDayPlanList::scrollToLead);
    connect(&m_model, &MacDayPlanModel::headDropRequestChanged, this, [this] {
        // A row dropped on the page's head: it (and its group) go to the top of the plan.
        const auto key = m_model.headDropRequest();
        if (!key)
            return;
        m_model.setHeadDropRequest(std::nullopt);
        m_driver->moveDraggedRowsToEdge(*key, true);
    });
    rebuild();
}

MacDayPlanList::~MacDayPlanList()
{
    if (m_config.rightClicks)
        m_config.rightClicks->unregisterStore(&m_rowFrames);
    for (auto& [key, row] : m_rows)
        if (row)
            row->setDragHandle(nullptr, std::nullopt);
}

void MacDayPlanList::setDay(Date day)
{
    const bool changed = day != m_driver->day();
    m_driver->setDay(day);
    if (changed && m_config.startsAtTopOnNewDay)
        scrollToHead();
}

void MacDayPlanList::setLive(bool live)
{
    m_driver->setLive(live);
    publishItemActions();
    if (m_trailReporter)
        m_trailReporter->setSpeaks(live);
    publishTrailFacts();
}

std::optional<MacItemActions> MacDayPlanList::itemActions()
{
    MacPlanActions& actions = m_model.actions();
    const Date day = m_driver->day();
    QPointer<MacDayPlanList> self(this);
    const auto plan = [self] {
        return self ? self->m_model.listedItems().plan : std::vector<DayItem>();
    };
    std::optional<MacItemActions> bundle;
    const auto& selection = m_model.selection();
    if (selection.ids.size() > 1) {
        const std::vector<MacPlanSetRow> rows = m_model.selectedSetRows();
        if (!rows.empty()) {
            const auto lead = std::find_if(rows.begin(), rows.end(),
                                           [&](const MacPlanSetRow& row) { return row.item.id() == selection.lead; });
            bundle = MacPlanMenus::itemActions(actions, rows, lead != rows.end() ? *lead : rows.front(),
                                               [plan](Date) { return plan(); });
        }
    }
    if (!bundle) {
        const auto item = m_model.soleSelectedItem();
        if (!item)
            return std::nullopt;
        bundle = MacPlanMenus::itemActions(actions, *item, m_model.isDone(*item), day, plan);
    }
    bundle->moveUp = nullptr;
    bundle->moveDown = nullptr;
    if (m_driver->keyboardMovePlan(-1))
        bundle->moveUp = [self] {
            if (self)
                self->m_driver->moveSelection(-1);
        };
    if (m_driver->keyboardMovePlan(1))
        bundle->moveDown = [self] {
            if (self)
                self->m_driver->moveSelection(1);
        };
    return bundle;
}

void MacDayPlanList::publishItemActions()
{
    QWidget* top = window();
    if (!top || top == this)
        return;
    MacFocusedValues& values = MacFocusedValues::of(top);
    values.itemActions = m_driver->isLive() ? itemActions() : std::nullopt;
    values.publish();
}

bool MacDayPlanList::showsNothing() const
{
    const MacDayListedItems listed = m_model.listedItems();
    return listed.pinned.empty() && listed.plan.empty();
}

std::optional<TabFacts> MacDayPlanList::trailFacts() const
{
    if (!m_config.trailView || !m_config.hasLoadedInitialData() || !m_model.showsDay(m_driver->day()))
        return std::nullopt;
    TabFacts facts;
    facts.view = *m_config.trailView;
    facts.isEmpty = showsNothing();
    if (facts.isEmpty)
        facts.emptyState = QStringLiteral("nothing_planned");
    if (!tipIsHidden())
        facts.tip = QStringLiteral("calendar");
    UserDefaults& defaults = m_config.defaults ? *m_config.defaults : UserDefaults::standard();
    if (MacCalendarAskCard::shows(m_calendar, defaults))
        facts.card = QStringLiteral("connect_calendar");
    return facts;
}

void MacDayPlanList::publishTrailFacts()
{
    if (m_trailReporter)
        m_trailReporter->setFacts(trailFacts());
}

MacCalendarAskCard* MacDayPlanList::askCard() const
{
    return m_ask;
}

QWidget* MacDayPlanList::textDropIndicator() const
{
    return m_dropLine;
}

void MacDayPlanList::rowHit(const QVariant& id)
{
    if (id.typeId() != QMetaType::QString)
        return;
    // A right-click on a selected row keeps a group selection for its menu.
    if (!m_model.selection().contains(id.toString()))
        selectKey(id.toString());
    setFocus(Qt::MouseFocusReason);
}

void MacDayPlanList::selectKey(const QString& key)
{
    MacDayPlanSelection selection = m_model.selection();
    selection.apply(MacRowClick::plain, key, m_driver->listedKeys());
    m_model.setSelection(selection);
}

void MacDayPlanList::fillRowMenu(QMenu* menu, const DayItem& item)
{
    MacPlanActions& actions = m_model.actions();
    const Date day = m_driver->day();
    QPointer<MacDayPlanList> self(this);
    const auto plan = [self] {
        return self ? self->m_model.listedItems().plan : std::vector<DayItem>();
    };
    const bool completed = m_model.isDone(item);
    const auto& selection = m_model.selection();
    if (selection.ids.size() > 1 && selection.contains(item.id())) {
        const std::vector<MacPlanSetRow> rows = m_model.selectedSetRows();
        if (!rows.empty()) {
            MacPlanSetRow clicked{item, completed, day};
            MacPlanMenus::fillSetMenu(menu, actions, rows, clicked, [plan](Date) { return plan(); });
            return;
        }
    }
    MacPlanMenus::QuickMenuOptions options = MacPlanMenus::QuickMenuOptions::of(this);
    options.teachesComplete = true;
    MacPlanMenus::fillQuickMenu(menu, actions, item, completed, day, plan, options);
}

void MacDayPlanList::fillPaperMenu(QMenu* menu)
{
    QPointer<MacDayPlanList> self(this);
    MacPlanPaperMenu paper;
    paper.onNewTodo = [self] {
        if (self)
            self->startEntry();
    };
    paper.onNewEvent = [self] {
        if (self)
            self->startEventEntry();
    };
    paper.onAccessChange = [self] {
        if (self)
            self->m_driver->reloadEvents();
    };
    if (m_calendar) {
        paper.fill(*menu, *m_calendar);
        return;
    }
    // Without a calendar there is nothing to connect: only the two creators.
    EventKitManager* shared = EventKitManager::shared();
    if (shared) {
        paper.fill(*menu, *shared);
        return;
    }
    QAction* todo = menu->addAction(QCoreApplication::translate("MacDayPlanList", "New To-Do"));
    connect(todo, &QAction::triggered, this, [self] {
        if (self)
            self->startEntry();
    });
}

void MacDayPlanList::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    // The menu key opens the lead row's menu under that row.
    if (event->reason() == QContextMenuEvent::Keyboard) {
        const auto& lead = m_model.selection().lead;
        MacPlanRow* row = lead ? rowFor(*lead) : nullptr;
        if (row)
            fillRowMenu(&menu, row->item());
        else
            fillPaperMenu(&menu);
        showMenu(&menu, row ? row->mapToGlobal(QPoint(0, row->height())) : event->globalPos());
        event->accept();
        return;
    }
    // Menus on the paper and the rows reach the list through its viewport.
    const QPoint inColumn = m_column->mapFrom(viewport(), event->pos());
    for (const auto& [key, row] : m_rows) {
        if (!row || !row->isVisible())
            continue;
        if (QRect(row->mapTo(m_column, QPoint(0, 0)), row->size()).contains(inColumn)) {
            // A plain right-click (no selector in front) still selects the row first.
            rowHit(QVariant(key));
            fillRowMenu(&menu, row->item());
            break;
        }
    }
    if (menu.isEmpty())
        fillPaperMenu(&menu);
    showMenu(&menu, event->globalPos());
    event->accept();
}

bool MacDayPlanList::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_dropStrip && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        placeTextDropLine();
    return QScrollArea::eventFilter(watched, event);
}

void MacDayPlanList::placeTextDropLine()
{
    // The line is centred on the zero-height strip after the last plan row.
    if (!m_textDropTargeted || !m_dropStrip) {
        m_dropLine->hide();
        return;
    }
    const QRect strip = m_dropStrip->geometry();
    const int h = MacDropIndicator::height;
    m_dropLine->setGeometry(strip.left(), strip.top() - h / 2, strip.width(), h);
    m_dropLine->raise();
    m_dropLine->show();
}

void MacDayPlanList::startEntry()
{
    m_model.actions().requestNewTodo(m_driver->day());
}

void MacDayPlanList::startEventEntry()
{
    QPointer<MacDayPlanList> self(this);
    m_model.actions().requestNewEvent(m_driver->day(), [self] {
        if (self)
            self->m_driver->reloadEvents();
    });
}

void MacDayPlanList::showEvent(QShowEvent* event)
{
    QScrollArea::showEvent(event);
    if (!m_model.hasDerived())
        m_driver->reloadEvents();
}

bool MacDayPlanList::tipIsHidden() const
{
    UserDefaults& defaults = m_config.defaults ? *m_config.defaults : UserDefaults::standard();
    return defaults.boolValue(QString::fromLatin1(dayListTipKey)) || !m_config.frontDoorIsPage();
}

void MacDayPlanList::dismissTip()
{
    UserDefaults& defaults = m_config.defaults ? *m_config.defaults : UserDefaults::standard();
    defaults.set(QString::fromLatin1(dayListTipKey), true);
    rebuild();
    publishTrailFacts();
}

MacPlanRow* MacDayPlanList::rowFor(const QString& key) const
{
    const auto it = m_rows.find(key);
    return it == m_rows.end() ? nullptr : it->second.data();
}

QWidget* MacDayPlanList::emptyState() const
{
    return m_empty;
}

QString MacDayPlanList::builtFacts() const
{
    QString facts = QString::number(tipIsHidden()) + u'|' + QString::number(m_driver->day().secondsSince2001());
    for (const CalendarEvent& event : m_driver->allDayEvents())
        facts += u'|' + event.id + u'@' + QString::number(event.startDate.secondsSince2001()) + event.title;
    return facts;
}

bool MacDayPlanList::refreshInPlace()
{
    const MacDayListedItems listed = m_model.listedItems();
    if ((m_builtPinned.empty() && m_builtPlan.empty()) || builtFacts() != m_builtFacts
        || !dayItemsSameContent(listed.pinned, m_builtPinned) || !dayItemsSameContent(listed.plan, m_builtPlan))
        return false;
    m_numbers = MacPlanSettle::rowNumbers(m_model.planSlots(), std::nullopt, true);
    // Completion may have changed; rows out of reach take theirs when they are bound.
    m_builtPinned = listed.pinned;
    m_builtPlan = listed.plan;
    for (const auto* list : {&listed.pinned, &listed.plan})
        for (const DayItem& item : *list)
            if (MacPlanRow* row = rowFor(item.id())) {
                row->setCompleted(m_model.isDone(item));
                if (list == &listed.plan) {
                    row->setNumber(m_numbers.contains(item.id()) ? std::optional<int>(m_numbers.value(item.id())) : std::nullopt);
                    row->setRun(m_driver->runOf(item));
                }
            }
    refreshSelection();
    publishTrailFacts();
    return true;
}

void MacDayPlanList::refreshRuns()
{
    for (const DayItem& item : m_builtPlan)
        if (MacPlanRow* row = rowFor(item.id()))
            row->setRun(m_driver->runOf(item));
    // A mark that appears or widens takes room from the title: heights are measured again
    // under the new keys.
    if (m_planRows)
        m_planRows->rereadMeasureKeys();
}

void MacDayPlanList::rereadIfChanged()
{
    if (!m_driver->reloadEventsIfChanged() && builtFacts() != m_builtFacts)
        rebuild();
}

void MacDayPlanList::rebuild()
{
    if (refreshInPlace())
        return;
    // The pinned rows go with the build; the plan's rows stay with their column for reuse.
    for (const DayItem& item : m_builtPinned) {
        const QString key = item.id();
        const auto it = m_rows.find(key);
        if (it == m_rows.end())
            continue;
        if (it->second)
            it->second->setDragHandle(nullptr, std::nullopt);
        m_rowFrames.removeRow(QVariant(key));
        m_rows.erase(it);
    }
    const Date day = m_driver->day();
    const MacDayListedItems listed = m_model.listedItems();
    const bool showsNothing = listed.pinned.empty() && listed.plan.empty();
    // The tip card and the empty-day state fade in as they come and out as they go (a first
    // build, a hidden list and reduce motion show them at once).
    const bool fades = !m_config.reduceMotion && isVisible() && !m_builtFacts.isEmpty();
    const bool hadTip = m_tip, hadEmpty = m_empty;
    const bool tipGoes = hadTip && tipIsHidden(), emptyGoes = hadEmpty && !showsNothing;
    while (QLayoutItem* item = m_layout->takeAt(0)) {
        QWidget* w = item->widget();
        delete item;
        if (!w || w == m_ask || w == m_planRows)
            continue;
        if (fades && ((w == m_tip && tipGoes) || (w == m_empty && emptyGoes))) {
            // Out of the layout it keeps its place, over what moves in, until it has faded.
            w->raise();
            macPlanListFade(w, 1, 0, [w] { w->deleteLater(); });
            continue;
        }
        // A rebuild can run inside a row's own callback: hide now, delete on the next turn.
        w->hide();
        w->deleteLater();
    }
    m_tip = nullptr;

    // The connect-calendar card decides by itself whether it shows; one card stays for the
    // list's life, so a request under way survives rebuilds.
    QPointer<MacDayPlanList> self(this);
    if (!m_ask)
        m_ask = new MacCalendarAskCard(m_calendar, m_config.defaults, [self] {
            if (self)
                self->m_driver->reloadEvents();
        }, m_column);
    m_layout->addWidget(m_ask);

    if (!tipIsHidden()) {
        auto* tip = new MacTipCard(dayListTipText(), 10, 0, 14, [self] {
            if (self)
                self->dismissTip();
        });
        tip->setObjectName(QStringLiteral("mac.plan.tip"));
        m_tip = tip;
        m_layout->addWidget(tip);
        if (fades && !hadTip)
            macPlanListFade(tip, 0, 1);
    }

    if (!m_driver->allDayEvents().empty()) {
        auto* chips = new MacAllDayChips(m_driver->allDayEvents(), [this, day](const CalendarEvent& event) {
            m_model.actions().openEditor(DayItem::event(event), day);
        });
        m_layout->addWidget(chips);
        m_layout->addSpacing(12);
    }

    m_numbers = MacPlanSettle::rowNumbers(m_model.planSlots(), std::nullopt, true);
    m_builtPinned = listed.pinned;
    m_builtPlan = listed.plan;
    if (!listed.pinned.empty()) {
        // The events kept apart stand on ink reaching 10 points past their rows.
        auto* card = new MacInkGroup(14, 10, 0, false);
        card->setObjectName(QStringLiteral("mac.plan.pinned"));
        for (const DayItem& item : listed.pinned) {
            MacPlanRow* row = makeRow(item, nullptr);
            row->setCompleted(m_model.isDone(item));
            m_rows[item.id()] = row;
            m_rowFrames.setRow(QVariant(item.id()), row);
            card->contentLayout()->addWidget(row);
        }
        m_layout->addWidget(card);
        m_layout->addSpacing(18);
    }
    std::vector<QString> planKeys;
    planKeys.reserve(listed.plan.size());
    for (const DayItem& item : listed.plan)
        planKeys.push_back(item.id());
    m_layout->addWidget(m_planRows);
    m_planRows->setItems(std::move(planKeys));

    auto* strip = new QWidget;
    strip->setObjectName(QStringLiteral("mac.plan.textDrop"));
    strip->setFixedHeight(0);
    strip->installEventFilter(this);
    m_dropStrip = strip;
    m_layout->addWidget(strip);

    m_empty = nullptr;
    if (showsNothing) {
        const Calendar calendar = Calendar::current();
        const int boundary = m_config.boundaryHour();
        std::optional<QString> subtitle;
        if (tipIsHidden()) {
            const Date current = now();
            Date openDay = calendar.startOfDay(current);
            if (calendar.component(CalendarComponent::hour, current) < boundary)
                openDay = calendar.date(CalendarComponent::day, -1, openDay).value_or(openDay);
            if (calendarDaysBetween(openDay, day, calendar) >= 0)
                subtitle = dayListText(
                    "Drag and drop your to-dos and events to plan your day.",
                    "Calendar empty state, the line under the question 'What’s the plan for today?'. The Calendar "
                    "tip card's first sentence, word for word; translate it the same way");
        }
        auto* empty = new MacEmptyState(QStringLiteral("sun.max"), emptyDayLine(day, now(), calendar, boundary), subtitle);
        empty->setObjectName(QStringLiteral("mac.plan.empty"));
        m_empty = empty;
        m_layout->addWidget(empty);
        if (fades && !hadEmpty)
            macPlanListFade(empty, 0, 1);
    }
    m_layout->addStretch(1);
    m_builtFacts = builtFacts();
    refreshSelection();
    placeTextDropLine();
    publishTrailFacts();
}

void MacDayPlanList::refreshSelection()
{
    const auto& selection = m_model.selection();
    for (auto& [key, row] : m_rows) {
        if (!row)
            continue;
        row->setSelected(selection.contains(key));
        row->setKeyFocused(hasFocus() && selection.lead == key);
        // A drag carries the row's selection group as it stands now.
        if (m_planRows->indexOf(key) >= 0)
            setPlanDragHandle(row);
    }
    publishItemActions();
}

void MacDayPlanList::setPlanDragHandle(MacPlanRow* row)
{
    const QString key = row->item().id();
    MacRowDragHandle handle;
    handle.id = key;
    handle.carried = m_model.actionKeys(key);
    handle.draggingId.get = [this] { return m_model.draggingRowId(); };
    handle.draggingId.set = [this](std::optional<QString> id) { m_model.setDraggingRowId(id); };
    row->setDragHandle(m_lift.get(), handle);
}

MacPlanRow* MacDayPlanList::makeRow(const DayItem& item, QWidget* parent)
{
    auto* row = new MacPlanRow(m_model.actions(), item, m_driver->day(), parent);
    // The row may show another item by the time a callback runs, even inside one: each reads
    // the row's item then, and keeps a copy while it acts.
    row->onSelect = [this, row](MacRowClick click) { selectRow(row->item().id(), click); };
    row->onOpen = [this, row] {
        const DayItem item = row->item();
        m_driver->openRow(item);
    };
    row->onToggle = [this, row] {
        const DayItem item = row->item();
        m_driver->toggleRow(item);
    };
    row->fillMenu = [this, row](QMenu* menu) {
        const DayItem item = row->item();
        fillRowMenu(menu, item);
    };
    return row;
}

void MacDayPlanList::bindPlanRow(MacPlanRow* row, int index)
{
    const DayItem& item = m_builtPlan[std::size_t(index)];
    const QString key = item.id();
    const QString previous = row->item().id();
    if (previous != key) {
        const auto it = m_rows.find(previous);
        if (it != m_rows.end() && it->second == row) {
            m_rows.erase(it);
            m_rowFrames.removeRow(QVariant(previous));
        }
    }
    row->setItem(item, m_driver->day(), m_model.isDone(item));
    row->setNumber(m_numbers.contains(key) ? std::optional<int>(m_numbers.value(key)) : std::nullopt);
    row->setRun(m_driver->runOf(item));
    m_rows[key] = row;
    m_rowFrames.setRow(QVariant(key), row);
    const auto& selection = m_model.selection();
    row->setSelected(selection.contains(key));
    row->setKeyFocused(hasFocus() && selection.lead == key);
    setPlanDragHandle(row);
}

void MacDayPlanList::releasePlanRow(MacPlanRow* row)
{
    const QString key = row->item().id();
    row->setDragHandle(nullptr, std::nullopt);
    const auto it = m_rows.find(key);
    if (it != m_rows.end() && it->second == row) {
        m_rows.erase(it);
        m_rowFrames.removeRow(QVariant(key));
    }
}

int MacDayPlanList::measurePlanRow(int index, int width)
{
    const DayItem& item = m_builtPlan[std::size_t(index)];
    if (!m_measureRow) {
        m_measureRow = new MacPlanRow(m_model.actions(), item, m_driver->day(), m_planRows);
        m_measureRow->hide();
        // It never hosts a day picker.
        disconnect(&m_model.actions(), nullptr, m_measureRow, nullptr);
    }
    m_measureRow->setItem(item, m_driver->day(), false);
    m_measureRow->setRun(m_driver->runOf(item));
    const int height = m_measureRow->heightForWidth(width);
    return height >= 0 ? height : m_measureRow->sizeHint().height();
}

void MacDayPlanList::selectRow(const QString& key, MacRowClick click)
{
    MacDayPlanSelection selection = m_model.selection();
    selection.apply(click, key, m_driver->listedKeys());
    m_model.setSelection(selection);
    setFocus(Qt::MouseFocusReason);
}

bool MacDayPlanList::handleArrow(QKeyEvent* event, int step)
{
    const auto mods = event->modifiers();
    if (mods & (Qt::AltModifier | Qt::MetaModifier))
        return false;
    if (mods & Qt::ControlModifier)
        return m_driver->selectEdge(step < 0);
    if ((mods & Qt::ShiftModifier) && event->isAutoRepeat() && !m_driver->canExtend(step))
        return true;
    if (mods & Qt::ShiftModifier) {
        m_driver->extendSelection(step);
        return true;
    }
    return m_driver->moveCursor(step);
}

void MacDayPlanList::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const auto mods = event->modifiers();
    const bool guarded = !m_rowsArePagesDay;
    bool handled = false;
    if (event->matches(QKeySequence::SelectAll)) {
        if (!guarded)
            m_driver->selectAll();
        handled = true;
    } else if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
        if (!guarded && !(mods & (Qt::AltModifier | Qt::MetaModifier)))
            m_driver->deleteSelection();
        handled = true;
    } else if (key == Qt::Key_Escape) {
        handled = m_driver->clearSelection();
    } else if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        handled = guarded;
        if (!guarded)
            if (const auto lead = m_model.leadItem()) {
                m_driver->openRow(*lead);
                handled = true;
            }
    } else if (key == Qt::Key_Space && !(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        handled = guarded;
        if (!guarded) {
            if (m_driver->typingIsFresh(now())) {
                handled = m_driver->typeToSelect(event->text(), mods, now());
            } else if (const auto lead = m_model.leadItem()) {
                m_driver->toggleRow(*lead);
                handled = true;
            }
        }
    } else if (key == Qt::Key_Up || key == Qt::Key_Down) {
        handled = guarded || handleArrow(event, key == Qt::Key_Up ? -1 : 1);
        if (!guarded && handled)
            scrollToLead();
    } else if (key == Qt::Key_Home || key == Qt::Key_End) {
        handled = guarded || m_driver->selectEdge(key == Qt::Key_Home);
    } else if (!guarded) {
        handled = m_driver->typeToSelect(event->text(), mods, now());
    }
    // Keys the list cannot use pass on to menus and other responders.
    if (handled)
        event->accept();
    else
        event->ignore();
}

std::optional<MacRowDropTarget> MacDayPlanList::rowTargetAt(QPoint viewportPoint) const
{
    // The plan's rows stand edge to edge: the one under the point is the target.
    const QPoint inColumn = m_column->mapFrom(viewport(), viewportPoint);
    const QPoint origin = m_planRows->pos();
    const int index = m_planRows->indexAt(inColumn.y() - origin.y());
    if (index < 0)
        return std::nullopt;
    const QRect frame = m_planRows->itemRect(index).translated(origin);
    if (const auto above = MacRowDragging::zoneAbove(frame.top(), frame.height(), 0, inColumn.y()))
        return MacRowDropTarget{m_planRows->keys()[std::size_t(index)], *above};
    return std::nullopt;
}

void MacDayPlanList::setTextDropTargeted(bool on)
{
    if (on == m_textDropTargeted)
        return;
    m_textDropTargeted = on;
    placeTextDropLine();
}

void MacDayPlanList::dragEnterEvent(QDragEnterEvent* event)
{
    const QMimeData* mime = event->mimeData();
    if (mime->hasFormat(QString::fromLatin1(macPlanRowsMimeType)) && event->source()) {
        event->acceptProposedAction();
        return;
    }
    if (mime->hasText()) {
        setTextDropTargeted(true);
        event->acceptProposedAction();
        return;
    }
    event->ignore();
}

void MacDayPlanList::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData()->hasFormat(QString::fromLatin1(macPlanRowsMimeType))) {
        const auto hovered = rowTargetAt(event->position().toPoint());
        m_model.setRowDropTarget(hovered ? std::optional(m_driver->drawnDropTarget(*hovered)) : std::nullopt);
    }
    event->acceptProposedAction();
}

void MacDayPlanList::dragLeaveEvent(QDragLeaveEvent* event)
{
    setTextDropTargeted(false);
    m_model.setRowDropTarget(std::nullopt);
    QScrollArea::dragLeaveEvent(event);
}

void MacDayPlanList::dropEvent(QDropEvent* event)
{
    setTextDropTargeted(false);
    const QMimeData* mime = event->mimeData();
    if (mime->hasFormat(QString::fromLatin1(macPlanRowsMimeType))) {
        const auto listed = m_driver->listedKeys();
        const auto dropped = MacRowDragging::droppedRow(*event, [&](const QString& key) {
            return std::find(listed.begin(), listed.end(), key) != listed.end();
        });
        const auto target = rowTargetAt(event->position().toPoint());
        if (dropped && target) {
            m_driver->dropRow(*dropped, target->above, target->rowId);
        } else if (dropped) {
            // Above the plan rows or below them: the top or the bottom of the plan.
            const bool atTop = m_planRows->count() > 0
                && event->position().y() < m_column->mapTo(viewport(), m_planRows->pos() + m_planRows->itemRect(0).topLeft()).y();
            m_driver->moveDraggedRowsToEdge(*dropped, atTop);
        }
        m_model.setRowDropTarget(std::nullopt);
        m_model.setDraggingRowId(std::nullopt);
        event->acceptProposedAction();
        return;
    }
    if (mime->hasText() && m_driver->dropText({mime->text()})) {
        event->acceptProposedAction();
        return;
    }
    event->ignore();
}

void MacDayPlanList::scrollToHead()
{
    QScrollBar* bar = verticalScrollBar();
    if (m_scroll)
        m_scroll->stop();
    if (m_config.reduceMotion || !isVisible()) {
        bar->setValue(0);
        return;
    }
    auto* animation = new QPropertyAnimation(bar, "value", this);
    animation->setDuration(180);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->setEndValue(0);
    m_scroll = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void MacDayPlanList::scrollToLead()
{
    const auto& lead = m_model.selection().lead;
    if (!lead)
        return;
    if (const int index = m_planRows->indexOf(*lead); index >= 0) {
        // The row may not exist yet: its frame in the column decides.
        const QRect frame = m_planRows->itemRect(index).translated(m_planRows->pos());
        ensureVisible(frame.center().x(), frame.center().y(), 0, frame.height() / 2 + 24);
        return;
    }
    if (MacPlanRow* row = rowFor(*lead))
        ensureWidgetVisible(row, 0, 24);
}

} // namespace tev
