#include "TevMac/Goals/MacGoalsPane.h"

#include "TevMac/Goals/MacGoalEditor.h"
#include "TevMac/Goals/MacGoalRow.h"
#include "TevMac/Goals/MacGoalWords.h"
#include "TevMac/Goals/MacGoalsColumn.h"
#include "TevMac/Goals/MacGoalsCards.h"
#include "TevMac/Kit/MacActionButton.h"
#include "TevMac/Kit/MacKitAccessible.h"
#include "TevMac/Kit/MacPageHeadButtons.h"
#include "TevMac/Kit/MacPageHeader.h"
#include "TevMac/Kit/MacPageLayout.h"
#include "TevMac/Kit/MacSheet.h"
#include "TevMac/Kit/MacTextView.h"
#include "TevMac/Kit/TevFontMemo.h"
#include "TevMac/Models/GoalsRoad.h"
#include "TevMac/Models/ModelText.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace tev {

namespace {
QString columnName(GoalKind kind, bool inHistory)
{
    if (inHistory)
        return ModelText::localized(kind == GoalKind::countdown ? QStringLiteral("Past countdowns")
                                                                : QStringLiteral("Completed goals"));
    return ModelText::localized(kind == GoalKind::countdown ? QStringLiteral("Countdowns") : QStringLiteral("Goals"));
}

QString screenName(const MacGoalsCardRequest& request, GoalKind kind)
{
    const bool countdown = kind == GoalKind::countdown;
    if (std::holds_alternative<MacGoalCardRequest>(request))
        return countdown ? QStringLiteral("countdown") : QStringLiteral("goal");
    const bool isNew = !std::get<MacGoalEditorRequest>(request).goal;
    if (isNew)
        return countdown ? QStringLiteral("new_countdown") : QStringLiteral("new_goal");
    return countdown ? QStringLiteral("edit_countdown") : QStringLiteral("edit_goal");
}
} // namespace

MacGoalsPane::MacGoalsPane(Dependencies deps, MacGoalsPaneNav nav, QWidget* parent)
    : QWidget(parent), m_deps(std::move(deps)), m_nav(std::move(nav))
{
    setObjectName(QStringLiteral("mac.goals.page"));
    // The column in front is read once, when the page is built.
    m_shown = m_nav.goalsFrontColumn ? m_nav.goalsFrontColumn() : GoalKind::goal;
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_scroll = new QScrollArea;
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_column = new QWidget;
    m_column->setAutoFillBackground(false);
    m_columnLayout = new QVBoxLayout(m_column);
    m_columnLayout->setContentsMargins(36, 16, 36, 40);
    m_columnLayout->setSpacing(4);
    m_scroll->setWidget(m_column);
    // The column stands on the page's paper (the scroll area fills its widget by default).
    m_column->setAutoFillBackground(false);
    macNameRegion(m_scroll, columnName(m_shown, inHistory()));
    m_layout->addWidget(m_scroll, 1);
    configureHeader();
    m_lastInHistory = inHistory();
    m_scroll->installEventFilter(this);
    if (m_deps.store && m_deps.manager) {
        m_goalsColumn = makeColumn(GoalKind::goal);
        m_countdownsColumn = makeColumn(GoalKind::countdown);
        connect(this, &MacGoalsPane::ordersChanged, this, &MacGoalsPane::carryOutOrders);
    }
    // The front column memory is written once the page is drawn, and whenever it changes.
    if (m_nav.setGoalsFrontColumn)
        m_nav.setGoalsFrontColumn(m_shown);
    rebuild();
}

MacGoalsPane::~MacGoalsPane()
{
    if (m_sheet)
        m_sheet->disconnect(this);
}

bool MacGoalsPane::inHistory() const
{
    return m_nav.inHistory && m_nav.inHistory();
}

Date MacGoalsPane::openDay() const
{
    return m_deps.views.openDay ? m_deps.views.openDay() : Date::now();
}

MacGoalSelection MacGoalsPane::selection(GoalKind kind) const
{
    return m_selections.value(kind);
}

void MacGoalsPane::setSelection(GoalKind kind, const MacGoalSelection& selection)
{
    if (m_selections.value(kind) == selection)
        return;
    m_selections.insert(kind, selection);
    rebuild();
}

std::vector<Uuid> MacGoalsPane::rowIds() const
{
    const std::vector<Goal> goals = m_deps.goals ? m_deps.goals() : std::vector<Goal> {};
    const QSet<Uuid> lingering = column(m_shown) ? column(m_shown)->lingering() : QSet<Uuid> {};
    const std::vector<Goal> rows = inHistory() ? MacGoalsRowRule::historyRows(goals, m_shown, lingering)
                                               : MacGoalsRowRule::activeRows(goals, m_shown, lingering);
    std::vector<Uuid> ids;
    for (const Goal& goal : rows)
        ids.push_back(goal.id);
    return ids;
}

std::optional<Goal> MacGoalsPane::goal(const Uuid& id, GoalKind kind) const
{
    if (!m_deps.goals)
        return std::nullopt;
    for (const Goal& goal : m_deps.goals())
        if (goal.id == id && goal.kind == kind)
            return goal;
    return std::nullopt;
}

// ---- Columns and places

void MacGoalsPane::showColumn(GoalKind kind)
{
    const bool changed = kind != m_shown;
    m_shown = kind;
    if (changed) {
        if (m_nav.setGoalsFrontColumn && (!m_nav.goalsFrontColumn || m_nav.goalsFrontColumn() != kind))
            m_nav.setGoalsFrontColumn(kind);
        configureHeader();
        rebuild();
        carryOutOrders();
    }
    QPointer<MacGoalsPane> self(this);
    QTimer::singleShot(0, this, [self] {
        // A sheet presented meanwhile keeps the keyboard.
        if (self && !self->m_editor && self->m_scroll->isVisible())
            self->m_scroll->setFocus(Qt::OtherFocusReason);
    });
}

void MacGoalsPane::toggleHistory()
{
    if ((m_nav.shellCommandsAreLive && !m_nav.shellCommandsAreLive())
        || (m_nav.mainWindowHoldsSheet && m_nav.mainWindowHoldsSheet())) {
        if (m_deps.beep)
            m_deps.beep();
        return;
    }
    if (m_nav.showHistory)
        m_nav.showHistory(!inHistory());
}

void MacGoalsPane::navigationChanged()
{
    if (m_nav.takeColumnRequest)
        if (const std::optional<GoalKind> request = m_nav.takeColumnRequest())
            showColumn(*request);
    if (inHistory() != m_lastInHistory) {
        m_lastInHistory = inHistory();
        configureHeader();
        rebuild();
    }
    // A new goal or countdown asked for from the head, the menu or Ctrl+N opens the editor.
    if (!inHistory() && m_nav.takeQuickAdd && isVisible())
        for (const GoalKind kind : {GoalKind::goal, GoalKind::countdown})
            if (kind == m_shown && !m_editor && m_nav.takeQuickAdd(kind))
                present(MacGoalEditorRequest {Uuid::create(), std::nullopt, std::nullopt}, kind);
}

void MacGoalsPane::goalsChanged()
{
    const std::vector<Goal> goals = m_deps.goals ? m_deps.goals() : std::vector<Goal> {};
    if (auto* card = qobject_cast<MacGoalCard*>(m_sheet.data()))
        card->setGoals(goals);
    else if (auto* editor = qobject_cast<MacGoalEditor*>(m_sheet.data()))
        editor->setGoals(goals);
    rebuild();
}

void MacGoalsPane::openDayChanged()
{
    ++m_pageDayToken;
    if (auto* card = qobject_cast<MacGoalCard*>(m_sheet.data()))
        card->openDayChanged();
    rebuild();
}

void MacGoalsPane::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Requests made while the page was away are taken when it shows.
    QPointer<MacGoalsPane> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->navigationChanged();
    });
}

void MacGoalsPane::configureHeader()
{
    MacPageHeader::Config config;
    config.title = ModelText::localized(QStringLiteral("Goals"));
    config.reservesActions = inHistory();
    config.showsSearch = false;
    QPointer<MacGoalsPane> self(this);
    const GoalKind front = m_shown;
    const bool history = inHistory();
    config.actions = [self, front, history]() -> QList<QWidget*> {
        if (!self)
            return {};
        QList<QWidget*> actions;
        for (const GoalKind kind : {GoalKind::countdown, GoalKind::goal}) {
            const bool inFront = kind == front;
            auto* action = macPageAction(GoalKindWords::newItemLabel(kind), GoalKindWords::newItemTooltip(kind, inFront),
                                         inFront ? MacButtonRole::primary : MacButtonRole::secondary, true, [self, kind] {
                                             if (!self)
                                                 return;
                                             if (kind == GoalKind::goal && self->m_nav.requestNewGoal)
                                                 self->m_nav.requestNewGoal();
                                             if (kind == GoalKind::countdown && self->m_nav.requestNewCountdown)
                                                 self->m_nav.requestNewCountdown();
                                         });
            macPageHeadReserve(action, history);
            actions << action;
        }
        return actions;
    };
    if (m_header) {
        delete m_header;
        m_header = nullptr;
    }
    m_header = new MacPageHeader(std::move(config));
    m_layout->insertWidget(0, m_header);
}

void MacGoalsPane::select(const Uuid& id, MacRowClick click)
{
    MacGoalSelection next = selection(m_shown);
    next.apply(click, id, rowIds());
    setSelection(m_shown, next);
}

void MacGoalsPane::rebuild()
{
    const std::vector<Goal> goals = m_deps.goals ? m_deps.goals() : std::vector<Goal> {};
    const Date today = openDay();
    const bool history = inHistory();
    const QSet<Uuid> lingering = column(m_shown) ? column(m_shown)->lingering() : QSet<Uuid> {};
    const std::vector<Goal> rows = history ? MacGoalsRowRule::historyRows(goals, m_shown, lingering)
                                           : MacGoalsRowRule::activeRows(goals, m_shown, lingering);
    const int scrolled = m_scroll->verticalScrollBar()->value();
    m_column->setUpdatesEnabled(false);
    while (QLayoutItem* item = m_columnLayout->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    m_items.clear();
    m_road = nullptr;
    macNameRegion(m_scroll, columnName(m_shown, history));
    const MacGoalSelection chosen = selection(m_shown).keepingOnly(rowIds());
    QPointer<MacGoalsPane> self(this);

    if (!history) {
        // The road of the front kind only.
        std::vector<Goal> ofKind;
        for (const Goal& goal : goals)
            if (goal.kind == m_shown)
                ofKind.push_back(goal);
        if (const std::optional<GoalsRoad> road = GoalsRoad::make(ofKind, today, Calendar::current())) {
            {
                MacGoalsRoadNavigator::Inputs in {*road, m_shown, today, chosen.lead};
                MacGoalsRoadNavigator::Callbacks callbacks;
                callbacks.setLifted = [self](std::optional<Uuid> id) {
                    if (!self)
                        return;
                    self->m_lifted = id;
                    for (QWidget* w : self->m_items)
                        if (auto* card = qobject_cast<MacGoalListCard*>(w)) {
                            MacGoalListCard::Inputs next = card->inputs();
                            next.isLifted = id && *id == next.item.id;
                            card->setInputs(next);
                        }
                };
                callbacks.onReach = [self](const Uuid& id) {
                    if (!self)
                        return;
                    for (QWidget* w : self->m_items)
                        if (auto* card = qobject_cast<MacGoalListCard*>(w); card && card->inputs().item.id == id)
                            self->m_scroll->ensureWidgetVisible(card, 0, self->m_scroll->viewport()->height() / 3);
                };
                callbacks.onChoose = [self](const Uuid& id) {
                    if (self)
                        self->setSelection(self->m_shown, MacGoalSelection::only(id));
                };
                callbacks.onScrubbed = [self](int moved, const QString& page) {
                    if (self && self->m_deps.track)
                        self->m_deps.track(QStringLiteral("goals_road_scrubbed"),
                                           {{QStringLiteral("moved"), moved}, {QStringLiteral("page"), page}});
                };
                m_road = new MacGoalsRoadNavigator(in, callbacks);
                m_columnLayout->addWidget(m_road);
                m_columnLayout->addSpacing(8);
            }
        }
    }

    for (const Goal& item : rows) {
        const Uuid id = item.id;
        const GoalKind kind = item.kind;
        if (history) {
            MacGoalRow::Inputs in;
            in.item = item;
            in.isSelected = chosen.contains(id);
            in.today = today;
            in.completeTitle = ModelText::localized(item.isCompleted ? QStringLiteral("Uncomplete")
                                                                     : QStringLiteral("Complete"));
            MacGoalRow::Callbacks callbacks;
            callbacks.onSelect = [self, id](MacRowClick click) {
                if (self)
                    self->select(id, click);
            };
            callbacks.onOpen = [self, id, kind] {
                if (self)
                    self->openCard(id, kind, false);
            };
            callbacks.onToggle = [self, id, kind] {
                if (self)
                    self->enqueue(MacGoalsSheetOrder::Toggle {id, false}, kind);
            };
            callbacks.onRedate = [self, id, kind](Date day) {
                if (self)
                    self->enqueue(MacGoalsSheetOrder::Save {id, std::nullopt, day}, kind);
            };
            callbacks.onCompleteOn = [self, id, kind](Date day) {
                if (self)
                    self->enqueue(MacGoalsSheetOrder::CompleteOn {id, day}, kind);
            };
            auto* row = new MacGoalRow(in, callbacks);
            m_columnLayout->addWidget(row);
            row->takeWhenRequest(m_whenRequestId);
            m_items << row;
        } else {
            MacGoalListCard::Inputs in;
            in.item = item;
            in.isSelected = chosen.contains(id);
            in.isLifted = m_lifted && *m_lifted == id;
            in.today = today;
            MacGoalListCard::Callbacks callbacks;
            callbacks.onSelect = [self, id](MacRowClick click) {
                if (self)
                    self->select(id, click);
            };
            callbacks.onOpen = [self, id, kind] {
                if (self)
                    self->openCard(id, kind, false);
            };
            callbacks.onOpenEditor = [self, id, kind] {
                if (self)
                    self->openEditor(id, kind);
            };
            callbacks.onRedate = [self, id, kind](Date day) {
                if (self)
                    self->enqueue(MacGoalsSheetOrder::Save {id, std::nullopt, day}, kind);
            };
            callbacks.onCompleteOn = [self, id, kind](Date day) {
                if (self)
                    self->enqueue(MacGoalsSheetOrder::CompleteOn {id, day}, kind);
            };
            auto* card = new MacGoalListCard(in, callbacks);
            m_columnLayout->addWidget(card);
            card->takeWhenRequest(m_whenRequestId);
            m_items << card;
        }
    }
    if (rows.empty()) {
        auto* empty = new MacTextView(history ? GoalKindWords::historyEmptyLine(m_shown)
                                              : GoalKindWords::titlePlaceholder(m_shown));
        empty->setFont(TevFontMemo::system(15, TevFontMemo::Weight::regular));
        empty->setInk(macMetaInk());
        empty->setWraps(true);
        empty->setAccessibleName(empty->text());
        m_columnLayout->addWidget(empty);
    }
    m_columnLayout->addStretch(1);
    m_column->setUpdatesEnabled(true);
    m_scroll->verticalScrollBar()->setValue(scrolled);
}

// ---- Orders

void MacGoalsPane::enqueue(const MacGoalsSheetOrder::Act& act, GoalKind kind)
{
    m_orders.push_back(MacGoalsSheetOrder {Uuid::create(), kind, act});
    emit ordersChanged();
}

std::vector<MacGoalsSheetOrder> MacGoalsPane::removeOrders(GoalKind kind, std::vector<MacGoalsSheetOrder>& queue)
{
    std::vector<MacGoalsSheetOrder> taken;
    std::vector<MacGoalsSheetOrder> kept;
    for (MacGoalsSheetOrder& order : queue)
        (order.kind == kind ? taken : kept).push_back(std::move(order));
    queue = std::move(kept);
    return taken;
}

std::vector<MacGoalsSheetOrder> MacGoalsPane::takeOrders(std::vector<MacGoalsSheetOrder>& queue, GoalKind kind)
{
    return removeOrders(kind, queue);
}

std::vector<MacGoalsSheetOrder> MacGoalsPane::takeOrders(GoalKind kind)
{
    std::vector<MacGoalsSheetOrder> taken = takeOrders(m_orders, kind);
    if (!taken.empty())
        emit ordersChanged();
    return taken;
}

bool MacGoalsPane::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_scroll && event->type() == QEvent::KeyPress && handleListKey(*static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

bool MacGoalsPane::handleListKey(const QKeyEvent& event)
{
    const std::vector<Uuid> order = rowIds();
    MacGoalSelection current = selection(m_shown).keepingOnly(order);
    const Qt::KeyboardModifiers mods = event.modifiers() & ~Qt::KeypadModifier;
    if (event.matches(QKeySequence::SelectAll)) {
        current.selectAll(order);
        setSelection(m_shown, current);
        return true;
    }
    if (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const bool shift = mods & Qt::ShiftModifier;
    switch (event.key()) {
    case Qt::Key_Up:
    case Qt::Key_Down: {
        const int step = event.key() == Qt::Key_Up ? -1 : 1;
        if (order.empty())
            return true;
        if (shift) {
            if (current.extendLead(step, order))
                setSelection(m_shown, current);
            return true;
        }
        const auto at = current.lead ? std::find(order.begin(), order.end(), *current.lead) : order.end();
        Uuid next = step < 0 ? order.back() : order.front();
        if (at != order.end()) {
            const long t = long(at - order.begin()) + step;
            next = order[size_t(std::clamp<long>(t, 0, long(order.size()) - 1))];
        }
        setSelection(m_shown, MacGoalSelection::only(next));
        return true;
    }
    case Qt::Key_Home:
    case Qt::Key_End:
        if (!order.empty())
            setSelection(m_shown, MacGoalSelection::only(event.key() == Qt::Key_Home ? order.front() : order.back()));
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (shift || inHistory())
            return false;
        showColumn(event.key() == Qt::Key_Left ? GoalKind::goal : GoalKind::countdown);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!current.lead)
            return false;
        openCard(*current.lead, m_shown, false);
        return true;
    case Qt::Key_Space:
        if (!current.lead)
            return false;
        enqueueForShown(MacGoalsSheetOrder::ToggleSelection {});
        return true;
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        if (current.isEmpty())
            return false;
        enqueueForShown(MacGoalsSheetOrder::ConfirmDeleteSelection {});
        return true;
    case Qt::Key_Escape:
        if (current.isEmpty())
            return false;
        setSelection(m_shown, MacGoalSelection {});
        return true;
    default:
        return false;
    }
}

MacGoalsColumn* MacGoalsPane::column(GoalKind kind) const
{
    return kind == GoalKind::countdown ? m_countdownsColumn : m_goalsColumn;
}

void MacGoalsPane::carryOutOrders()
{
    MacGoalsColumn* front = column(m_shown);
    if (!front || m_carryingOut)
        return;
    // An order carried out may queue another (a question answered): it runs in this loop.
    m_carryingOut = true;
    for (std::vector<MacGoalsSheetOrder> taken = takeOrders(m_shown); !taken.empty(); taken = takeOrders(m_shown))
        front->carryOut(taken, false);
    m_carryingOut = false;
    rebuild();
}

MacGoalsColumn* MacGoalsPane::makeColumn(GoalKind kind)
{
    QPointer<MacGoalsPane> self(this);
    MacGoalsColumn::Dependencies d;
    d.store = m_deps.store;
    d.manager = m_deps.manager;
    d.undo = m_deps.undo;
    d.goals = m_deps.goals;
    d.openDay = [self] { return self ? self->openDay() : Date(); };
    d.rowIds = [self, kind]() -> std::vector<Uuid> {
        if (!self || self->m_shown != kind)
            return {};
        return self->rowIds();
    };
    d.selection = [self, kind] { return self ? self->selection(kind) : MacGoalSelection {}; };
    d.setSelection = [self, kind](const MacGoalSelection& next) {
        if (self)
            self->setSelection(kind, next);
    };
    d.confirmDelete = m_deps.confirmDelete ? m_deps.confirmDelete : [self](const QString& title) {
        if (!self)
            return false;
        QMessageBox box(QMessageBox::NoIcon, title, title, QMessageBox::Cancel, self->window());
        box.setWindowModality(Qt::WindowModal);
        QPushButton* remove = box.addButton(QStringLiteral("Delete"), QMessageBox::DestructiveRole);
        remove->setAutoDefault(false);
        box.setDefaultButton(QMessageBox::Cancel);
        box.exec();
        return box.clickedButton() == remove;
    };
    d.track = m_deps.track;
    d.createdProperties = m_deps.createdProperties;
    d.beep = m_deps.beep;
    d.announce = m_deps.announce;
    d.reload = m_deps.reload;
    d.refreshWidgets = m_deps.refreshWidgets;
    d.burst = [self](const Uuid& id) {
        if (self && self->m_deps.burst)
            self->m_deps.burst(id);
    };
    d.after = m_deps.after;
    d.askCompletionDay = [self](const Uuid& id, bool) {
        if (!self)
            return;
        self->m_whenRequestId = id;
        self->rebuild();
    };
    auto* made = new MacGoalsColumn(std::move(d), kind, this);
    connect(made, &MacGoalsColumn::lingeringChanged, this, [self, kind] {
        if (self && self->m_shown == kind && !self->m_carryingOut)
            self->rebuild();
    });
    return made;
}

std::vector<Uuid> MacGoalsPane::pendingOrders(GoalKind kind) const
{
    std::vector<Uuid> ids;
    for (const MacGoalsSheetOrder& order : m_orders)
        if (order.kind == kind)
            ids.push_back(order.id);
    return ids;
}

// ---- Sheets

void MacGoalsPane::present(const MacGoalsCardRequest& request, GoalKind kind)
{
    // One sheet at a time: a request made while one is up is dropped.
    if (m_editor)
        return;
    m_editorKind = kind;
    showColumn(kind);
    m_editor = request;
    MacSheet* sheet = sheetContent(request);
    m_sheet = sheet;
    if (m_deps.trackScreen)
        m_deps.trackScreen(screenName(request, kind), true);
    QPointer<MacGoalsPane> self(this);
    auto onDismiss = [self] {
        if (self)
            self->sheetClosed();
    };
    if (m_deps.presentSheet) {
        m_deps.presentSheet(window(), sheet, onDismiss);
    } else {
        MacSheetPresentation presentation;
        presentation.clickAwayCloses = true;
        presentation.onDismiss = onDismiss;
        macPresentSheet(window(), sheet, std::move(presentation));
    }
    emit sheetChanged();
}

MacSheet* MacGoalsPane::sheetContent(const MacGoalsCardRequest& request)
{
    const std::vector<Goal> goals = m_deps.goals ? m_deps.goals() : std::vector<Goal> {};
    QPointer<MacGoalsPane> self(this);
    if (const auto* card = std::get_if<MacGoalCardRequest>(&request)) {
        const Uuid id = card->goal.id;
        MacGoalCard::Callbacks callbacks;
        callbacks.onEdit = [self, id] {
            if (!self)
                return;
            const GoalKind kind = self->m_editorKind;
            self->closeSheet([self, id, kind] {
                if (self)
                    self->openEditor(id, kind);
            });
        };
        callbacks.onToggle = [self, id] {
            if (!self)
                return;
            const GoalKind kind = self->m_editorKind;
            self->closeSheet([self, id, kind] {
                if (self)
                    self->enqueue(MacGoalsSheetOrder::Toggle {id, false}, kind);
            });
        };
        callbacks.onNotesEdited = [self] {
            if (self)
                self->enqueue(MacGoalsSheetOrder::QuietNotice {}, self->m_editorKind);
        };
        callbacks.onClose = [self] {
            if (self)
                self->closeSheet();
        };
        return new MacGoalCard(card->goal, card->writesNote, goals, m_deps.views, std::move(callbacks));
    }
    const MacGoalEditorRequest& editor = std::get<MacGoalEditorRequest>(request);
    const std::optional<Goal> edited = editor.goal;
    MacGoalEditor::Callbacks callbacks;
    callbacks.onCreate = [self](const QString& title, Date day) {
        if (self)
            self->createFromEditor(title, day);
    };
    callbacks.onSave = [self, edited](std::optional<QString> title, std::optional<Date> day) {
        if (self && edited)
            self->saveFromEditor(*edited, std::move(title), day);
    };
    callbacks.onToggle = [self, edited] {
        if (!self || !edited)
            return;
        const GoalKind kind = self->m_editorKind;
        const Uuid id = edited->id;
        self->closeSheet([self, id, kind] {
            if (self)
                self->enqueue(MacGoalsSheetOrder::Toggle {id, false}, kind);
        });
    };
    callbacks.onDelete = [self, edited] {
        if (!self || !edited)
            return;
        const GoalKind kind = self->m_editorKind;
        const Uuid id = edited->id;
        self->closeSheet([self, id, kind] {
            if (self)
                self->enqueue(MacGoalsSheetOrder::ConfirmDelete {id}, kind);
        });
    };
    callbacks.onClose = [self] {
        if (self)
            self->closeSheet();
    };
    return new MacGoalEditor(m_editorKind, editor, goals, std::move(callbacks), {}, m_deps.views);
}

void MacGoalsPane::closeSheet()
{
    m_editor.reset();
    if (MacSheet* sheet = m_sheet) {
        for (QWidget* w = sheet; w; w = w->parentWidget())
            if (auto* overlay = qobject_cast<MacSheetOverlay*>(w)) {
                overlay->dismiss();
                return;
            }
    }
    // Nothing on screen: the sheet is gone already.
    if (!m_sheet)
        sheetClosed();
}

void MacGoalsPane::closeSheet(std::function<void()> then)
{
    m_afterEditorCloses = std::move(then);
    closeSheet();
}

void MacGoalsPane::sheetClosed()
{
    m_editor.reset();
    m_sheet = nullptr;
    if (std::function<void()> after = std::exchange(m_afterEditorCloses, nullptr))
        after();
    if (!m_editor && m_scroll->isVisible())
        m_scroll->setFocus(Qt::OtherFocusReason);
    emit sheetChanged();
}

void MacGoalsPane::openEditor(const Uuid& id, GoalKind kind)
{
    if (const std::optional<Goal> found = goal(id, kind))
        present(MacGoalEditorRequest {Uuid::create(), *found, std::nullopt}, kind);
}

void MacGoalsPane::openCard(const Uuid& id, GoalKind kind, bool writesNote)
{
    setSelection(kind, MacGoalSelection::only(id));
    if (m_editor)
        return;
    if (const std::optional<Goal> found = goal(id, kind))
        present(MacGoalCardRequest {Uuid::create(), *found, writesNote}, kind);
}

void MacGoalsPane::createFromEditor(const QString& title, Date day)
{
    if (!m_editor || !std::holds_alternative<MacGoalEditorRequest>(*m_editor))
        return;
    if (title.trimmed().isEmpty())
        return;
    enqueue(MacGoalsSheetOrder::Create {title, day}, m_editorKind);
    closeSheet();
}

void MacGoalsPane::saveFromEditor(const Goal& goal, std::optional<QString> title, std::optional<Date> day)
{
    if (!m_editor || !std::holds_alternative<MacGoalEditorRequest>(*m_editor))
        return;
    closeSheet();
    if (!title && !day)
        return;
    enqueue(MacGoalsSheetOrder::Save {goal.id, std::move(title), day}, m_editorKind);
}

} // namespace tev
