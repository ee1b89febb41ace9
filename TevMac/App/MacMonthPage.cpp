#include "TevMac/App/MacMonthPage.h"

#include "Platform/Foundation/AppDefaults.h"
#include "Platform/Foundation/UserDefaults.h"
#include "TevMac/App/AppCoordinator.h"
#include "TevMac/App/AppServices.h"
#include "TevMac/App/MacNavModel.h"
#include "TevMac/App/MacNavigation.h"
#include "TevMac/App/TevMacApp.h"
#include "TevMac/Calendar/MacMonthLensGrid.h"
#include "TevMac/Calendar/MacMonthLensRules.h"
#include "TevMac/Calendar/MacMonthStills.h"
#include "TevMac/Calendar/MacTimelineStore.h"
#include "TevMac/Day/MacScrollPaging.h"
#include "TevMac/Kit/MacDayPagingControls.h"
#include "TevMac/Kit/MacKitText.h"
#include "TevMac/Kit/MacPageHeader.h"
#include "TevMac/Kit/MacTimelineStoreHold.h"
#include "TevMac/Models/CalendarGridDays.h"
#include "TevMac/Models/MacMonthTodos.h"
#include "TevMac/Models/WeekStart.h"
#include "TevMac/Store/OpenDay.h"
#include "TevMac/App/MacCalendarPageWiring.h"
#include "TevMac/Calendar/MacMonthPaneModel.h"
#include "TevMac/Calendar/MacWeekDay.h"
#include "TevMac/Day/EntryLines.h"
#include "TevMac/Day/MacCalendarAskCard.h"
#include "TevMac/Day/MacDatePopover.h"
#include "TevMac/Day/MacItemActions.h"
#include "TevMac/Day/MacPlanActions.h"
#include "TevMac/Day/MacPopupPicker.h"
#include "TevMac/Kit/MacRowClicks.h"
#include "TevMac/Kit/MacTileBurst.h"
#include "TevMac/Store/EventKitManager.h"
#include "TevMac/Store/EventStateRepository.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QStyleHints>
#include <QTimer>
#include <QVBoxLayout>

namespace tev {

namespace {

const QString showsTodosKey = QStringLiteral("TevMacMonthShowsTodos");

// The Calendar's Month page: the settled month's live cells over the page model, stills of the
// months a turn passes, the connect-calendar card over the grid, a day's list opened in place,
// drops on days, and the keys and Go menu commands that move the chosen day and the page.
class MacCalendarMonthPane final : public QWidget {
public:
    MacCalendarMonthPane(TevMacApp& app, MacPlanActions::Dependencies actionDeps, QWidget* parent)
        : QWidget(parent), m_nav(&app.services().navigation().model()), m_coordinator(&app.services().coordinator()),
          m_eventKit(&app.calendar()), m_eventStates(&app.services().eventStates())
    {
        setAccessibleName(QStringLiteral("Month"));
        setFocusPolicy(Qt::StrongFocus);
        m_actions = new MacPlanActions(std::move(actionDeps), this);
        m_state = new MacMonthCellState(this);
        // Lines are lifted into drags by the page's one lift.
        m_lift = new MacRowDragLift(MacRowWindowFacts{}, this);

        MacMonthPaneModel::Dependencies deps;
        deps.calendar = m_eventKit;
        deps.eventStates = &app.services().eventStates();
        deps.actions = m_actions;
        AppCoordinator* coordinator = m_coordinator;
        deps.todos = [coordinator] { return coordinator->todos(); };
        deps.repeatCarriers = [coordinator] { return coordinator->repeatPlan().carriers; };
        deps.appDefaults = &appDefaults();
        m_model = new MacMonthPaneModel(std::move(deps), Calendar::current(), this);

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
        m_ask = new MacCalendarAskCard(m_eventKit, &appDefaults(), [model] {
            if (model)
                model->reindexMonth();
        }, body);
        bodyLayout->addWidget(m_ask);
        m_grid = new MacMonthLensGrid(body);
        bodyLayout->addWidget(m_grid, 1);
        layout->addWidget(body, 1);

        m_paging = &app.scrollPaging();
        if (MacTimelineStore* store = MacTimelineStore::shared()) {
            m_source = MacMonthStills::Source::of(*store);
            connect(store, &MacTimelineStore::generationChanged, this, [this] { refresh(); });
        }
        m_hold = new MacTimelineStoreHold(this, app.timelineStoreHooks(), heldDays(), civilDay(m_model->visibleMonth()),
                                          coordinator->todosRevision());
        connect(coordinator, &AppCoordinator::todosRevisionChanged, this,
                [this, coordinator] { m_hold->setTodosRevision(coordinator->todosRevision()); });

        // What changes elsewhere shows at once.
        connect(coordinator, &AppCoordinator::todosChanged, m_model, &MacMonthPaneModel::refreshTodos);
        connect(coordinator, &AppCoordinator::repeatPlanChanged, m_model, &MacMonthPaneModel::rebuildCells);
        connect(&appDefaults(), &UserDefaults::valueChanged, this, [this](const QString& key) {
            if (key == QLatin1String(WeekStarts::defaultsKey)) {
                m_model->refreshTodos();
                m_model->reindexMonth();
            } else if (key == showsTodosKey || key == QLatin1String(MacCalendarAskCard::dismissedKey)) {
                refresh();
            }
        });
        connect(m_model, &MacMonthPaneModel::cellsChanged, this, [this] { refresh(); });
        connect(m_model, &MacMonthPaneModel::selectionChanged, this, [this] { refresh(); });
        connect(m_model, &MacMonthPaneModel::visibleMonthChanged, this, [this] {
            m_state->setListDay(std::nullopt);
            m_hold->setAnchor(civilDay(m_model->visibleMonth()));
            m_hold->setDays(heldDays());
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
        connect(m_nav, &MacNavModel::changed, this, [this](MacNavModel::Field field) {
            if (field == MacNavModel::Field::goToDateTick && m_nav->place() == MacPlace::calendarMonth && isVisible()) {
                m_model->claimPage();
                showGoToDate();
            }
        });
        refresh();
    }

    MacPlanActions* actions() const { return m_actions; }

protected:
    void showEvent(QShowEvent* event) override
    {
        QWidget::showEvent(event);
        if (!calendarOf().isDate(m_model->openDay(), m_knownOpenDay)) {
            m_knownOpenDay = m_model->openDay();
            m_model->openDayChanged();
        }
        m_model->shown();
        // Pending requests of the menus and the Quick Entry are served once.
        if (m_nav && m_nav->quickAddTodoRequested()) {
            m_nav->setQuickAddTodoRequested(false);
            newTodo(m_model->selectedDay());
        }
        if (m_nav && m_nav->newEventRequested()) {
            m_nav->setNewEventRequested(false);
            newEvent(m_model->selectedDay());
        }
        publishFocusedValues();
    }

    void hideEvent(QHideEvent* event) override
    {
        m_model->claimPage();
        withdrawFocusedValues();
        QWidget::hideEvent(event);
    }

    void keyPressEvent(QKeyEvent* event) override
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

private:
    Calendar calendarOf() const { return m_model->calendar(); }
    static QDate civilDay(Date day) { return MacMonthLensRules::civilDate(day, Calendar::current()); }

    std::pair<QDate, QDate> heldDays() const
    {
        const MonthGridRange range = monthGridRange(m_model->visibleMonth(), m_model->firstWeekday(), calendarOf());
        return {civilDay(range.lower), civilDay(range.upper)};
    }

    bool selectMonthEdge(bool last)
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

    void openDay(Date day)
    {
        m_model->claimPage();
        if (m_nav)
            m_nav->openCalendarDay(calendarOf().startOfDay(day));
    }

    void newTodo(Date day)
    {
        m_model->selectDay(day);
        m_actions->requestNewTodo(calendarOf().startOfDay(day));
    }

    void newEvent(Date day)
    {
        m_model->selectDay(day);
        QPointer<MacMonthPaneModel> model(m_model);
        m_actions->requestNewEvent(calendarOf().startOfDay(day), [model] {
            if (model)
                model->reindexMonth();
        });
    }

    bool dropRow(const QString& text, Date day)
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
        } else if (const auto resolved = resolvePlanOccurrence(*occurrence, m_coordinator->todos(), m_eventKit,
                                                               m_eventStates)) {
            item = resolved->item;
            done = resolved->isCompleted;
        }
        if (!item || done)
            return false;
        const Date target = calendar.startOfDay(day);
        QPointer<MacPlanActions> actions(m_actions);
        // The move rebuilds the cells, the dropped-on one among them: it runs once the drop
        // has returned.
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

    bool dropText(const QString& text, Date day)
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

    void showGoToDate()
    {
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
        auto* picker = new MacPopupPicker(new MacDatePopover(std::move(inputs)), [] {});
        m_goTo = picker;
        picker->adjustSize();
        picker->move(m_header->mapToGlobal(QPoint(m_header->width() - picker->width() - 24, m_header->height())));
        picker->show();
    }

    bool isOnToday() const
    {
        const Date open = m_model->openDay();
        return calendarOf().isDate(m_model->visibleMonth(), open, CalendarComponent::month)
               && calendarOf().isDate(m_model->selectedDay(), open);
    }

    MacPagingActions pagingActions()
    {
        QPointer<MacMonthPaneModel> model(m_model);
        MacPagingActions paging;
        paging.unit = MacPagingUnit::month;
        paging.previousDay = [model] {
            if (model)
                model->stepMonth(-1);
        };
        paging.nextDay = [model] {
            if (model)
                model->stepMonth(1);
        };
        paging.goToToday = [model] {
            if (model)
                model->goToToday();
        };
        paging.canGoForward = true;
        paging.isOnToday = isOnToday();
        return paging;
    }

    void publishFocusedValues()
    {
        if (!isVisible() || window() == this)
            return;
        MacFocusedValues& values = MacFocusedValues::of(window());
        QPointer<MacMonthPaneModel> model(m_model);
        MacDayNavigationActions navigation;
        navigation.unit = MacPagingUnit::month;
        navigation.previousDay = [model] {
            if (model)
                model->stepMonth(-1);
        };
        navigation.nextDay = [model] {
            if (model)
                model->stepMonth(1);
        };
        navigation.goToToday = [model] {
            if (model)
                model->goToToday();
        };
        navigation.canGoForward = true;
        navigation.isOnToday = isOnToday();
        values.dayNavigation = navigation;
        values.dayNavigationPublisher = this;
        values.publish();
    }

    void withdrawFocusedValues()
    {
        MacFocusedValues* values = window() != this ? MacFocusedValues::find(this) : nullptr;
        if (!values || values->dayNavigationPublisher != this)
            return;
        values->dayNavigation.reset();
        values->dayNavigationPublisher = nullptr;
        values->publish();
    }

    MacMonthDayEntries still(Date month)
    {
        if (!m_source.generation)
            return {};
        QSet<Uuid> repeating;
        const std::vector<Todo> carriers = m_coordinator->repeatPlan().carriers;
        for (const Todo& todo : m_coordinator->todos())
            if (todo.repeatSeries && todo.isRepeating(carriers))
                repeating.insert(todo.id);
        return m_stills.entries(month, m_source, m_model->firstWeekday(), repeating, calendarOf());
    }

    MacMonthCellHost host()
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

    void refresh()
    {
        const Calendar calendar = calendarOf();
        const Date open = m_model->openDay();
        const Date month = m_model->visibleMonth();
        MacPageHeader::Config header;
        const bool sameYear = calendar.isDate(month, open, CalendarComponent::year);
        header.title = macFormattedDate(month, sameYear ? QStringLiteral("MMMM") : QStringLiteral("MMMMyyyy"), Locale::current());
        header.tabs = MacTabSection::calendar;
        header.showsSearch = true;
        QPointer<MacCalendarMonthPane> self(this);
        const MacPagingActions paging = pagingActions();
        header.paging = [paging]() -> QList<QWidget*> {
            MacDayPagingControls::Options options;
            options.showsTodayWord = true;
            options.advertisesShortcuts = true;
            options.springLoads = true;
            return {new MacDayPagingControls(paging, options)};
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
        config.showsTodos = macMonthShowsTodos(appDefaults());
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
        pagingView.installScrollPaging = macScrollPagingInstaller(*m_paging, MacScrollPagingAxis::vertical);
        config.paging = std::move(pagingView);
        m_grid->setConfig(std::move(config));
        publishFocusedValues();
    }

    QPointer<MacNavModel> m_nav;
    AppCoordinator* m_coordinator = nullptr;
    EventKitManager* m_eventKit = nullptr;
    EventStateRepository* m_eventStates = nullptr;
    MacPlanActions* m_actions = nullptr;
    MacMonthCellState* m_state = nullptr;
    MacRowDragLift* m_lift = nullptr;
    MacMonthPaneModel* m_model = nullptr;
    MacPageHeader* m_header = nullptr;
    MacCalendarAskCard* m_ask = nullptr;
    MacMonthLensGrid* m_grid = nullptr;
    MacScrollPagingMonitor* m_paging = nullptr;
    MacTimelineStoreHold* m_hold = nullptr;
    QPointer<QWidget> m_goTo;
    MacMonthStills m_stills;
    MacMonthStills::Source m_source;
    Date m_knownOpenDay = currentOpenDay();
};


} // namespace

QWidget* makeMacMonthPage(TevMacApp& app, QWidget* parent)
{
    MacCalendarPageWiring wiring(app);
    auto* pane = new MacCalendarMonthPane(app, wiring.actions(), nullptr);
    const auto finished = wiring.finish(pane, *pane->actions(), parent, [page = QPointer<MacCalendarMonthPane>(pane)] {
        if (page && page->isVisible())
            page->setFocus(Qt::OtherFocusReason);
    });
    return finished.layer;
}

} // namespace tev
