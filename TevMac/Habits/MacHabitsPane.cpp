#include "TevMac/Habits/MacHabitsPane.h"

#include "Platform/Async/SleepClock.h"
#include "Platform/Foundation/Clock.h"
#include "TevMac/Habits/MacHabitLibraryRow.h"
#include "TevMac/Habits/MacHabitsTimeline.h"
#include "TevMac/Habits/MacQuitFigures.h"
#include "TevMac/Habits/MacQuitHabitEditor.h"
#include "TevMac/Habits/MacQuitHabitListCard.h"
#include "TevMac/Habits/MacQuitHabitSheet.h"
#include "TevMac/Habits/MacQuitStartOverCard.h"
#include "TevMac/Habits/MacQuitWritingCard.h"
#include "TevMac/Habits/QuitHabitActions.h"
#include "TevMac/Kit/MacKitAccessible.h"
#include "TevMac/Kit/MacLazyRows.h"
#include "TevMac/Kit/MacRowSurface.h"
#include "TevMac/Kit/MacPageHeadButtons.h"
#include "TevMac/Kit/MacPageHeader.h"
#include "TevMac/Kit/MacPageLayout.h"
#include "TevMac/Kit/MacPageListColumn.h"
#include "TevMac/Habits/MacHabitSetPage.h"
#include "TevMac/Kit/MacPageTabs.h"
#include "TevMac/Kit/MacSheet.h"
#include "TevMac/Kit/MacTextView.h"
#include "TevMac/Kit/MacTexts.h"
#include "TevMac/Kit/MacTrailReporters.h"
#include "TevMac/Kit/PlannerTrail.h"
#include "TevMac/Kit/TevFontMemo.h"
#include "TevMac/Models/DayHelpers.h"
#include "TevMac/Models/ModelText.h"
#include "Platform/Foundation/UndoManager.h"
#include "TevMac/Day/MacEditorSheet.h"
#include "TevMac/Day/MacItemActions.h"
#include "TevMac/Day/MacLockKeptCards.h"
#include "TevMac/Day/MacUndoTarget.h"
#include "TevMac/Store/HabitRepository.h"
#include "TevMac/Store/QuitHabitRecords.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace tev {

namespace {
QString screenOf(const MacHabitsSheet& sheet)
{
    struct Screen {
        QString operator()(const MacQuitHabitSheetRequest&) const { return QStringLiteral("habit"); }
        QString operator()(const Habit&) const { return QStringLiteral("oldHabit"); }
        QString operator()(const MacQuitHabitEditorRequest& r) const
        {
            return r.habit ? QStringLiteral("editHabit") : QStringLiteral("newHabit");
        }
        QString operator()(const MacQuitStartOverRequest&) const { return QStringLiteral("startOver"); }
        QString operator()(const MacQuitWritingRequest&) const { return QStringLiteral("habitWriting"); }
    };
    return std::visit(Screen {}, sheet);
}

Uuid requestIdOf(const MacHabitsSheet& sheet)
{
    struct Id {
        Uuid operator()(const MacQuitHabitSheetRequest& r) const { return r.id; }
        Uuid operator()(const Habit& h) const { return h.id; }
        Uuid operator()(const MacQuitHabitEditorRequest& r) const { return r.id; }
        Uuid operator()(const MacQuitStartOverRequest& r) const { return r.id; }
        Uuid operator()(const MacQuitWritingRequest& r) const { return r.id; }
    };
    return std::visit(Id {}, sheet);
}
} // namespace

MacHabitsPane::MacHabitsPane(Dependencies deps, MacHabitsPaneNav nav, QWidget* parent)
    : QWidget(parent), m_deps(std::move(deps)), m_nav(std::move(nav))
{
    setObjectName(QStringLiteral("mac.habits.page"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_scroll = new QScrollArea;
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setFocusPolicy(Qt::StrongFocus);
    m_column = new QWidget;
    m_column->setAutoFillBackground(false);
    m_columnLayout = new QVBoxLayout(m_column);
    m_columnLayout->setContentsMargins(36, 16, 36, 40);
    m_columnLayout->setSpacing(12);
    // The list at the page's reading measure: centred while alone, to the leading edge while
    // the habit's page stands beside it.
    m_listColumn = new MacPageListColumn(m_column, true);
    m_scroll->setWidget(m_listColumn);
    // The column stands on the page's paper (the scroll area fills its widget by default).
    m_listColumn->setAutoFillBackground(false);
    m_column->setAutoFillBackground(false);
    MacPageLayout::Options page;
    page.hasCompanion = true;
    page.showsCompanion = true;
    page.proportion = MacPageLayoutRule::Proportion::halves;
    m_page = new MacPageLayout(page, m_scroll, [this]() -> QWidget* {
        auto* host = new QWidget;
        host->setObjectName(QStringLiteral("mac.habits.beside"));
        auto* layout = new QVBoxLayout(host);
        layout->setContentsMargins(0, 0, 0, 0);
        m_besideHost = host;
        m_besideId = QStringLiteral("\x1f");
        QTimer::singleShot(0, this, [self = QPointer(this)] {
            if (self)
                self->updatePageColumn();
        });
        return host;
    });
    connect(m_page, &MacPageLayout::companionFitsChanged, this, [this](bool fits) { companionFitChanged(fits); });
    connect(m_page, &MacPageLayout::companionShowingChanged, this, [this](bool showing) {
        m_listColumn->setCentred(!showing);
        // The page beside the list goes with the keyboard in it: the keyboard goes to the list.
        QWidget* focused = QApplication::focusWidget();
        if (!showing && m_besideHost && focused && m_besideHost->isAncestorOf(focused))
            focusList();
    });
    m_layout->addWidget(m_page, 1);
    m_lastArchived = inArchived();
    m_scroll->installEventFilter(this);
    configureHeader();
    new MacHabitsTimeline(m_deps.sleepClock ? *m_deps.sleepClock : defaultSleepClock(), [this] { tick(); }, this);
    if (m_deps.trail)
        m_facts = new TabFactsReporter(this, *m_deps.trail, AnalyticsTab::habits);
    rebuild();
}

MacHabitsPane::~MacHabitsPane()
{
    if (m_sheetWidget)
        m_sheetWidget->disconnect(this);
}

Date MacHabitsPane::now() const
{
    return m_deps.now ? m_deps.now() : Clock::current().now();
}

std::vector<Habit> MacHabitsPane::habits() const
{
    return m_deps.habits ? m_deps.habits() : std::vector<Habit> {};
}

std::optional<Habit> MacHabitsPane::habit(const Uuid& id) const
{
    for (const Habit& h : habits())
        if (h.id == id)
            return h;
    return std::nullopt;
}

bool MacHabitsPane::inArchived() const
{
    return m_nav.inArchived && m_nav.inArchived();
}

std::vector<Uuid> MacHabitsPane::rowIds() const
{
    const std::vector<Habit> all = habits();
    std::vector<Uuid> ids;
    if (inArchived()) {
        for (const Habit& h : HabitLists::archivedQuitHabits(all))
            ids.push_back(h.id);
        for (const Habit& h : HabitLists::oldHabits(all))
            ids.push_back(h.id);
    } else {
        for (const Habit& h : HabitLists::activeQuitHabits(all))
            ids.push_back(h.id);
    }
    return ids;
}

void MacHabitsPane::track(const QString& event, const QVariantMap& properties)
{
    if (m_deps.track)
        m_deps.track(event, properties);
}

// ---- Changes heard

void MacHabitsPane::habitsChanged()
{
    refresh();
}

void MacHabitsPane::refresh()
{
    const std::vector<Habit> all = habits();
    // An open pop-up or old habit's sheet follows the list, and closes when its habit is gone.
    if (auto* popup = qobject_cast<MacQuitHabitSheet*>(m_sheetWidget.data())) {
        popup->setHabits(all);
        if (m_sheetWidget == popup)
            popup->setActions(actionsFor(popup->current().id, true));
    }
    else if (auto* old = qobject_cast<MacOldHabitSheet*>(m_sheetWidget.data()))
        old->setHabits(all);
    rebuild();
    reconcileSelection();
}

void MacHabitsPane::navigationChanged()
{
    if (inArchived() != m_lastArchived) {
        m_lastArchived = inArchived();
        configureHeader();
        rebuild();
        reconcileSelection();
        if (isVisible())
            focusList();
    }
    if (!isVisible())
        return;
    if (m_nav.takeQuickAdd && !inArchived() && m_nav.takeQuickAdd())
        openNewHabitEditor();
    if (m_nav.takeSelection)
        if (const std::optional<Uuid> id = m_nav.takeSelection())
            showDetails(*id);
    if (m_nav.takeShowOldHabits && m_nav.takeShowOldHabits())
        QTimer::singleShot(0, this, [self = QPointer(this)] {
            // At the caption of the old habits, without animation.
            if (self && self->m_caption)
                self->m_scroll->verticalScrollBar()->setValue(
                    self->m_caption->mapTo(self->m_scroll->widget(), QPoint(0, 0)).y());
        });
}

void MacHabitsPane::tick()
{
    const Date at = now();
    m_rowsNow = at;
    // Only the cards in reach exist; a card bound later takes the time then.
    for (MacQuitHabitListCard* card : cards()) {
        MacQuitHabitListCard::Inputs inputs = card->inputs();
        inputs.now = at;
        card->setInputs(inputs);
    }
    if (m_besideContent)
        if (auto* details = m_besideContent->findChild<MacQuitHabitDetails*>())
            details->setNow(at);
}

// ---- Tip card and tab facts

QString MacHabitsPane::tipText()
{
    return ModelText::localized(QStringLiteral(
        "Each habit you\u2019re quitting counts the days since you stopped. If you slip, you can start over whenever you\u2019re ready."));
}

bool MacHabitsPane::tipHidden() const
{
    const bool dismissed = m_deps.tipDismissed && m_deps.tipDismissed();
    const bool page = !m_deps.frontDoorIsPage || m_deps.frontDoorIsPage();
    return macTipIsHidden(dismissed, MacTipKind::habits, page ? QStringLiteral("page") : QStringLiteral("tour"));
}

bool MacHabitsPane::showsTip() const
{
    if (inArchived() || tipHidden())
        return false;
    const std::vector<Habit> all = habits();
    // The tip stays away only while every quit habit is archived.
    return !HabitLists::activeQuitHabits(all).empty() || HabitLists::archivedQuitHabits(all).empty();
}

bool MacHabitsPane::showsOldHabitsCard() const
{
    if (inArchived())
        return false;
    const bool dismissed = m_deps.oldHabitsCardDismissed && m_deps.oldHabitsCardDismissed();
    return HabitLists::showsOldHabitsCard(habits(), dismissed);
}

std::optional<TabFacts> MacHabitsPane::tabFacts() const
{
    if (inArchived() || (m_deps.hasLoadedInitialData && !m_deps.hasLoadedInitialData()))
        return std::nullopt;
    const std::vector<Habit> all = habits();
    TabFacts facts;
    facts.view = QStringLiteral("list");
    facts.isEmpty = HabitLists::activeQuitHabits(all).empty();
    if (facts.isEmpty)
        facts.emptyState = HabitLists::archivedQuitHabits(all).empty() ? QStringLiteral("first_run")
                                                                       : QStringLiteral("all_archived");
    if (showsTip())
        facts.tip = QStringLiteral("habits");
    facts.showsOldHabitsCard = showsOldHabitsCard();
    return facts;
}

void MacHabitsPane::dismissTip()
{
    if (m_deps.dismissTip)
        m_deps.dismissTip();
    rebuild();
}

// ---- The page beside the list

void MacHabitsPane::companionFitChanged(bool fits)
{
    if (m_companionFits == fits)
        return;
    m_companionFits = fits;
    reconcileSelection();
}

void MacHabitsPane::reconcileSelection()
{
    const std::vector<Uuid> rows = rowIds();
    MacRowSelection<Uuid> kept = m_selection;
    for (auto it = kept.ids.begin(); it != kept.ids.end();)
        it = std::find(rows.begin(), rows.end(), *it) == rows.end() ? kept.ids.erase(it) : std::next(it);
    if (kept.lead && !kept.contains(*kept.lead))
        kept.lead = kept.ids.empty() ? std::nullopt : std::optional<Uuid>(*kept.ids.begin());
    if (m_companionFits && !rows.empty() && kept.isEmpty()) {
        const bool subjectListed =
            m_subjectId && std::find(rows.begin(), rows.end(), *m_subjectId) != rows.end();
        kept = MacRowSelection<Uuid>::only(subjectListed ? *m_subjectId : rows.front());
    }
    if (!(kept == m_selection))
        setSelection(kept, true);
    else
        updatePageColumn();
}

void MacHabitsPane::pickSubject(const Uuid& id)
{
    m_subjectId = id;
    m_subjectPicked = true;
    const std::vector<Uuid> rows = rowIds();
    if (std::find(rows.begin(), rows.end(), id) != rows.end())
        setSelection(MacRowSelection<Uuid>::only(id));
}

void MacHabitsPane::showDetails(const Uuid& id)
{
    if (m_companionFits && !rowIds().empty())
        pickSubject(id);
    else
        openCard(id);
}

std::optional<Habit> MacHabitsPane::subjectHabit() const
{
    if (m_selection.ids.size() > 1)
        return std::nullopt;
    const std::vector<Uuid> rows = rowIds();
    auto listed = [&rows](const Uuid& id) { return std::find(rows.begin(), rows.end(), id) != rows.end(); };
    if (m_selection.ids.size() == 1 && listed(*m_selection.ids.begin()))
        return habit(*m_selection.ids.begin());
    if (m_subjectId && listed(*m_subjectId))
        return habit(*m_subjectId);
    if (!rows.empty())
        return habit(rows.front());
    return std::nullopt;
}

QString MacHabitsPane::pageColumnId() const
{
    if (m_selection.ids.size() > 1)
        return QStringLiteral("set");
    const std::optional<Habit> subject = subjectHabit();
    return subject ? subject->id.uuidString() : QString();
}

void MacHabitsPane::updatePageColumn()
{
    if (!m_besideHost)
        return;
    const QString id = pageColumnId();
    if (id == m_besideId && m_besideContent) {
        // The same habit: its page takes the newest copy, the time and the actions.
        if (auto* details = m_besideContent->findChild<MacQuitHabitDetails*>()) {
            if (const std::optional<Habit> h = habit(details->habit().id)) {
                details->setHabit(*h);
                details->setNow(now());
                details->setActions(actionsFor(h->id, false));
            }
        } else if (auto* old = m_besideContent->findChild<MacOldHabitDetails*>()) {
            if (const std::optional<Uuid> oldId = Uuid::fromString(id))
                if (const std::optional<Habit> h = habit(*oldId))
                    old->setHabit(*h);
        }
        if (id != QStringLiteral("set"))
            return;
    }
    if (m_besideContent) {
        m_besideContent->hide();
        m_besideContent->deleteLater();
    }
    m_besideId = id;
    m_besideContent = makePageColumn(id);
    if (m_besideContent)
        m_besideHost->layout()->addWidget(m_besideContent);
}

QWidget* MacHabitsPane::makePageColumn(const QString& id)
{
    if (id.isEmpty())
        return nullptr;
    QPointer<MacHabitsPane> self(this);
    if (id == QStringLiteral("set")) {
        std::vector<Habit> chosen;
        std::vector<Uuid> chosenIds;
        for (const Uuid& row : rowIds())
            if (m_selection.contains(row))
                if (const std::optional<Habit> h = habit(row)) {
                    chosen.push_back(*h);
                    chosenIds.push_back(row);
                }
        if (chosen.empty())
            return nullptr;
        const Uuid lead = m_selection.lead && m_selection.contains(*m_selection.lead) ? *m_selection.lead : chosenIds.front();
        MacHabitSetPage::Actions actions;
        const bool allArchivedQuit = std::all_of(chosen.begin(), chosen.end(), [](const Habit& h) {
            return h.isQuitHabit() && h.isArchived;
        });
        if (!inArchived())
            actions.archive = [self, lead] {
                if (self)
                    self->runMenuItem(lead, ModelText::localized(QStringLiteral("Archive")));
            };
        else if (allArchivedQuit)
            actions.unarchive = [self, lead] {
                if (self)
                    self->runMenuItem(lead, ModelText::localized(QStringLiteral("Unarchive")));
            };
        actions.remove = [self, chosenIds] {
            if (self)
                self->askDelete(chosenIds);
        };
        return new MacHabitSetPage(std::move(chosen), std::move(actions));
    }
    const std::optional<Habit> h = subjectHabit();
    if (!h)
        return nullptr;
    // The habit's page scrolls on its own, reaching the column's edges.
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("mac.habits.habitPage"));
    // A Tab stop of its own (the keys scroll it): it reads as the habit's name.
    scroll->setAccessibleName(h->title);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    QWidget* content = nullptr;
    if (h->isQuitHabit()) {
        std::optional<MacDatedNotes::Dependencies> notes;
        if (m_deps.notes)
            notes = m_deps.notes(*h);
        content = new MacQuitHabitDetails(*h, now(), actionsFor(h->id, false), std::move(notes));
    } else {
        const Habit old = *h;
        content = new MacOldHabitDetails(*h, m_deps.oldHabit, [self, old] {
            if (self)
                self->addToCalendar(old);
        });
    }
    content->setContentsMargins(18, 4, 18, 40);
    scroll->setWidget(content);
    content->setAutoFillBackground(false);
    if (m_deps.trackScreen)
        m_deps.trackScreen(QStringLiteral("habit"), m_subjectPicked && m_subjectId == h->id);
    return scroll;
}

void MacHabitsPane::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Requests made while the page was away are taken when it shows.
    QTimer::singleShot(0, this, [self = QPointer(this)] {
        if (!self)
            return;
        self->navigationChanged();
        self->publishItemActions();
        self->restoreKeptWords();
        // The page takes the keyboard into its list (a sheet presented meanwhile keeps it).
        self->focusList();
    });
}

void MacHabitsPane::restoreKeptWords()
{
    if (m_sheet)
        return;
    MacLockKeptCards& keeper = MacLockKeptCards::shared();
    const std::optional<MacLockKeptCard> card = keeper.take(MacSection::habits);
    if (!card)
        return;
    const bool picks = m_companionFits && !rowIds().empty();
    if (const auto* words = std::get_if<MacKeptHabitWords>(&card->words)) {
        keeper.clear();
        std::optional<Habit> edited;
        if (words->habitId) {
            edited = habit(*words->habitId);
            if (!edited)
                return;
            if (picks)
                pickSubject(edited->id);
            else if (words->returnsToCard)
                m_habitCardAfterSheet = edited;
        }
        present(MacQuitHabitEditorRequest {Uuid::create(), edited, MacQuitEditFocus::name, *words, now()});
    } else if (const auto* cardWords = std::get_if<MacKeptHabitCardWords>(&card->words)) {
        keeper.clear();
        const std::optional<Habit> h = habit(cardWords->habitId);
        if (!h || !h->isQuitHabit() || h->isArchived)
            return;
        if (picks)
            pickSubject(h->id);
        if (const auto* lesson = std::get_if<MacKeptHabitCardWords::Lesson>(&cardWords->card))
            present(MacQuitWritingRequest {Uuid::create(), *h, MacQuitWriting::ofLesson(lesson->slip), *cardWords});
        else if (std::holds_alternative<MacKeptHabitCardWords::StartOver>(cardWords->card))
            present(MacQuitStartOverRequest {Uuid::create(), *h, *cardWords});
        else
            present(MacQuitWritingRequest {Uuid::create(), *h, MacQuitWriting::why(), *cardWords});
    }
}

void MacHabitsPane::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // The Item menu no longer acts on this page's habits.
    m_itemMenu.withdraw(this);
}

std::optional<MacItemActions> MacHabitsPane::itemActions() const
{
    if (!m_selection.lead || !m_selection.contains(*m_selection.lead))
        return std::nullopt;
    const Uuid id = *m_selection.lead;
    const QStringList items = menuItems(id);
    if (items.isEmpty())
        return std::nullopt;
    QPointer<MacHabitsPane> self(const_cast<MacHabitsPane*>(this));
    auto run = [self, id](const QString& item) {
        return [self, id, item] {
            if (self)
                self->runMenuItem(id, item);
        };
    };
    MacItemActions actions;
    actions.edit = run(items.first());
    actions.editTitle = items.first();
    const QString archive = ModelText::localized(QStringLiteral("Archive"));
    const QString unarchive = ModelText::localized(QStringLiteral("Unarchive"));
    if (items.contains(archive))
        actions.archive = run(archive);
    if (items.contains(unarchive))
        actions.unarchive = run(unarchive);
    actions.deleteSelection = run(items.last());
    actions.deleteTitle = items.last();
    return actions;
}

void MacHabitsPane::publishItemActions()
{
    m_itemMenu.publish(this, [this] { return itemActions(); });
}

void MacHabitsPane::configureHeader()
{
    MacPageHeader::Config config;
    config.title = ModelText::localized(inArchived() ? QStringLiteral("Archived habits") : QStringLiteral("Your habits"));
    config.reservesTitles = {ModelText::localized(QStringLiteral("Your habits")),
                             ModelText::localized(QStringLiteral("Archived habits"))};
    config.tabs = MacTabSection::habits;
    // The list reads as the page's title to assistive technology.
    macNameRegion(m_scroll, config.title);
    config.reservesActions = inArchived();
    QPointer<MacHabitsPane> self(this);
    const bool archived = inArchived();
    config.actions = [self, archived]() -> QList<QWidget*> {
        auto* action = macPageAction(ModelText::localized(QStringLiteral("New habit")),
                                     ModelText::localized(QStringLiteral("New habit (Ctrl+N)")), MacButtonRole::primary,
                                     true, [self] {
                                         if (!self)
                                             return;
                                         if (self->m_nav.requestNewHabit)
                                             self->m_nav.requestNewHabit();
                                         else
                                             self->openNewHabitEditor();
                                     });
        macPageHeadReserve(action, archived);
        return {action};
    };
    if (m_header) {
        m_header->reconfigure(std::move(config));
        return;
    }
    m_header = new MacPageHeader(std::move(config));
    m_layout->insertWidget(0, m_header);
}

namespace {
// The room between two listed rows, kept at the foot of each row but the last.
constexpr int rowGap = 12;
const char* const rowHabitKey = "macHabitId";

// A listed row in its slot of the lazy list: the row, then the gap to the next.
QWidget* slotFor(QWidget* row)
{
    return row ? row->parentWidget() : nullptr;
}
} // namespace

MacLazyRows* MacHabitsPane::makeRowList(bool cards)
{
    QPointer<MacHabitsPane> self(this);
    MacLazyRows::Source source;
    auto list = std::make_shared<MacLazyRows*>(nullptr);
    source.make = [self, cards](QWidget* parent, int) -> QWidget* {
        auto* slot = new QWidget(parent);
        auto* layout = new QVBoxLayout(slot);
        layout->setContentsMargins(0, 0, 0, rowGap);
        layout->setSpacing(0);
        // Its callbacks read the habit the slot shows when they run (it is bound again as the
        // list scrolls).
        auto shown = [slot = QPointer<QWidget>(slot)]() -> std::optional<Uuid> {
            return slot ? Uuid::fromString(slot->property(rowHabitKey).toString()) : std::nullopt;
        };
        auto select = [self, shown](MacRowClick kind) {
            if (const std::optional<Uuid> id = shown(); self && id)
                self->click(kind, *id);
        };
        auto open = [self, shown] {
            if (const std::optional<Uuid> id = shown(); self && id)
                self->openRow(*id);
        };
        QWidget* row = nullptr;
        if (cards) {
            row = new MacQuitHabitListCard({}, {select, open}, slot);
        } else {
            auto* line = new MacHabitLibraryRow(QString(), std::nullopt, slot);
            line->onSelect = select;
            line->onOpen = open;
            row = line;
        }
        layout->addWidget(row);
        row->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(row, &QWidget::customContextMenuRequested, slot, [self, shown, row](const QPoint& at) {
            if (const std::optional<Uuid> id = shown(); self && id)
                self->showMenu(*id, row->mapToGlobal(at));
        });
        // Assistive technology offers the row's menu items as its actions.
        macSetAccessibleMenuActions(row, [self, shown](QMenu* menu) {
            if (const std::optional<Uuid> id = shown(); self && id)
                self->fillMenu(*id, menu);
        });
        return slot;
    };
    source.bind = [self, list](QWidget* slot, int index) {
        if (self)
            self->bindRow(*list, slot, index);
    };
    source.release = [](QWidget* slot) { slot->setProperty(rowHabitKey, QVariant()); };
    source.measureKey = [self, list](int index) {
        if (!self)
            return QString();
        const std::vector<Habit>& shown = self->habitsOf(*list);
        const Habit& h = shown[size_t(index)];
        // The last row keeps no gap; an unreadable record's card shows a notice, no count.
        return QString(index + 1 == int(shown.size()) ? QStringLiteral("last") : QString()) + QChar(0x1f)
               + (h.quit ? QStringLiteral("count") : QString()) + QChar(0x1f) + h.title;
    };
    source.measure = [self, list](int index, int width) { return self ? self->measureRow(*list, index, width) : 0; };
    auto* rows = new MacLazyRows(std::move(source), m_scroll, m_column);
    *list = rows;
    rows->setObjectName(cards ? QStringLiteral("mac.habits.cards") : QStringLiteral("mac.habits.rows"));
    rows->hide();
    return rows;
}

const std::vector<Habit>& MacHabitsPane::habitsOf(const MacLazyRows* list) const
{
    if (list == m_archivedRows)
        return m_archivedHabits;
    if (list == m_oldRows)
        return m_oldHabits;
    return m_cardHabits;
}

void MacHabitsPane::bindRow(MacLazyRows* list, QWidget* slot, int index)
{
    const std::vector<Habit>& shown = habitsOf(list);
    if (index < 0 || index >= int(shown.size()))
        return;
    const Habit& h = shown[size_t(index)];
    slot->setProperty(rowHabitKey, h.id.uuidString());
    slot->layout()->setContentsMargins(0, 0, 0, index + 1 == int(shown.size()) ? 0 : rowGap);
    const bool selected = m_selection.contains(h.id);
    if (auto* card = slot->findChild<MacQuitHabitListCard*>(QString(), Qt::FindDirectChildrenOnly)) {
        card->setInputs({h, m_rowsNow, selected, false});
    } else if (auto* line = slot->findChild<MacHabitLibraryRow*>(QString(), Qt::FindDirectChildrenOnly)) {
        // The archived quit habits carry their archive date (the year only when not this year).
        std::optional<QString> caption;
        if (list == m_archivedRows && h.archivedAt) {
            const Calendar calendar = Calendar::current();
            const bool thisYear = calendar.component(CalendarComponent::year, *h.archivedAt)
                                  == calendar.component(CalendarComponent::year, m_rowsNow);
            caption = localizedDateString(*h.archivedAt, thisYear ? QStringLiteral("MMMd") : QStringLiteral("yMMMd"));
        }
        line->setTitle(h.title);
        line->setTrailing(caption);
        line->setSelected(selected);
    }
}

int MacHabitsPane::measureRow(MacLazyRows* list, int index, int width)
{
    const std::vector<Habit>& shown = habitsOf(list);
    const Habit& h = shown[size_t(index)];
    const int gap = index + 1 == int(shown.size()) ? 0 : rowGap;
    if (list == m_cardRows) {
        if (!m_measureCard)
            m_measureCard = std::make_unique<MacQuitHabitListCard>(MacQuitHabitListCard::Inputs {},
                                                                   MacQuitHabitListCard::Callbacks {});
        m_measureCard->setInputs({h, m_rowsNow, false, false});
        return m_measureCard->heightForWidth(width) + gap;
    }
    if (!m_measureRow)
        m_measureRow = std::make_unique<MacHabitLibraryRow>(QString(), std::nullopt);
    auto* line = static_cast<MacHabitLibraryRow*>(m_measureRow.get());
    line->setTitle(h.title);
    // A date caption takes room beside the title; measure with one of its width.
    line->setTrailing(list == m_archivedRows && h.archivedAt ? std::optional<QString>(QStringLiteral("Sep 30, 2000"))
                                                             : std::nullopt);
    const int height = line->hasHeightForWidth() ? line->heightForWidth(width) : line->sizeHint().height();
    return std::max(height, line->minimumSizeHint().height()) + gap;
}

std::vector<MacLazyRows*> MacHabitsPane::rowLists() const
{
    if (inArchived())
        return {m_archivedRows, m_oldRows};
    return {m_cardRows};
}

std::vector<MacQuitHabitListCard*> MacHabitsPane::cards() const
{
    std::vector<MacQuitHabitListCard*> made;
    if (inArchived())
        return made;
    for (int i = 0; i < m_cardRows->count(); ++i)
        if (QWidget* slot = m_cardRows->rowAt(i))
            if (auto* card = slot->findChild<MacQuitHabitListCard*>(QString(), Qt::FindDirectChildrenOnly))
                made.push_back(card);
    return made;
}

QWidget* MacHabitsPane::rowOf(const Uuid& id) const
{
    for (MacLazyRows* list : rowLists()) {
        const int index = list->indexOf(id.uuidString());
        if (index < 0)
            continue;
        QWidget* slot = list->rowAt(index);
        if (!slot)
            return nullptr;
        const QObjectList children = slot->children();
        for (QObject* child : children)
            if (auto* widget = qobject_cast<QWidget*>(child))
                return widget;
        return nullptr;
    }
    return nullptr;
}

void MacHabitsPane::rebindRows()
{
    for (MacLazyRows* list : {m_cardRows, m_archivedRows, m_oldRows})
        for (int i = 0; i < list->count(); ++i)
            if (QWidget* slot = list->rowAt(i))
                bindRow(list, slot, i);
}

void MacHabitsPane::followLead()
{
    if (!m_selection.lead)
        return;
    const QString key = m_selection.lead->uuidString();
    for (MacLazyRows* list : rowLists()) {
        const int index = list->indexOf(key);
        if (index < 0)
            continue;
        if (QWidget* row = rowOf(*m_selection.lead); row && row->isVisible()) {
            macScrollSelectionIntoView(m_scroll, slotFor(row));
            return;
        }
        const QRect rect = list->itemRect(index);
        const QPoint top = list->mapTo(m_scroll->widget(), rect.topLeft());
        m_scroll->ensureVisible(0, top.y() + rect.height() / 2, 0, rect.height() / 2 + 1);
        list->placeRows();
        return;
    }
}

void MacHabitsPane::rebuild()
{
    const std::vector<Habit> all = habits();
    m_rowsNow = now();
    const bool archived = inArchived();
    if (archived) {
        m_cardHabits.clear();
        m_archivedHabits = HabitLists::archivedQuitHabits(all);
        m_oldHabits = HabitLists::oldHabits(all);
    } else {
        m_cardHabits = HabitLists::activeQuitHabits(all);
        m_archivedHabits.clear();
        m_oldHabits.clear();
    }
    // The selection keeps only listed habits.
    const std::vector<Uuid> order = rowIds();
    for (auto it = m_selection.ids.begin(); it != m_selection.ids.end();)
        it = std::find(order.begin(), order.end(), *it) == order.end() ? m_selection.ids.erase(it) : std::next(it);

    QStringList shape {archived ? QStringLiteral("archived") : QStringLiteral("habits")};
    if (!archived) {
        const bool oldCardGone = m_deps.oldHabitsCardDismissed && m_deps.oldHabitsCardDismissed();
        shape << (HabitLists::showsOldHabitsCard(all, oldCardGone) ? QStringLiteral("old") : QString())
              << (showsTip() ? (m_cardHabits.empty() ? QStringLiteral("tip-alone") : QStringLiteral("tip")) : QString());
        if (m_cardHabits.empty())
            shape << (HabitLists::archivedQuitHabits(all).empty() ? (tipHidden() ? QStringLiteral("leaf-line")
                                                                                 : QStringLiteral("leaf"))
                                                                  : QStringLiteral("tray.full"));
    } else {
        shape << (!m_archivedHabits.empty() ? QStringLiteral("archived-rows") : QString())
              << (!m_oldHabits.empty() ? QStringLiteral("caption") : QString())
              << (order.empty() ? QStringLiteral("tray") : QString());
    }
    if (shape != m_shape)
        layOutColumn(shape);

    for (MacLazyRows* list : {m_cardRows, m_archivedRows, m_oldRows}) {
        std::vector<QString> keys;
        const std::vector<Habit>& shown = habitsOf(list);
        keys.reserve(shown.size());
        for (const Habit& h : shown)
            keys.push_back(h.id.uuidString());
        // A rename or a new last row changes a row's height.
        list->rereadMeasureKeys();
        list->setItems(std::move(keys));
    }
    // Rows that stay are bound again with their habits' newest copies, the time and the selection.
    rebindRows();
    if (m_facts)
        m_facts->setFacts(tabFacts());
    publishItemActions();
}

void MacHabitsPane::layOutColumn(const QStringList& shape)
{
    m_shape = shape;
    const int scrolled = m_scroll->verticalScrollBar()->value();
    m_column->setUpdatesEnabled(false);
    if (!m_cardRows) {
        m_cardRows = makeRowList(true);
        m_archivedRows = makeRowList(false);
        m_oldRows = makeRowList(false);
    }
    while (QLayoutItem* item = m_columnLayout->takeAt(0)) {
        if (QWidget* w = item->widget(); w && w != m_cardRows && w != m_archivedRows && w != m_oldRows) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    m_oldHabitsCard = nullptr;
    m_empty = nullptr;
    m_tip = nullptr;
    m_caption = nullptr;
    const std::vector<Habit> all = habits();
    QPointer<MacHabitsPane> self(this);
    bool first = true;
    // Each piece 12 points below the one before.
    auto add = [this, &first](QWidget* w) {
        if (!first)
            m_columnLayout->addSpacing(rowGap);
        first = false;
        m_columnLayout->addWidget(w);
    };
    const bool archived = inArchived();
    m_cardRows->setVisible(!archived);
    m_archivedRows->setVisible(archived);
    m_oldRows->setVisible(archived);

    if (!archived) {
        if (shape.contains(QStringLiteral("old"))) {
            auto* card = new MacOldHabitsCard(
                [self] {
                    if (self && self->m_nav.showOldHabits)
                        self->m_nav.showOldHabits();
                },
                [self] {
                    if (!self)
                        return;
                    if (self->m_deps.dismissOldHabitsCard)
                        self->m_deps.dismissOldHabitsCard();
                    QTimer::singleShot(0, self, [self] {
                        if (self)
                            self->rebuild();
                    });
                },
                [self](const QString& action) {
                    if (self)
                        self->track(QStringLiteral("old_habits_card"), {{QStringLiteral("action"), action}});
                });
            m_oldHabitsCard = card;
            add(card);
        }
        const bool rows = !m_cardHabits.empty();
        if (shape.contains(QStringLiteral("tip")) || shape.contains(QStringLiteral("tip-alone"))) {
            m_tip = new MacTipCard(tipText(), rows ? 10 : 0, rows ? 0 : 20, rows ? 14 : 20, [self] {
                if (self)
                    QTimer::singleShot(0, self, [self] {
                        if (self)
                            self->dismissTip();
                    });
            });
            add(m_tip);
        }
        if (rows)
            add(m_cardRows);
        else {
            const bool allArchived = !HabitLists::archivedQuitHabits(all).empty();
            std::optional<QString> line;
            if (allArchived)
                line = ModelText::localized(QStringLiteral("Click Archived to view them, or New habit to start a new one."));
            else if (tipHidden())
                line = tipText();
            m_empty = new MacEmptyState(allArchived ? QStringLiteral("tray.full") : QStringLiteral("leaf"),
                                        ModelText::localized(allArchived ? QStringLiteral("All habits archived")
                                                                         : QStringLiteral("What do you want to quit?")),
                                        line);
            add(m_empty);
        }
    } else {
        if (!m_archivedHabits.empty())
            add(m_archivedRows);
        if (!m_oldHabits.empty()) {
            m_caption = new MacCaption(ModelText::localized(QStringLiteral("Your old habits")));
            // The caption stands 32 points below the archived habits.
            if (!first)
                m_columnLayout->addSpacing(32);
            first = false;
            m_columnLayout->addWidget(m_caption);
            add(m_oldRows);
        }
        if (m_archivedHabits.empty() && m_oldHabits.empty()) {
            m_empty = new MacEmptyState(
                QStringLiteral("tray"), ModelText::localized(QStringLiteral("Nothing archived yet")),
                ModelText::localized(QStringLiteral("Right-click a habit and choose Archive to move it here.")));
            add(m_empty);
        }
    }
    m_columnLayout->addStretch(1);
    m_column->setUpdatesEnabled(true);
    QTimer::singleShot(0, m_scroll, [scroll = QPointer(m_scroll), scrolled] {
        if (scroll)
            scroll->verticalScrollBar()->setValue(scrolled);
    });
}

// ---- Clicks

void MacHabitsPane::click(MacRowClick kind, const Uuid& id)
{
    MacRowSelection<Uuid> next = m_selection;
    next.apply(kind, id, rowIds());
    setSelection(next);
    focusList();
}

void MacHabitsPane::openRow(const Uuid& id)
{
    if (!m_companionFits || rowIds().empty()) {
        openCard(id);
        return;
    }
    // Beside the list the click has selected the habit: it becomes the one picked.
    if (m_selection.ids.size() == 1 && m_selection.contains(id)) {
        m_subjectId = id;
        m_subjectPicked = true;
    }
}

void MacHabitsPane::openCard(const Uuid& id)
{
    // With a sheet up nothing changes, not even the selection.
    if (m_sheet)
        return;
    const std::optional<Habit> found = habit(id);
    if (!found)
        return;
    m_selection = MacRowSelection<Uuid>::only(id);
    click(MacRowClick::plain, id);
    if (found->isQuitHabit())
        present(MacQuitHabitSheetRequest {Uuid::create(), *found});
    else
        present(*found);
}

void MacHabitsPane::openNewHabitEditor()
{
    if (inArchived())
        return;
    present(MacQuitHabitEditorRequest {Uuid::create(), std::nullopt, MacQuitEditFocus::name, std::nullopt, now()});
}

void MacHabitsPane::focusList()
{
    if (!m_sheet && m_scroll->isVisible())
        m_scroll->setFocus(Qt::OtherFocusReason);
}

void MacHabitsPane::setSelection(const MacRowSelection<Uuid>& selection, bool byPage)
{
    m_selection = selection;
    // One habit selected becomes the subject of the page beside the list, picked when a person
    // chose it; the start over offered on another habit's page goes.
    if (m_selection.ids.size() == 1 && m_subjectId != *m_selection.ids.begin()) {
        m_subjectId = *m_selection.ids.begin();
        m_subjectPicked = !byPage;
        if (m_pageUndo && m_pageUndo->habitId != *m_subjectId)
            m_pageUndo.reset();
    }
    rebindRows();
    updatePageColumn();
    publishItemActions();
}

bool MacHabitsPane::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_scroll && event->type() == QEvent::KeyPress && !m_sheet) {
        if (handleListKey(*static_cast<QKeyEvent*>(event)))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

bool MacHabitsPane::handleListKey(const QKeyEvent& event)
{
    const std::vector<Uuid> rows = rowIds();
    const Qt::KeyboardModifiers mods = event.modifiers();
    auto beep = [this] {
        if (m_deps.beep)
            m_deps.beep();
    };
    // A key's move keeps the lead row in view.
    auto only = [this](const Uuid& id) {
        setSelection(MacRowSelection<Uuid>::only(id));
        followLead();
    };
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        const std::optional<Habit> lead = m_selection.lead ? habit(*m_selection.lead) : std::nullopt;
        if (!lead)
            return false;
        if (!m_companionFits || rows.empty())
            openCard(lead->id);
        // Beside the list the habit's page already shows: Return edits a quit habit, and with
        // Ctrl (or for a habit there is nothing to edit of) makes its page the one shown.
        else if ((mods & Qt::ControlModifier) || lead->isArchived || !lead->isQuitHabit() || !lead->quit)
            pickSubject(lead->id);
        else
            requestEdit(lead->id, MacQuitEditFocus::name);
        return true;
    }
    case Qt::Key_Up:
    case Qt::Key_Down: {
        const int step = event.key() == Qt::Key_Up ? -1 : 1;
        if (mods & (Qt::AltModifier | Qt::MetaModifier))
            return false;
        if (rows.empty())
            return false;
        if (mods & Qt::ControlModifier) {
            only(step > 0 ? rows.back() : rows.front());
            return true;
        }
        if (mods & Qt::ShiftModifier) {
            MacRowSelection<Uuid> next = m_selection;
            if (next.extendLead(step, rows)) {
                setSelection(next);
                followLead();
            } else
                beep();
            return true;
        }
        const std::optional<Uuid> cursor = m_selection.lead ? m_selection.lead : m_selection.anchor;
        const auto at = cursor ? std::find(rows.begin(), rows.end(), *cursor) : rows.end();
        if (at == rows.end()) {
            only(step < 0 ? rows.back() : rows.front());
            return true;
        }
        const long target = long(at - rows.begin()) + step;
        if (target < 0 || target >= long(rows.size()))
            return false;
        only(rows[size_t(target)]);
        return true;
    }
    case Qt::Key_Home:
    case Qt::Key_End:
        if (rows.empty())
            return false;
        only(event.key() == Qt::Key_End ? rows.back() : rows.front());
        return true;
    case Qt::Key_Escape:
        if (m_selection.isEmpty())
            return false;
        if (!m_companionFits || rows.empty()) {
            setSelection({});
            return true;
        }
        // Beside the list one habit stays shown: Escape narrows several to the lead only.
        if (m_selection.ids.size() == 1 || !m_selection.lead)
            return false;
        only(*m_selection.lead);
        return true;
    case Qt::Key_Delete:
    case Qt::Key_Backspace: {
        std::vector<Uuid> chosen;
        for (const Uuid& id : rows)
            if (m_selection.contains(id))
                chosen.push_back(id);
        if (chosen.empty()) {
            beep();
            return true;
        }
        askDelete(chosen);
        return true;
    }
    default: break;
    }
    if (event.matches(QKeySequence::SelectAll)) {
        MacRowSelection<Uuid> all = m_selection;
        all.selectAll(rows);
        setSelection(all);
        return true;
    }
    if (!MacTypeToSelect::takesPart(event.text(), mods))
        return false;
    QStringList titles;
    for (const Uuid& id : rows)
        titles << (habit(id) ? habit(id)->title : QString());
    const MacTypeToSelect::Outcome outcome = MacTypeToSelect::type(m_typed, event.text(), now(), titles);
    if (outcome.selection)
        only(rows[size_t(*outcome.selection)]);
    return outcome.handled;
}

// ---- Requests

void MacHabitsPane::requestEdit(const Uuid& habitId, MacQuitEditFocus focus)
{
    const std::optional<Habit> found = habit(habitId);
    if (!found || !found->quit)
        return;
    m_selection = MacRowSelection<Uuid>::only(habitId);
    present(MacQuitHabitEditorRequest {Uuid::create(), *found, focus, std::nullopt, now()});
}

void MacHabitsPane::requestStartOver(const Uuid& habitId)
{
    const std::optional<Habit> found = habit(habitId);
    if (!found || !found->isQuitHabit() || found->isArchived)
        return;
    present(MacQuitStartOverRequest {Uuid::create(), *found, std::nullopt});
}

void MacHabitsPane::requestWriting(const Uuid& habitId, const MacQuitWriting& writing)
{
    const std::optional<Habit> found = habit(habitId);
    if (!found || !found->isQuitHabit() || found->isArchived)
        return;
    present(MacQuitWritingRequest {Uuid::create(), *found, writing, std::nullopt});
}

MacQuitHabitDetails::Actions MacHabitsPane::actionsFor(const Uuid& habitId, bool fromPopup)
{
    QPointer<MacHabitsPane> self(this);
    // From the pop-up (itself a sheet) an action waits until the pop-up has closed, and the
    // pop-up comes back after the card it opened.
    auto route = [self, habitId, fromPopup](std::function<void(MacHabitsPane&)> act) {
        return [self, habitId, fromPopup, act] {
            if (!self)
                return;
            if (!fromPopup) {
                act(*self);
                return;
            }
            self->m_habitCardAfterSheet = self->habit(habitId);
            self->m_afterSheetCloses = [self, act] {
                if (self)
                    act(*self);
            };
            self->closeSheet();
        };
    };
    MacQuitHabitDetails::Actions actions;
    actions.edit = [route, habitId](MacQuitEditFocus focus) {
        route([habitId, focus](MacHabitsPane& pane) { pane.requestEdit(habitId, focus); })();
    };
    actions.startOver = route([habitId](MacHabitsPane& pane) { pane.requestStartOver(habitId); });
    actions.writeWhy = route([habitId](MacHabitsPane& pane) { pane.requestWriting(habitId, MacQuitWriting::why()); });
    actions.writeLesson = [route, habitId](const Uuid& slip) {
        route([habitId, slip](MacHabitsPane& pane) { pane.requestWriting(habitId, MacQuitWriting::ofLesson(slip)); })();
    };
    // "Undo start over" only while the page holds the start over of this very habit.
    if (m_pageUndo && m_pageUndo->habitId == habitId && m_pageUndo->change)
        actions.undoStartOver = [self] {
            if (self)
                self->undoStartOverFromNotice();
        };
    return actions;
}

// ---- Sheets

bool MacHabitsPane::present(const MacHabitsSheet& sheet)
{
    // One sheet at a time: a request made while one shows is dropped.
    if (m_sheet)
        return false;
    m_sheet = sheet;
    MacSheet* content = sheetContent(sheet);
    m_sheetWidget = content;
    if (m_deps.trackScreen)
        m_deps.trackScreen(screenOf(sheet), true);
    QPointer<MacHabitsPane> self(this);
    QPointer<MacSheet> shown(content);
    auto onDismiss = [self, shown] {
        // Only the dismissal of the sheet on show counts (a replaced one has gone already).
        if (self && (!self->m_sheetWidget || self->m_sheetWidget == shown))
            self->sheetClosed();
    };
    if (m_deps.presentSheet) {
        m_deps.presentSheet(window(), content, onDismiss);
    } else {
        MacSheetPresentation presentation;
        presentation.clickAwayCloses = true;
        presentation.onDismiss = onDismiss;
        macPresentSheet(window(), content, std::move(presentation));
    }
    emit sheetChanged();
    return true;
}

bool MacHabitsPane::sheetIs(const Uuid& requestId) const
{
    return m_sheet && requestIdOf(*m_sheet) == requestId;
}

MacSheet* MacHabitsPane::sheetContent(const MacHabitsSheet& sheet)
{
    QPointer<MacHabitsPane> self(this);
    const std::vector<Habit> all = habits();
    auto close = [self] {
        if (self)
            self->closeSheet();
    };
    auto beep = [self] {
        if (self && self->m_deps.beep)
            self->m_deps.beep();
    };
    auto notesFor = [this](const Habit& h) -> std::optional<MacDatedNotes::Dependencies> {
        if (!m_deps.notes)
            return std::nullopt;
        return m_deps.notes(h);
    };
    auto current = [this](const Habit& copy) { return habit(copy.id).value_or(copy); };

    if (const auto* popup = std::get_if<MacQuitHabitSheetRequest>(&sheet)) {
        MacQuitHabitSheet::Callbacks callbacks;
        callbacks.onClose = close;
        const Uuid shownId = popup->habit.id;
        // "Unarchive" acts once the pop-up has gone, as the person's act.
        callbacks.onUnarchive = [self, shownId] {
            if (!self)
                return;
            self->m_afterSheetCloses = [self, shownId] {
                if (self)
                    self->unarchive(shownId, true);
            };
            self->closeSheet();
        };
        callbacks.now = m_deps.now;
        callbacks.sleepClock = m_deps.sleepClock;
        return new MacQuitHabitSheet(popup->habit, all, actionsFor(popup->habit.id, true), notesFor(popup->habit),
                                     std::move(callbacks));
    }
    if (const auto* old = std::get_if<Habit>(&sheet)) {
        const Habit shown = *old;
        return new MacOldHabitSheet(shown, all, m_deps.oldHabit,
                                    [self, shown] {
                                        if (self)
                                            self->addToCalendar(self->habit(shown.id).value_or(shown));
                                    },
                                    close);
    }
    if (const auto* editor = std::get_if<MacQuitHabitEditorRequest>(&sheet)) {
        const Uuid id = editor->id;
        const Date openedAt = editor->openedAt;
        MacQuitHabitEditor::Callbacks callbacks;
        callbacks.onStart = [self, id, openedAt](const QuitHabitDraft& draft) {
            if (self)
                self->startQuitHabit(id, draft, openedAt);
        };
        callbacks.onSave = [self, id](const QuitHabitEdit& edit) {
            if (self)
                self->saveQuitHabitEdit(id, edit);
        };
        callbacks.onClose = close;
        callbacks.beep = beep;
        callbacks.now = m_deps.now;
        if (editor->habit && !editor->habit->isArchived) {
            const Uuid editedId = editor->habit->id;
            callbacks.onArchive = [self, editedId] {
                if (!self)
                    return;
                self->m_afterSheetCloses = [self, editedId] {
                    if (self)
                        self->archive(editedId, true);
                };
                self->closeSheet();
            };
        }
        std::optional<Habit> edited = editor->habit;
        if (edited)
            edited = current(*edited);
        return new MacQuitHabitEditor(edited, editor->focus, editor->kept, m_habitCardAfterSheet.has_value(),
                                      std::move(callbacks));
    }
    if (const auto* startOver = std::get_if<MacQuitStartOverRequest>(&sheet)) {
        const Uuid id = startOver->id;
        MacQuitStartOverCard::Callbacks callbacks;
        callbacks.onStartOver = [self, id](const QuitStartOver& choice) {
            if (self)
                self->startOverChosen(id, choice);
        };
        callbacks.onClose = close;
        callbacks.beep = beep;
        callbacks.now = m_deps.now;
        callbacks.trackScreen = [self](const QString& screen) {
            if (self && self->m_deps.trackScreen)
                self->m_deps.trackScreen(screen, true);
        };
        return new MacQuitStartOverCard(current(startOver->habit), startOver->kept, std::move(callbacks));
    }
    const auto& writing = std::get<MacQuitWritingRequest>(sheet);
    const Uuid id = writing.id;
    MacQuitWritingCard::Callbacks callbacks;
    callbacks.onSave = [self, id](const std::optional<QString>& words) {
        if (self)
            self->saveWriting(id, words);
    };
    callbacks.onClose = close;
    return new MacQuitWritingCard(current(writing.habit), writing.writing, writing.kept, std::move(callbacks));
}

void MacHabitsPane::closeSheet()
{
    m_sheet.reset();
    if (MacSheet* sheet = m_sheetWidget) {
        for (QWidget* w = sheet; w; w = w->parentWidget())
            if (auto* overlay = qobject_cast<MacSheetOverlay*>(w)) {
                overlay->dismiss();
                return;
            }
    }
    // Nothing on screen: the sheet is gone already.
    sheetClosed();
}

void MacHabitsPane::sheetClosed()
{
    // A card closed by the engaging app lock leaves its unsaved words with the keeper.
    if (auto* card = qobject_cast<MacEditorSheet*>(m_sheetWidget.data())) {
        MacLockKeptCards& keeper = MacLockKeptCards::shared();
        const QString token = QStringLiteral("mac.habits.sheet");
        keeper.standingCardChanged(token, MacSection::habits, card->keptWords());
        keeper.close(token);
    }
    m_sheet.reset();
    m_sheetWidget = nullptr;
    if (std::function<void()> after = std::exchange(m_afterSheetCloses, nullptr))
        after();
    if (!m_sheet && m_habitCardAfterSheet) {
        const Habit card = *std::exchange(m_habitCardAfterSheet, std::nullopt);
        if (const std::optional<Habit> found = habit(card.id))
            present(MacQuitHabitSheetRequest {Uuid::create(), *found});
    }
    focusList();
    emit sheetChanged();
}

// ---- Handlers

void MacHabitsPane::startQuitHabit(const Uuid& requestId, const QuitHabitDraft& draft, Date openedAt)
{
    if (!sheetIs(requestId) || !m_deps.records)
        return;
    closeSheet();
    const Date at = now();
    const Habit created = m_deps.records->createQuitHabit(draft, at);
    if (m_deps.habitCreated)
        m_deps.habitCreated(std::max(0.0, at.secondsSince(openedAt)));
    m_selection = MacRowSelection<Uuid>::only(created.id);
    changed();
    focusList();
    if (m_deps.undo && m_deps.repository)
        registerHabitPresenceUndo(ModelText::localized(QStringLiteral("New Habit")), created.id, true);
}

std::optional<Habit> MacHabitsPane::closeSheetOfHabit(const Uuid& requestId)
{
    if (!sheetIs(requestId))
        return std::nullopt;
    const std::optional<Uuid> id = macHabitsSheetHabit(*m_sheet);
    closeSheet();
    return id ? habit(*id) : std::nullopt;
}

void MacHabitsPane::saveQuitHabitEdit(const Uuid& requestId, const QuitHabitEdit& edit)
{
    const std::optional<Habit> found = closeSheetOfHabit(requestId);
    if (!found || !m_deps.actions)
        return;
    const std::optional<Habit> saved = m_deps.actions->quitHabitEdit(*found, edit);
    if (!saved)
        return;
    changed();
    if (!m_deps.undo || !found->quit || !saved->quit)
        return;
    // Undo puts the name, start and reason back as they were; redo makes the edit again.
    const auto draftOf = [](const Habit& h) {
        return QuitHabitDraft {h.title, MacQuitFigures::tryStart(h), HabitLists::whyText(h)};
    };
    const QuitHabitEdit back = QuitHabitEdit::between(draftOf(*saved), draftOf(*found), QuitLogic::lastBoundary(*saved->quit));
    const QuitHabitEdit again = QuitHabitEdit::between(draftOf(*found), draftOf(*saved), QuitLogic::lastBoundary(*found->quit));
    if (back.isEmpty())
        return;
    QPointer<MacHabitsPane> self(this);
    QuitHabitActions* actions = m_deps.actions;
    const Uuid habitId = found->id;
    auto apply = [self, actions, habitId](const QuitHabitEdit& change) {
        if (!self)
            return;
        if (const std::optional<Habit> now = self->habit(habitId); now && actions->quitHabitEdit(*now, change))
            self->changed();
    };
    registerSectionUndo(*m_deps.undo, {ModelText::localized(QStringLiteral("Edit Habit")), MacSection::habits, {}, {}, {}},
                        [apply, back] { apply(back); }, [apply, again] { apply(again); });
}

void MacHabitsPane::startOverChosen(const Uuid& requestId, const QuitStartOver& choice)
{
    // Only while this card's sheet is up: a second press finds it gone and records nothing.
    const std::optional<Habit> found = closeSheetOfHabit(requestId);
    if (!found || !m_deps.actions)
        return;
    const std::optional<MacQuitStartOverUndo> record = MacQuitStartOverUndo::make(*m_deps.actions, *found, choice);
    if (!record)
        return;
    m_pageUndo = *record;
    changed();
    if (m_deps.announce)
        m_deps.announce(ModelText::localized(QStringLiteral("You started over.")));
    registerStartOverUndo(*record);
}

void MacHabitsPane::registerStartOverUndo(const MacQuitStartOverUndo& record)
{
    if (!m_deps.undo || !m_deps.manager)
        return;
    QPointer<MacHabitsPane> self(this);
    CoreDataManager* manager = m_deps.manager;
    std::function<void()> widgets = m_deps.refreshWidgets;
    const auto now = [self] { return self ? self->now() : Date::now(); };
    registerReversibleUndo<MacQuitStartOverUndo>(
        *m_deps.undo, ModelText::localized(QStringLiteral("Start Over")), MacSection::habits, record,
        [self, manager, widgets, now](const MacQuitStartOverUndo& r) {
            const MacQuitStartOverUndo next = r.undone(*manager, now(), widgets);
            if (self) {
                if (self->m_pageUndo && self->m_pageUndo->habitId == r.habitId)
                    self->m_pageUndo.reset();
                self->changed();
            }
            return next;
        },
        [self, manager, widgets, now](const MacQuitStartOverUndo& r) {
            const MacQuitStartOverUndo next = r.redone(*manager, now(), widgets);
            if (self)
                self->changed();
            return next;
        });
}

void MacHabitsPane::undoStartOverFromNotice()
{
    if (!m_pageUndo)
        return;
    const MacQuitStartOverUndo record = *std::exchange(m_pageUndo, std::nullopt);
    track(QStringLiteral("habit_start_over_undone"), {});
    const QString name = ModelText::localized(QStringLiteral("Start Over"));
    if (m_deps.undo && m_deps.undo->canUndo() && m_deps.undo->undoActionName() == name) {
        m_deps.undo->undo();
        return;
    }
    if (m_deps.manager)
        record.undone(*m_deps.manager, now(), m_deps.refreshWidgets);
    changed();
}

// ---- Archive, unarchive, delete

bool MacHabitsPane::archive(const Uuid& id, bool recorded, std::optional<Date> archivedAt)
{
    if (!m_deps.repository)
        return false;
    const Date at = recorded || !archivedAt ? now() : *archivedAt;
    const bool archived = m_deps.repository->archiveHabit(id, at);
    return settleArchiving(archived, recorded, QStringLiteral("archived"), ModelText::localized(QStringLiteral("Archive")),
                           [id](MacHabitsPane& pane) { pane.unarchive(id, false); },
                           [id](MacHabitsPane& pane) { pane.archive(id, false); });
}

bool MacHabitsPane::unarchive(const Uuid& id, bool recorded)
{
    if (!m_deps.repository)
        return false;
    const std::optional<Habit> before = habit(id);
    const bool unarchived = m_deps.repository->unarchiveHabit(id) != nullptr;
    const std::optional<Date> archivedAt = before ? before->archivedAt : std::nullopt;
    return settleArchiving(unarchived, recorded, QStringLiteral("unarchived"),
                           ModelText::localized(QStringLiteral("Unarchive")),
                           [id, archivedAt](MacHabitsPane& pane) { pane.archive(id, false, archivedAt); },
                           [id](MacHabitsPane& pane) { pane.unarchive(id, false); });
}

void MacHabitsPane::registerHabitPresenceUndo(const QString& name, const Uuid& id, bool undoDeletes)
{
    QPointer<MacHabitsPane> self(this);
    HabitRepository* repository = m_deps.repository;
    const std::function<void()> remove = [self, repository, id] {
        repository->deleteHabit(id);
        if (self)
            self->changed();
    };
    const std::function<void()> bringBack = [self, repository, id] {
        repository->restoreHabit(id);
        if (self)
            self->changed();
    };
    registerSectionUndo(*m_deps.undo, {name, MacSection::habits, {}, {}, {}}, undoDeletes ? remove : bringBack,
                        undoDeletes ? bringBack : remove);
}

bool MacHabitsPane::settleArchiving(bool done, bool recorded, const QString& change, const QString& undoName,
                                    std::function<void(MacHabitsPane&)> undo, std::function<void(MacHabitsPane&)> redo)
{
    if (recorded)
        changed();
    else
        changedSoon();
    if (!recorded)
        return done;
    // Changed elsewhere already (or gone): nothing to report, nothing to undo.
    if (!done) {
        if (m_deps.beep)
            m_deps.beep();
        return false;
    }
    track(QStringLiteral("item_edited"), {{QStringLiteral("kind"), QStringLiteral("habit")}, {QStringLiteral("change"), change}});
    if (!m_deps.undo)
        return true;
    QPointer<MacHabitsPane> self(this);
    registerSectionUndo(*m_deps.undo, {undoName, MacSection::habits, {}, {}, {}},
                        [self, undo] {
                            if (self)
                                undo(*self);
                        },
                        [self, redo] {
                            if (self)
                                redo(*self);
                        });
    return true;
}

QString MacHabitsPane::deleteMessage(const std::vector<Habit>& habits)
{
    if (habits.size() >= 2)
        return ModelText::localized(QStringLiteral("These habits and all their completion history will be permanently deleted."));
    if (habits.size() == 1 && !habits.front().isQuitHabit())
        return ModelText::localized(QStringLiteral("This habit and all its completion history will be permanently deleted."));
    return QuitHabitText::deleteMessage();
}

void MacHabitsPane::askDelete(const std::vector<Uuid>& ids)
{
    std::vector<Habit> waiting;
    for (const Uuid& id : ids)
        if (const std::optional<Habit> h = habit(id))
            waiting.push_back(*h);
    if (waiting.empty())
        return;
    const QString title = waiting.size() < 2
                              ? QuitHabitText::deleteTitle()
                              : ModelText::localized(QStringLiteral("Delete %1 habits?")).arg(waiting.size());
    const QString message = deleteMessage(waiting);
    bool confirmed = false;
    if (m_deps.confirmDelete) {
        confirmed = m_deps.confirmDelete(title, message);
    } else {
        // The question heads the box (a window title may not be drawn), the message under it.
        QMessageBox box(window());
        box.setWindowTitle(title);
        box.setTextFormat(Qt::PlainText);
        box.setText(title);
        box.setInformativeText(message);
        box.setWindowModality(Qt::WindowModal);
        QPushButton* cancel = box.addButton(ModelText::localized(QStringLiteral("Cancel")), QMessageBox::RejectRole);
        QPushButton* remove = box.addButton(ModelText::localized(QStringLiteral("Delete")), QMessageBox::DestructiveRole);
        remove->setAutoDefault(false);
        box.setDefaultButton(cancel);
        box.setEscapeButton(cancel);
        cancel->setFocus();
        box.exec();
        confirmed = box.clickedButton() == remove;
    }
    if (confirmed)
        confirmDelete(ids);
    // The keyboard comes back to the list after the question.
    focusList();
}

void MacHabitsPane::confirmDelete(const std::vector<Uuid>& ids)
{
    if (!m_deps.repository)
        return;
    HabitRepository* repository = m_deps.repository;
    const QString name = ModelText::localized(QStringLiteral("Delete"));
    const int deleted = actAsOneStep(name, ids, [this, repository, name](const Uuid& id) {
        // Only a delete that found the live row registers its undo; one purged or deleted
        // elsewhere leaves nothing to bring back.
        if (!repository->deleteHabit(id))
            return false;
        changed();
        track(QStringLiteral("item_deleted"), {{QStringLiteral("kind"), QStringLiteral("habit")}});
        if (m_deps.undo)
            registerHabitPresenceUndo(name, id, false);
        return true;
    });
    if (deleted)
        return;
    if (m_deps.beep)
        m_deps.beep();
    // The list may have changed behind the page's back.
    changed();
}

int MacHabitsPane::actAsOneStep(const QString& name, const std::vector<Uuid>& ids,
                                const std::function<bool(const Uuid&)>& act)
{
    UndoManager* undo = m_deps.undo;
    const bool grouped = undo && ids.size() > 1;
    if (grouped)
        undo->beginUndoGrouping();
    // Each habit is written on its own; the list is read back once for all of them.
    int acted = 0;
    ++m_batch;
    for (const Uuid& id : ids)
        if (act(id))
            ++acted;
    --m_batch;
    if (std::exchange(m_batchChanged, false))
        changed();
    if (grouped) {
        // A group that got no step leaves nothing on the Edit menu.
        if (acted > 0)
            undo->setActionName(name);
        undo->endUndoGrouping();
        if (acted > 0 && undo->groupingLevel() > 0)
            undo->setActionName(name);
    }
    return acted;
}

QStringList MacHabitsPane::menuItems(const Uuid& id) const
{
    const std::optional<Habit> h = habit(id);
    if (!h)
        return {};
    QStringList items {ModelText::localized(QStringLiteral("Show Details"))};
    if (h->isQuitHabit())
        items << ModelText::localized(h->isArchived ? QStringLiteral("Unarchive") : QStringLiteral("Archive"));
    items << ModelText::localized(QStringLiteral("Delete…"));
    return items;
}

void MacHabitsPane::runMenuItem(const Uuid& id, const QString& item)
{
    // Two or more selected habits with this one among them: the act is the selection's.
    const bool inSelection = m_selection.ids.size() >= 2 && m_selection.contains(id);
    std::vector<Uuid> targets;
    if (inSelection) {
        for (const Uuid& row : rowIds())
            if (m_selection.contains(row))
                targets.push_back(row);
    } else {
        targets.push_back(id);
    }
    if (item == ModelText::localized(QStringLiteral("Show Details"))) {
        showDetails(id);
    } else if (item == ModelText::localized(QStringLiteral("Archive"))
               || item == ModelText::localized(QStringLiteral("Unarchive"))) {
        // Only quit habits on the other side of the archive move.
        const bool archiving = item == ModelText::localized(QStringLiteral("Archive"));
        const std::vector<Habit> all = habits();
        actAsOneStep(item, targets, [this, &all, archiving](const Uuid& target) {
            const auto h = std::find_if(all.begin(), all.end(), [&target](const Habit& x) { return x.id == target; });
            if (h == all.end() || !h->isQuitHabit() || h->isArchived == archiving)
                return false;
            return archiving ? archive(target, true) : unarchive(target, true);
        });
    } else if (item == ModelText::localized(QStringLiteral("Delete…"))) {
        askDelete(targets);
    }
}

void MacHabitsPane::showMenu(const Uuid& id, const QPoint& globalPos)
{
    // A right-click outside the selection selects the row first.
    if (!m_selection.contains(id))
        click(MacRowClick::plain, id);
    QMenu menu(this);
    fillMenu(id, &menu);
    menu.exec(globalPos);
}

void MacHabitsPane::fillMenu(const Uuid& id, QMenu* menu)
{
    QPointer<MacHabitsPane> self(this);
    for (const QString& item : menuItems(id))
        menu->addAction(item, this, [self, id, item] {
            if (self)
                self->runMenuItem(id, item);
        });
}

void MacHabitsPane::changedSoon()
{
    if (std::exchange(m_changeSoon, true))
        return;
    QTimer::singleShot(0, this, [self = QPointer(this)] {
        if (self && std::exchange(self->m_changeSoon, false))
            self->changed();
    });
}

void MacHabitsPane::changed()
{
    if (m_batch > 0) {
        m_batchChanged = true;
        return;
    }
    if (m_deps.refreshWidgets)
        m_deps.refreshWidgets();
    if (m_deps.reload)
        m_deps.reload();
    refresh();
}

void MacHabitsPane::saveWriting(const Uuid& requestId, const std::optional<QString>& words)
{
    if (!sheetIs(requestId))
        return;
    const MacQuitWritingRequest request = std::get<MacQuitWritingRequest>(*m_sheet);
    closeSheet();
    const std::optional<Habit> found = habit(request.habit.id);
    if (!found || !m_deps.actions)
        return;
    const QString stored = MacQuitCardRules::openedWords(*found, request.writing);
    if (MacQuitCardRules::trimmedWords(stored) == words)
        return;
    const QString text = words.value_or(QString());
    QuitHabitActions* actions = m_deps.actions;
    const MacQuitWriting writing = request.writing;
    const auto write = [actions, writing](const Habit& h, const QString& words) {
        return writing.isWhy() ? actions->quitHabitWriteWhy(h, words)
                               : actions->quitHabitWriteLesson(h, *writing.lesson, words);
    };
    if (!write(*found, text))
        return;
    changed();
    if (!m_deps.undo)
        return;
    // Undo writes the earlier words back, redo the new ones.
    QPointer<MacHabitsPane> self(this);
    const Uuid id = found->id;
    auto put = [self, write, id](const QString& words) {
        if (!self)
            return;
        if (const std::optional<Habit> now = self->habit(id); now && write(*now, words))
            self->changed();
    };
    registerSectionUndo(*m_deps.undo, {ModelText::localized(QStringLiteral("Edit Words")), MacSection::habits, {}, {}, {}},
                        [put, stored] { put(stored); }, [put, text] { put(text); });
}

void MacHabitsPane::addToCalendar(const Habit& h)
{
    if (!m_deps.addToCalendar)
        return;
    if (m_deps.addToCalendar(h)) {
        if (m_deps.reload)
            m_deps.reload();
        if (m_deps.refreshWidgets)
            m_deps.refreshWidgets();
        refresh();
    }
}

} // namespace tev
