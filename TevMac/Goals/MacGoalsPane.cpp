#include "TevMac/Goals/MacGoalsPane.h"

#include "TevMac/Goals/MacGoalEditor.h"
#include "TevMac/Goals/MacGoalPage.h"
#include "TevMac/Goals/MacGoalRow.h"
#include "TevMac/Goals/MacGoalWords.h"
#include "TevMac/Goals/MacGoalsColumn.h"
#include "TevMac/Goals/MacGoalsCards.h"
#include "TevMac/Goals/MacGoalsColumnChooser.h"
#include "TevMac/Goals/MacGoalsColumnView.h"
#include "Platform/Foundation/UserDefaults.h"
#include "TevMac/Day/MacItemActions.h"
#include "TevMac/Day/MacLockKeptCards.h"
#include "TevMac/Kit/MacActionButton.h"
#include "TevMac/Kit/MacKitAccessible.h"
#include "TevMac/Kit/MacPageHeadButtons.h"
#include "TevMac/Kit/MacPageHeader.h"
#include "TevMac/Kit/MacPageLayout.h"
#include "TevMac/Kit/MacEnvironment.h"
#include "TevMac/Kit/MacSheet.h"
#include "TevMac/Kit/MacTexts.h"
#include "TevMac/Kit/MacTrailReporters.h"
#include "TevMac/Kit/PlannerTrail.h"
#include "TevMac/Models/GoalsRoad.h"
#include "TevMac/Models/ModelText.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace tev {

namespace {
QString columnName(GoalKind kind, bool inHistory)
{
    return macGoalsColumnTitle(kind, inHistory);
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

// The screen the History of a column is reported as.
QString historyScreenName(GoalKind kind)
{
    return kind == GoalKind::countdown ? QStringLiteral("past_countdowns") : QStringLiteral("completed_goals");
}
} // namespace

MacGoalsPane::MacGoalsPane(Dependencies deps, MacGoalsPaneNav nav, QWidget* parent)
    : QWidget(parent), m_deps(std::move(deps)), m_nav(std::move(nav)),
      m_keepToken(QStringLiteral("goals.page.") + Uuid::create().uuidString())
{
    setObjectName(QStringLiteral("mac.goals.page"));
    // The column in front is read once, when the page is built.
    m_shown = m_nav.goalsFrontColumn ? m_nav.goalsFrontColumn() : GoalKind::goal;
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);

    QPointer<MacGoalsPane> self(this);
    MacGoalsColumnView::Callbacks cb;
    cb.onKey = [self](const QKeyEvent& event) { return self && self->handleListKey(event); };
    cb.onSelect = [self](const Uuid& id, MacRowClick click) {
        if (self)
            self->select(id, click);
    };
    cb.onRightClick = [self](const Uuid& id) {
        if (self)
            self->selectOnRightClick(id);
    };
    cb.onOpen = [self](const Uuid& id) {
        if (self)
            self->openCard(id, self->m_shown, false);
    };
    cb.onOpenEditor = [self](const Uuid& id) {
        // A double click opens the editor only while the goal's page stands beside the list.
        if (self && self->m_besidePage)
            self->openEditor(id, self->m_shown);
    };
    cb.onToggle = [self](const Uuid& id) {
        if (self)
            self->enqueueForShown(MacGoalsSheetOrder::Toggle {id, false});
    };
    cb.onRedate = [self](const Uuid& id, Date day) {
        if (self)
            self->enqueueForShown(MacGoalsSheetOrder::Save {id, std::nullopt, day});
    };
    cb.onCompleteOn = [self](const Uuid& id, Date day) {
        if (self)
            self->enqueueForShown(MacGoalsSheetOrder::CompleteOn {id, day});
    };
    cb.fillMenu = [self](const Uuid& id, QMenu* menu) {
        if (self)
            self->fillItemMenu(id, menu);
    };
    cb.onDismissTip = [self] {
        if (self)
            self->dismissTip();
    };
    cb.onUndoNotice = [self] {
        if (self && self->column(self->m_shown))
            self->column(self->m_shown)->undoNotice();
    };
    cb.onNoticeHover = [self](bool hovered) {
        if (self && self->column(self->m_shown))
            self->column(self->m_shown)->setNoticeHovered(hovered);
    };
    cb.onLifted = [self](std::optional<Uuid> id) {
        if (self)
            self->m_lifted = id;
    };
    cb.onChoose = [self](const Uuid& id) {
        if (self)
            self->select(id, MacRowClick::plain);
    };
    cb.onScrubbed = [self](int moved, const QString& page) {
        if (self && self->m_deps.track)
            self->m_deps.track(QStringLiteral("goals_road_scrubbed"),
                               {{QStringLiteral("moved"), moved}, {QStringLiteral("page"), page}});
    };
    m_view = new MacGoalsColumnView(std::move(cb));
    m_view->installEventFilter(this);
    // The list half: the column's head over its list; beside it, when the window is wide
    // enough, the page of what is chosen.
    m_listHalf = new QWidget;
    m_listLayout = new QVBoxLayout(m_listHalf);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(0);
    m_listLayout->addWidget(m_view, 1);
    MacPageLayout::Options page;
    page.hasCompanion = true;
    page.showsCompanion = false;
    page.proportion = MacPageLayoutRule::Proportion::halves;
    page.listName = columnName(m_shown, inHistory());
    m_page = new MacPageLayout(page, m_listHalf, [self]() -> QWidget* {
        if (!self)
            return nullptr;
        auto* holder = new QWidget;
        auto* layout = new QVBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
        self->m_companion = holder;
        self->m_companionPage = nullptr;
        QTimer::singleShot(0, self, [self] {
            if (self)
                self->refreshCompanion();
        });
        return holder;
    });
    m_layout->addWidget(m_page, 1);
    // The notices at the page's foot line up with the cards, not with the column's edges.
    m_page->setListFrameNarrowing(insetPageListFrame);
    macObserveCompanionShowing(m_listHalf, [self](bool showing) {
        if (self)
            self->setBesidePage(showing);
    });
    configureHeader();
    m_lastInHistory = inHistory();
    if (m_deps.store && m_deps.manager) {
        m_goalsColumn = makeColumn(GoalKind::goal);
        m_countdownsColumn = makeColumn(GoalKind::countdown);
        connect(this, &MacGoalsPane::ordersChanged, this, &MacGoalsPane::carryOutOrders);
    }
    if (m_deps.trail) {
        m_tabFacts = new TabFactsReporter(this, *m_deps.trail, AnalyticsTab::goals, true);
        m_historyScreen = new MacAnalyticsScreenReporter(m_view, *m_deps.trail, historyScreenName(m_shown), inHistory());
    }
    // The front column memory is written once the page is drawn, and whenever it changes.
    if (m_nav.setGoalsFrontColumn)
        m_nav.setGoalsFrontColumn(m_shown);
    rebuild();
    reportKeptWords();
}

std::optional<MacKeptCardWords> MacGoalsPane::keptWords() const
{
    if (!m_besidePage || !m_padHoldsWords)
        return std::nullopt;
    const MacGoalSelection chosen = selection(m_shown).keepingOnly(rowIds());
    if (chosen.ids.size() != 1)
        return std::nullopt;
    return MacKeptCardWords {MacKeptGoalPageWords {m_shown, *chosen.ids.begin()}};
}

void MacGoalsPane::reportKeptWords()
{
    MacLockKeptCards::shared().standingCardChanged(m_keepToken, MacSection::goals, keptWords());
}

void MacGoalsPane::setPadHoldsWords(bool holds)
{
    if (m_padHoldsWords == holds)
        return;
    m_padHoldsWords = holds;
    reportKeptWords();
}

void MacGoalsPane::restoreKeptCard()
{
    if (m_editor)
        return;
    MacLockKeptCards& keeper = MacLockKeptCards::shared();
    const std::optional<MacLockKeptCard> card = keeper.take(MacSection::goals);
    if (!card)
        return;
    keeper.clear();
    if (const auto* page = std::get_if<MacKeptGoalPageWords>(&card->words)) {
        if (!goal(page->goalId, page->kind))
            return;
        showColumn(page->kind);
        setSelection(page->kind, MacGoalSelection::only(page->goalId));
    } else if (const auto* words = std::get_if<MacKeptGoalWords>(&card->words)) {
        std::optional<Goal> edited;
        if (words->goalId) {
            edited = goal(*words->goalId, words->kind);
            if (!edited)
                return;
        }
        present(MacGoalEditorRequest {Uuid::create(), edited, *words}, words->kind);
    }
}

std::optional<TabFacts> MacGoalsPane::tabFacts() const
{
    if (inHistory() || (m_deps.hasLoadedInitialData && !m_deps.hasLoadedInitialData()))
        return std::nullopt;
    const std::vector<Goal> goals = m_deps.goals ? m_deps.goals() : std::vector<Goal> {};
    int ofKind = 0;
    int open = 0;
    for (const Goal& goal : goals)
        if (goal.kind == m_shown) {
            ++ofKind;
            if (!goal.isCompleted)
                ++open;
        }
    TabFacts facts;
    const bool countdowns = m_shown == GoalKind::countdown;
    facts.view = countdowns ? QStringLiteral("countdowns") : QStringLiteral("goals");
    facts.isEmpty = open == 0;
    if (countdowns ? open == 0 : ofKind == 0)
        facts.emptyState = QStringLiteral("first_run");
    else if (!countdowns && open == 0)
        facts.emptyState = QStringLiteral("all_completed");
    if (!tipIsDismissed(m_shown))
        facts.tip = facts.view;
    return facts;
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
    const std::optional<Uuid> lead = m_selections.value(kind).lead;
    m_selections.insert(kind, selection);
    rebuild();
    // The lead row is kept in view.
    if (kind == m_shown && selection.lead && selection.lead != lead)
        m_view->followRow(*selection.lead);
}

MacGoalsRoadNavigator* MacGoalsPane::road() const
{
    return m_view->content().road ? m_view->road() : nullptr;
}

void MacGoalsPane::focusList()
{
    if (m_view->isVisible())
        m_view->setFocus(Qt::OtherFocusReason);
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
        keepSelectionInRows();
        rebuild();
        carryOutOrders();
    }
    QPointer<MacGoalsPane> self(this);
    QTimer::singleShot(0, this, [self] {
        // A sheet presented meanwhile keeps the keyboard.
        if (self && !self->m_editor)
            self->focusList();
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
        keepSelectionInRows();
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
    keepSelectionInRows();
    rebuild();
}

void MacGoalsPane::keepSelectionInRows()
{
    const std::vector<Uuid> rows = rowIds();
    const MacGoalSelection current = selection(m_shown);
    MacGoalSelection kept = current.keepingOnly(rows);
    if (kept.isEmpty() && m_besidePage && !rows.empty())
        kept = MacGoalSelection::only(rows.front());
    if (!(kept == current))
        setSelection(m_shown, kept);
}

void MacGoalsPane::setBesidePage(bool beside)
{
    if (m_besidePage == beside)
        return;
    m_besidePage = beside;
    keepSelectionInRows();
    reportKeptWords();
}

void MacGoalsPane::openDayChanged()
{
    ++m_pageDayToken;
    if (auto* card = qobject_cast<MacGoalCard*>(m_sheet.data()))
        card->openDayChanged();
    rebuild();
}

void MacGoalsPane::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // The goal's page leaves with the page: the lock keeps its words if it is why.
    MacLockKeptCards::shared().close(m_keepToken);
    // Leaving the page ends what it celebrates.
    if (m_deps.celebrationChanged)
        m_deps.celebrationChanged(false);
    // The Item menu no longer acts on this page's goals.
    m_itemMenu.withdraw(this);
}

void MacGoalsPane::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (MacGoalsColumn* front = column(m_shown); front && front->notice() && m_deps.celebrationChanged)
        m_deps.celebrationChanged(true);
    // Requests made while the page was away are taken when it shows. Then the keyboard goes
    // to the list: always in History, otherwise when nothing in the window holds it (the page
    // was reached by a key or the page that had it went away).
    QPointer<MacGoalsPane> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        self->navigationChanged();
        self->orderTabs();
        const QWidget* focused = QApplication::focusWidget();
        const bool keyboardLost = !focused || !focused->isVisible() || focused->window() != self->window();
        if (!self->m_editor && (self->inHistory() || keyboardLost))
            self->focusList();
    });
    reportKeptWords();
    // What the lock kept comes back once the page stands.
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->restoreKeptCard();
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
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->orderTabs();
    });

    // The column head under the page's head.
    delete m_chooser;
    auto* chooser = new MacGoalsColumnChooser(
        m_shown, history,
        [self](GoalKind kind) {
            if (self)
                self->showColumn(kind);
        },
        [self] {
            if (self)
                self->toggleHistory();
        });
    m_chooser = macGoalsColumnMeasure(chooser);
    m_listLayout->insertWidget(0, m_chooser);
}

void MacGoalsPane::orderTabs()
{
    // Tab follows the reading order: the head's actions (made after the list), then the list
    // and what stands beside it.
    if (!m_header)
        return;
    // Ordered already (the page shows again): start before the head, so its order stays.
    QWidget* before = m_view->previousInFocusChain();
    while (before != m_view && (before == m_header || m_header->isAncestorOf(before)))
        before = before->previousInFocusChain();
    for (QWidget* w : m_header->findChildren<QWidget*>()) {
        if (!(w->focusPolicy() & Qt::TabFocus) || w == before)
            continue;
        QWidget::setTabOrder(before, w);
        before = w;
    }
    QWidget::setTabOrder(before, m_view);
}

void MacGoalsPane::select(const Uuid& id, MacRowClick click)
{
    MacGoalSelection next = selection(m_shown);
    next.apply(click, id, rowIds());
    // With the goal's page beside the list a click never leaves the list without a selection.
    if (next.isEmpty() && m_besidePage)
        next = MacGoalSelection::only(id);
    setSelection(m_shown, next);
    focusList();
}

void MacGoalsPane::selectOnRightClick(const Uuid& id)
{
    if (selection(m_shown).contains(id))
        return;
    setSelection(m_shown, MacGoalSelection::only(id));
    focusList();
}

void MacGoalsPane::rebuild()
{
    const std::vector<Goal> goals = m_deps.goals ? m_deps.goals() : std::vector<Goal> {};
    const Date today = openDay();
    const bool history = inHistory();
    MacGoalsColumn* front = column(m_shown);
    const QSet<Uuid> lingering = front ? front->lingering() : QSet<Uuid> {};
    MacGoalsColumnView::Content content;
    content.kind = m_shown;
    content.inHistory = history;
    content.rows = history ? MacGoalsRowRule::historyRows(goals, m_shown, lingering)
                           : MacGoalsRowRule::activeRows(goals, m_shown, lingering);
    std::vector<Uuid> ids;
    for (const Goal& goal : content.rows)
        ids.push_back(goal.id);
    content.selection = selection(m_shown).keepingOnly(ids);
    content.today = today;
    content.keyFocused = m_view->hasFocus();
    content.lifted = m_lifted;
    content.listName = columnName(m_shown, history);
    if (!history) {
        // The road of the front kind only.
        std::vector<Goal> ofKind;
        for (const Goal& goal : goals)
            if (goal.kind == m_shown)
                ofKind.push_back(goal);
        if (const std::optional<GoalsRoad> road = GoalsRoad::make(ofKind, today, Calendar::current()))
            content.road = MacGoalsRoadNavigator::Inputs {*road, m_shown, today, content.selection.lead};
    }
    const bool tipHidden = tipIsDismissed(m_shown);
    if (!history && !tipHidden)
        content.tipLine = MacGoalsColumnWords::tipLine(m_shown);
    const MacGoalsEmptyCase empty = MacGoalsColumnWords::emptyCase(goals, m_shown, history);
    content.empty = MacGoalsEmptyLook {MacGoalsColumnWords::emptyGlyph(empty), MacGoalsColumnWords::emptyTitle(empty),
                                       MacGoalsColumnWords::emptyLine(empty, tipHidden)};
    QPointer<MacGoalsPane> self(this);
    content.completeTitle = [self](const Goal& goal) {
        MacGoalsColumn* c = self ? self->column(goal.kind) : nullptr;
        return ModelText::localized(c ? c->completeTitle(goal)
                                      : QString(goal.isCompleted ? QStringLiteral("Uncomplete") : QStringLiteral("Complete")));
    };
    const bool hasRows = !content.rows.empty();
    m_view->setContent(std::move(content));
    refreshNotice();
    m_page->setShowsCompanion(hasRows);
    refreshCompanion();
    m_view->offerRequests(m_dateRequestId, m_whenRequestId);
    publishItemActions();
    if (m_tabFacts)
        m_tabFacts->setFacts(tabFacts());
    reportKeptWords();
    if (m_historyScreen)
        m_historyScreen->set(historyScreenName(m_shown), history, std::nullopt);
}

std::optional<QString> MacGoalsPane::companionName() const
{
    const MacGoalSelection chosen = selection(m_shown).keepingOnly(rowIds());
    if (chosen.ids.size() > 1)
        return MacGoalSetPage::title(int(chosen.ids.size()), m_shown);
    if (chosen.ids.size() == 1)
        if (const std::optional<Goal> found = goal(*chosen.ids.begin(), m_shown))
            return found->title;
    return std::nullopt;
}

void MacGoalsPane::refreshCompanion()
{
    if (!m_companion)
        return;
    QPointer<MacGoalsPane> self(this);
    const std::vector<Uuid> order = rowIds();
    const MacGoalSelection chosen = selection(m_shown).keepingOnly(order);
    std::vector<Goal> items;
    for (const Uuid& id : order)
        if (chosen.contains(id))
            if (const std::optional<Goal> found = goal(id, m_shown))
                items.push_back(*found);
    QLayout* layout = m_companion->layout();
    const GoalKind kind = m_shown;
    auto* current = qobject_cast<MacGoalPage*>(m_companionPage.data());
    if (items.size() == 1 && current && current->item().id == items.front().id) {
        current->setItem(items.front(), openDay());
    } else {
        if (m_companionPage)
            m_companionPage->deleteLater();
        m_companionPage = nullptr;
        m_padHoldsWords = false;
        if (items.size() == 1) {
            const Uuid id = items.front().id;
            MacGoalPage::Callbacks cb;
            cb.onEdit = [self, id, kind] {
                if (self)
                    self->openEditor(id, kind);
            };
            cb.onToggle = [self, id, kind] {
                if (self)
                    self->enqueue(MacGoalsSheetOrder::Toggle {id, true}, kind);
            };
            cb.onCompleteOn = [self, id, kind](Date day) {
                if (self)
                    self->enqueue(MacGoalsSheetOrder::CompleteOn {id, day}, kind);
            };
            cb.onNotesEdited = [self, kind] {
                if (self)
                    self->enqueue(MacGoalsSheetOrder::QuietNotice {}, kind);
            };
            auto* page = new MacGoalPage(items.front(), openDay(), m_deps.views, std::move(cb));
            connect(page->detail(), &MacGoalDetail::holdsWordsChanged, this, [self](bool holds) {
                if (self)
                    self->setPadHoldsWords(holds);
            });
            m_companionPage = page;
            if (m_deps.trail)
                new MacAnalyticsScreenReporter(m_companionPage, *m_deps.trail,
                                               kind == GoalKind::countdown ? QStringLiteral("countdown")
                                                                           : QStringLiteral("goal"));
        } else if (items.size() > 1) {
            MacGoalsColumn* c = column(kind);
            const QString title = c ? c->completeTitle(items.front()) : QStringLiteral("Complete");
            m_companionPage = new MacGoalSetPage(
                items, kind, ModelText::localized(title),
                [self, kind] {
                    if (self)
                        self->enqueue(MacGoalsSheetOrder::ToggleSelection {}, kind);
                },
                [self, kind] {
                    if (self)
                        self->enqueue(MacGoalsSheetOrder::ConfirmDeleteSelection {}, kind);
                });
        }
        if (m_companionPage)
            layout->addWidget(m_companionPage);
    }
    if (const std::optional<QString> name = companionName())
        m_companion->setAccessibleName(*name);
    // The page's own completion-day question.
    if (auto* page = qobject_cast<MacGoalPage*>(m_companionPage.data()))
        page->takeWhenRequest(m_pageWhenRequestId);
}

void MacGoalsPane::refreshNotice()
{
    MacGoalsColumn* front = column(m_shown);
    m_view->setNotice(front ? front->notice() : std::nullopt, MacEnvironment::read<MacEnv::FootNoticeBandShows>(this));
}

bool MacGoalsPane::tipIsDismissed(GoalKind kind) const
{
    UserDefaults& defaults = m_deps.defaults ? *m_deps.defaults : UserDefaults::standard();
    const bool page = !m_deps.frontDoorIsPage || m_deps.frontDoorIsPage();
    return macTipIsHidden(defaults.boolValue(MacGoalsColumnWords::tipKey(kind)),
                          kind == GoalKind::countdown ? MacTipKind::countdowns : MacTipKind::goals,
                          page ? QStringLiteral("page") : QStringLiteral("tour"));
}

void MacGoalsPane::dismissTip()
{
    UserDefaults& defaults = m_deps.defaults ? *m_deps.defaults : UserDefaults::standard();
    defaults.set(MacGoalsColumnWords::tipKey(m_shown), true);
    rebuild();
}

// ---- Item menu

void MacGoalsPane::fillItemMenu(const Uuid& id, QMenu* menu)
{
    const std::optional<Goal> found = goal(id, m_shown);
    if (!found)
        return;
    const GoalKind kind = m_shown;
    QPointer<MacGoalsPane> self(this);
    menu->addAction(ModelText::localized(QStringLiteral("Edit\u2026")), this, [self, id, kind] {
        if (self)
            self->openEditor(id, kind);
    });
    MacGoalsColumn* c = column(kind);
    const QString completeTitle = c ? c->completeTitle(*found)
                                    : QString(found->isCompleted ? QStringLiteral("Uncomplete") : QStringLiteral("Complete"));
    menu->addAction(ModelText::localized(completeTitle), this, [self, id, kind] {
        if (self)
            self->enqueue(MacGoalsSheetOrder::Toggle {id, false}, kind);
    });
    menu->addAction(ModelText::localized(QStringLiteral("Change the Day\u2026")), this, [self, id] {
        if (!self)
            return;
        self->m_dateRequestId = id;
        self->rebuild();
    });
    if (!found->isCompleted)
        menu->addAction(ModelText::localized(QStringLiteral("Add a Note")), this, [self, id] {
            if (self)
                self->addNote(id);
        });
    menu->addSeparator();
    QAction* remove = menu->addAction(ModelText::localized(QStringLiteral("Delete\u2026")), this, [self, id, kind] {
        if (!self)
            return;
        const MacGoalSelection chosen = self->selection(kind);
        if (chosen.ids.size() > 1 && chosen.contains(id))
            self->enqueue(MacGoalsSheetOrder::ConfirmDeleteSelection {}, kind);
        else
            self->enqueue(MacGoalsSheetOrder::ConfirmDelete {id}, kind);
    });
    remove->setProperty("macDestructive", true);
}

std::optional<MacItemActions> MacGoalsPane::itemActions() const
{
    const MacGoalSelection chosen = selection(m_shown).keepingOnly(rowIds());
    if (!chosen.lead)
        return std::nullopt;
    const std::optional<Goal> lead = goal(*chosen.lead, m_shown);
    if (!lead)
        return std::nullopt;
    QPointer<MacGoalsPane> self(const_cast<MacGoalsPane*>(this));
    const Uuid id = lead->id;
    const GoalKind kind = m_shown;
    // The same acts as the row's menu.
    auto run = [self, id](int index) {
        if (!self)
            return;
        QMenu menu;
        self->fillItemMenu(id, &menu);
        const QList<QAction*> actions = menu.actions();
        if (index < actions.size())
            actions[index]->trigger();
    };
    MacItemActions actions;
    actions.edit = [run] { run(0); };
    actions.toggleComplete = [run] { run(1); };
    MacGoalsColumn* c = column(kind);
    actions.completeTitle = ModelText::localized(c ? c->completeTitle(*lead) : QStringLiteral("Complete"));
    actions.moveToAnotherDay = [run] { run(2); };
    actions.deleteSelection = [self, id] {
        if (!self)
            return;
        QMenu menu;
        self->fillItemMenu(id, &menu);
        menu.actions().constLast()->trigger();
    };
    return actions;
}

void MacGoalsPane::publishItemActions()
{
    m_itemMenu.publish(this, [this] { return itemActions(); });
}

void MacGoalsPane::addNote(const Uuid& id)
{
    const std::optional<Goal> found = goal(id, m_shown);
    if (!found || found->isCompleted)
        return;
    // Beside the list the goal's page takes the note; otherwise its card opens at its notes pad.
    openCard(id, m_shown, !m_besidePage);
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
    // The cards show whether the list holds the keyboard.
    if (watched == m_view && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        QTimer::singleShot(0, this, [self = QPointer<MacGoalsPane>(this)] {
            if (self)
                self->rebuild();
        });
    return QWidget::eventFilter(watched, event);
}

bool MacGoalsPane::selectEnd(bool last)
{
    const std::vector<Uuid> order = rowIds();
    if (order.empty())
        return false;
    setSelection(m_shown, MacGoalSelection::only(last ? order.back() : order.front()));
    return true;
}

bool MacGoalsPane::moveSelection(int step)
{
    const std::vector<Uuid> order = rowIds();
    if (order.empty())
        return false;
    const MacGoalSelection current = selection(m_shown);
    const std::optional<Uuid> at = current.lead ? current.lead : current.anchor;
    const auto found = at ? std::find(order.begin(), order.end(), *at) : order.end();
    if (found == order.end()) {
        setSelection(m_shown, MacGoalSelection::only(step < 1 ? order.back() : order.front()));
        return true;
    }
    const long next = long(found - order.begin()) + step;
    // Past either end nothing changes.
    if (next >= 0 && next < long(order.size()))
        setSelection(m_shown, MacGoalSelection::only(order[size_t(next)]));
    return true;
}

bool MacGoalsPane::typeToSelect(const QKeyEvent& event)
{
    const QString text = event.text();
    if (!MacTypeToSelect::takesPart(text, event.modifiers() & ~Qt::KeypadModifier))
        return false;
    const std::vector<Uuid> order = rowIds();
    QStringList titles;
    std::vector<Uuid> ids;
    for (const Uuid& id : order)
        if (const std::optional<Goal> found = goal(id, m_shown)) {
            titles << found->title;
            ids.push_back(id);
        }
    const Date now = m_deps.now ? m_deps.now() : Date::now();
    const MacTypeToSelect::Outcome outcome = MacTypeToSelect::type(m_typeBuffer, text, now, titles);
    if (outcome.selection && *outcome.selection < int(ids.size()))
        setSelection(m_shown, MacGoalSelection::only(ids[size_t(*outcome.selection)]));
    return outcome.handled;
}

bool MacGoalsPane::handleListKey(const QKeyEvent& event)
{
    const std::vector<Uuid> order = rowIds();
    MacGoalSelection current = selection(m_shown).keepingOnly(order);
    const Qt::KeyboardModifiers mods = event.modifiers() & ~Qt::KeypadModifier;
    const bool command = mods & Qt::ControlModifier;
    const bool option = mods & Qt::AltModifier;
    const bool control = mods & Qt::MetaModifier;
    const bool shift = mods & Qt::ShiftModifier;
    if (event.matches(QKeySequence::SelectAll)) {
        current.selectAll(order);
        setSelection(m_shown, current);
        return true;
    }
    const std::optional<Goal> lead = current.lead ? goal(*current.lead, m_shown) : std::nullopt;
    switch (event.key()) {
    case Qt::Key_Up:
    case Qt::Key_Down: {
        const bool down = event.key() == Qt::Key_Down;
        if (option || control)
            return false;
        if (command)
            return selectEnd(down);
        if (shift) {
            if (current.extendLead(down ? 1 : -1, order))
                setSelection(m_shown, current);
            else if (m_deps.beep)
                m_deps.beep();
            return true;
        }
        return moveSelection(down ? 1 : -1);
    }
    case Qt::Key_Home:
    case Qt::Key_End:
        return selectEnd(event.key() == Qt::Key_End);
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (command || option || control || shift)
            return false;
        if (event.key() == Qt::Key_Left && m_shown == GoalKind::countdown) {
            showColumn(GoalKind::goal);
            return true;
        }
        if (event.key() == Qt::Key_Right && m_shown == GoalKind::goal) {
            showColumn(GoalKind::countdown);
            return true;
        }
        return false;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!lead || mods)
            return false;
        if (m_besidePage)
            openEditor(lead->id, m_shown);
        else
            openCard(lead->id, m_shown, false);
        return true;
    case Qt::Key_Space:
        // A space within a second of typed letters is part of the typed title.
        if (m_typeBuffer && MacTypeToSelect::isFresh(m_typeBuffer, m_deps.now ? m_deps.now() : Date::now()))
            return typeToSelect(event);
        if (!lead || command || option || control)
            return false;
        enqueueForShown(MacGoalsSheetOrder::ToggleSelection {});
        return true;
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        if (command || option || control || current.isEmpty())
            return false;
        enqueueForShown(MacGoalsSheetOrder::ConfirmDeleteSelection {});
        return true;
    case Qt::Key_Escape: {
        if (MacGoalsColumn* front = column(m_shown); front && front->notice()) {
            front->quietNotice();
            return true;
        }
        if (const std::optional<MacGoalSelection> after = MacGoalSubjectRule::selectionAfterEscape(current, m_besidePage)) {
            setSelection(m_shown, *after);
            return true;
        }
        if (inHistory()) {
            toggleHistory();
            return true;
        }
        return false;
    }
    default:
        return typeToSelect(event);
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
        front->carryOut(taken, m_besidePage);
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
    d.askCompletionDay = [self](const Uuid& id, bool onPage) {
        if (!self)
            return;
        // The page beside the list asks when it was asked to, else the row does.
        if (onPage && self->m_besidePage)
            self->m_pageWhenRequestId = id;
        else
            self->m_whenRequestId = id;
        self->rebuild();
    };
    auto* made = new MacGoalsColumn(std::move(d), kind, this);
    connect(made, &MacGoalsColumn::lingeringChanged, this, [self, kind] {
        if (self && self->m_shown == kind && !self->m_carryingOut)
            self->rebuild();
    });
    connect(made, &MacGoalsColumn::noticeChanged, this, [self, kind] {
        if (self && self->m_shown == kind)
            self->refreshNotice();
    });
    connect(made, &MacGoalsColumn::celebrationChanged, this, [self](bool showing) {
        if (self && self->m_deps.celebrationChanged)
            self->m_deps.celebrationChanged(showing);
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
    // The sheet reports its screen while it stands (a reporter also closes it on the trail
    // when the sheet goes, however it is dismissed).
    if (m_deps.trail)
        new MacAnalyticsScreenReporter(sheet, *m_deps.trail, screenName(request, kind));
    else if (m_deps.trackScreen)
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
    // An editor's words stand with the lock's keeper while it holds any.
    if (auto* editor = qobject_cast<MacGoalEditor*>(sheet)) {
        const QString token = QStringLiteral("goals.editor.") + Uuid::create().uuidString();
        m_editorKeepToken = token;
        auto report = [editor, token] {
            MacLockKeptCards::shared().standingCardChanged(token, MacSection::goals, editor->keptWords());
        };
        connect(editor, &MacGoalEditor::keptWordsChanged, this, report);
        connect(editor, &MacSheet::holdsUnsavedWordsChanged, this, report);
        report();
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
    if (!m_editorKeepToken.isEmpty())
        MacLockKeptCards::shared().close(std::exchange(m_editorKeepToken, QString()));
    m_editor.reset();
    m_sheet = nullptr;
    if (std::function<void()> after = std::exchange(m_afterEditorCloses, nullptr))
        after();
    if (!m_editor)
        focusList();
    reportKeptWords();
    emit sheetChanged();
}

void MacGoalsPane::openEditor(const Uuid& id, GoalKind kind)
{
    setSelection(kind, MacGoalSelection::only(id));
    if (m_editor)
        return;
    if (const std::optional<Goal> found = goal(id, kind))
        present(MacGoalEditorRequest {Uuid::create(), *found, std::nullopt}, kind);
}

void MacGoalsPane::openCard(const Uuid& id, GoalKind kind, bool writesNote)
{
    setSelection(kind, MacGoalSelection::only(id));
    // Beside the list the goal's own page shows it; a sheet already up keeps its place.
    if (m_editor || m_besidePage)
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
