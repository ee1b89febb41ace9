#include "TevMac/Journal/MacJournalPane.h"

#include "Platform/Async/SleepClock.h"
#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Locale.h"
#include "Platform/Foundation/NotificationNames.h"
#include "Platform/Foundation/UserDefaults.h"
#include "TevMac/Day/MacDatePopover.h"
#include "TevMac/Day/MacOpenDayClock.h"
#include "TevMac/Journal/JournalStore.h"
#include "TevMac/Journal/MacJournalAnswerEditor.h"
#include "TevMac/Journal/MacJournalDayRecord.h"
#include "TevMac/Journal/MacJournalDeletion.h"
#include "TevMac/Journal/MacJournalForm.h"
#include "TevMac/Journal/MacJournalFormModel.h"
#include "TevMac/Journal/MacJournalQuestionList.h"
#include "TevMac/Journal/MacJournalRewindResults.h"
#include "TevMac/Journal/MacJournalRewindRule.h"
#include "TevMac/Journal/MacJournalTextView.h"
#include "TevMac/Kit/MacAccessibilitySettings.h"
#include "TevMac/Kit/MacAnimatedValue.h"
#include "TevMac/Kit/MacDayPagingControls.h"
#include "TevMac/Kit/MacKitAccessible.h"
#include "TevMac/Kit/MacTrailReporters.h"
#include "TevMac/Kit/MacPageHeader.h"
#include "TevMac/Kit/MacPageListSource.h"
#include "TevMac/Kit/MacRewindPanel.h"
#include "TevMac/Kit/MacRewindWheel.h"
#include "TevMac/Kit/MacSearchField.h"
#include "TevMac/Kit/MacSheet.h"
#include "TevMac/Kit/MacTexts.h"
#include "TevMac/Models/CapitalizingFirstLetter.h"
#include "TevMac/Models/DayHelpers.h"
#include "TevMac/Models/JournalRewind.h"
#include "TevMac/Store/OpenDay.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QCoreApplication>
#include <QShowEvent>
#include <QTimer>
#include <utility>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QScrollBar>
#include <QPixmap>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <QFontMetricsF>

namespace tev {

namespace {

QString paneText(const char* source)
{
    return QCoreApplication::translate("MacJournalPane", source);
}

const QString tipKey = QStringLiteral("TevTipCard.dismissed.journal");

QDate paneQDate(Date date)
{
    const Calendar calendar = Calendar::current();
    return QDate(calendar.component(CalendarComponent::year, date), calendar.component(CalendarComponent::month, date),
                 calendar.component(CalendarComponent::day, date));
}

std::optional<Date> paneDate(QDate date)
{
    if (!date.isValid())
        return std::nullopt;
    return Calendar::current().date(date.year(), date.month(), date.day());
}

} // namespace

QString journalDayTitle(Date day, Date openDay, const Calendar& calendar)
{
    if (calendar.isDate(day, openDay))
        return capitalizingFirstLetter(paneText("Today"), Locale::current());
    const auto distance = JournalRewind::distance(day, openDay, calendar);
    return distance ? distance->title(Locale::current()) : QString();
}

std::optional<QString> journalOpenDaySentence(int boundaryHour)
{
    if (boundaryHour < 1)
        return std::nullopt;
    return paneText("Your day stays open to write until %1.").arg(openDayBoundaryText());
}

MacJournalPane::MacJournalPane(Dependencies deps, MacJournalPaneNav nav, QWidget* parent)
    : QWidget(parent), m_deps(std::move(deps)), m_nav(std::move(nav))
{
    setObjectName(QStringLiteral("mac.journal"));
    if (!m_deps.store)
        m_deps.store = &JournalStore::shared();
    m_openDay = currentOpenDay();

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    configureHeader();
    m_dayColumn = new QWidget;
    m_dayLayout = new QVBoxLayout(m_dayColumn);
    m_dayLayout->setContentsMargins(0, 0, 0, 0);
    buildRewind();

    connect(m_deps.store, &JournalStore::generationChanged, this, [this] {
        if (m_appeared)
            storeChanged();
    });
    // What sync brought in is read again.
    QPointer<JournalStore> store(m_deps.store);
    m_syncObserver = NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(NotificationNames::SyncEntitiesChanged), this, [store](const Notification&) {
            if (store)
                store->reload();
        });
    new MacOpenDayObserver([this] {
        if (m_appeared)
            openDayChanged();
    }, this, m_deps.openDayClock, m_deps.sleepClock);
}

MacJournalPane::~MacJournalPane()
{
    NotificationCenter::defaultCenter().removeObserver(m_syncObserver);
    for (const auto& c : m_formConnections)
        disconnect(c);
    if (m_card) {
        m_card->disconnect(this);
    }
}

Date MacJournalPane::currentOpenDay() const
{
    const Date day = m_deps.openDay ? m_deps.openDay() : tev::currentOpenDay();
    return Calendar::current().startOfDay(day);
}

Date MacJournalPane::tonightDay() const
{
    return m_form ? m_form->day() : m_openDay;
}

bool MacJournalPane::listHasKeys() const
{
    return m_list && m_list->hasFocus();
}

bool MacJournalPane::tipDismissed() const
{
    return m_deps.tipDismissed ? m_deps.tipDismissed() : UserDefaults::standard().boolValue(tipKey);
}

// ---- Head

QString MacJournalPane::headTitle() const
{
    return journalDayTitle(shownDay(), m_openDay, Calendar::current());
}

QString MacJournalPane::headLine() const
{
    const Calendar calendar = Calendar::current();
    const Date day = shownDay();
    const bool sameYear = calendar.component(CalendarComponent::year, day) == calendar.component(CalendarComponent::year, m_openDay);
    const QString line = localizedDateString(day, sameYear ? QStringLiteral("EEEEMMMMd") : QStringLiteral("EEEEMMMMdyyyy"));
    return capitalizingFirstLetter(line, Locale::current());
}

std::optional<QString> MacJournalPane::headLineNote() const
{
    // Only on a live open day, not while a closed day's answer is being finished.
    if (!isOnTonight() || !Calendar::current().isDate(tonightDay(), currentOpenDay()))
        return std::nullopt;
    return openDaySentence();
}

std::optional<QString> MacJournalPane::openDaySentence() const
{
    const int hour = m_deps.boundaryHour ? m_deps.boundaryHour()
                                         : (MacOpenDayClock::shared() ? MacOpenDayClock::shared()->boundaryHour() : 0);
    return journalOpenDaySentence(hour);
}

std::optional<MacWordsChange> MacJournalPane::headChange() const
{
    // Another day shown: the words count up as they change, or only fade under reduce motion.
    // Not while the page comes on screen.
    if (m_appearing || !isVisible())
        return std::nullopt;
    return MacWordsChange(MacMotion::orReduced(this, MacMotion::swap()), !macReduceMotion(this));
}

void MacJournalPane::configureHeader(const std::optional<MacWordsChange>& change)
{
    MacPageHeader::Config config;
    config.title = headTitle();
    config.line = headLine();
    config.lineNote = headLineNote();
    config.showsSearch = true;
    config.reservesTitles = reservedDayTitles(m_openDay, Calendar::current());
    QPointer<MacJournalPane> self(this);
    // The day words open the date popover: any day of the wheel, tonight the last.
    MacPageDateLine line;
    line.selected = paneQDate(shownDay());
    if (!m_days.empty())
        line.firstSelectableDay = paneQDate(m_days.front());
    line.lastSelectableDay = paneQDate(m_openDay);
    line.onPick = [self](QDate picked) {
        if (self)
            if (const auto day = paneDate(picked))
                self->goToDay(*day);
    };
    config.dateLine = line;
    config.datePopover = macDayDatePopoverFactory();
    config.paging = [self]() -> QList<QWidget*> {
        if (!self)
            return {};
        MacDayPagingControls::Options options;
        options.showsTodayWord = true;
        options.advertisesShortcuts = true;
        options.springLoads = false;
        return {new MacDayPagingControls(self->dayNavigation(), options)};
    };
    // The head is built once; a new day only changes its words.
    refreshRewind();
    if (m_header) {
        m_header->reconfigure(std::move(config), change);
        return;
    }
    m_header = new MacPageHeader(std::move(config), this);
    m_layout->insertWidget(0, m_header);
}

QStringList MacJournalPane::reservedDayTitles(Date openDay, const Calendar& calendar)
{
    QStringList titles = {journalDayTitle(openDay, openDay, calendar)};
    for (const auto& distance : {JournalRewind::Distance::yesterday(), JournalRewind::Distance::days(6),
                                 JournalRewind::Distance::weeks(1), JournalRewind::Distance::weeks(4),
                                 JournalRewind::Distance::months(1), JournalRewind::Distance::months(11),
                                 JournalRewind::Distance::years(1), JournalRewind::Distance::years(10)})
        titles.append(distance.title(Locale::current()));
    return titles;
}

// ---- Tonight's form

MacJournalFormModel* MacJournalPane::ensureTonightForm()
{
    const Calendar calendar = Calendar::current();
    const Date tonight = currentOpenDay();
    if (m_form) {
        if (m_form->finishingKind())
            return m_form;
        if (calendar.isDate(m_form->day(), tonight) && !m_form->storeWasReplaced())
            return m_form;
        // A closed day's form (or one of a store replaced since) writes what it holds and goes.
        m_form->saveNow();
    }
    MacJournalFormEnvironment env;
    env.scheduleSync = m_deps.scheduleSync;
    QPointer<MacJournalPane> self(this);
    env.isDayOpen = [self](Date day) { return self && Calendar::current().isDate(day, self->currentOpenDay()); };
    env.entryCreated = m_deps.entryCreated;
    env.now = m_deps.now ? m_deps.now : [] { return Clock::current().now(); };
    env.sleepClock = m_deps.sleepClock;
    env.beep = m_deps.beep;
    auto* form = new MacJournalFormModel(tonight, std::move(env), *m_deps.store, *m_deps.entries, *m_deps.manager, this);
    installForm(form);
    return form;
}

void MacJournalPane::installForm(MacJournalFormModel* form)
{
    for (const auto& c : m_formConnections)
        disconnect(c);
    m_formConnections.clear();
    MacJournalFormModel* old = m_form;
    m_form = form;
    // The card keeps its own form until it has closed.
    if (old && old != m_cardForm)
        old->deleteLater();
    m_formConnections << connect(form, &MacJournalFormModel::focusRequestChanged, this, [this] {
        if (m_form && m_form->focusRequest())
            followFocus(m_form->focusRequest()->kind);
    });
    m_formConnections << connect(form, &MacJournalFormModel::focusedKindChanged, this, [this] {
        if (m_form && m_form->focusedKind())
            followFocus(m_form->focusedKind());
    });
    m_formConnections << connect(form, &MacJournalFormModel::finishingKindChanged, this, [this] {
        if (m_form && !m_form->finishingKind())
            openDayChanged();
    });
    m_formConnections << connect(form, &MacJournalFormModel::fieldsChanged, this, &MacJournalPane::watchWritten);
    m_formConnections << connect(form, &MacJournalFormModel::orderChanged, this, &MacJournalPane::watchWritten);
    rebuildList();
    configureHeader();
    watchWritten();
}

void MacJournalPane::rebuildList()
{
    if (m_list) {
        m_list->hide();
        m_list->deleteLater();
        m_list = nullptr;
    }
    if (!m_form)
        return;
    MacJournalQuestionList::Hooks hooks;
    QPointer<MacJournalPane> self(this);
    hooks.onOpen = [self](const QString& kind) {
        if (self)
            self->raiseCard(kind);
    };
    hooks.onStep = [self](int step) {
        if (!self || !self->m_form)
            return;
        if (const auto kind = journalKindStep(self->m_selected, step, self->m_form->order()))
            self->setSelected(kind);
    };
    hooks.onNumber = [self](int number) {
        if (!self || !self->m_form)
            return;
        for (MacJournalField* field : self->m_form->orderedFields())
            if (field->number() == number) {
                self->setSelected(field->kind());
                return;
            }
    };
    hooks.onOpenSelection = [self] {
        if (!self || !self->m_form || self->m_form->order().isEmpty())
            return;
        self->raiseCard(self->m_selected.value_or(self->m_form->order().first()));
    };
    hooks.onComplete = [self] {
        if (!self)
            return false;
        const MacItemActions actions = self->selectedQuestionItemActions();
        if (!actions.toggleComplete)
            return false;
        actions.toggleComplete();
        return true;
    };
    hooks.onEscape = [self] {
        if (self && self->m_list)
            self->m_list->clearFocus();
    };
    hooks.onDismissTip = [self] {
        if (!self)
            return;
        if (self->m_deps.dismissTip)
            self->m_deps.dismissTip();
        else
            UserDefaults::standard().set(tipKey, true);
        if (self->m_list)
            self->m_list->setIntroducesJournal(false);
    };
    hooks.announce = [self](const QString& text) {
        if (self)
            self->announce(text);
    };
    hooks.onDeleteAnswer = [self](const Uuid& id) {
        if (self)
            self->requestDelete(id);
    };
    hooks.onKeysChanged = [self](bool) {
        if (self)
            self->publish();
    };
    m_list = new MacJournalQuestionList(*m_form, hooks, m_dayColumn);
    m_list->setSelected(m_selected);
    const QString door = m_deps.frontDoor ? m_deps.frontDoor() : QStringLiteral("page");
    m_list->setIntroducesJournal(!macTipIsHidden(tipDismissed(), MacTipKind::journal, door));
    m_dayLayout->addWidget(m_list);
    if (m_shown)
        m_list->show();
}

// ---- Days

bool MacJournalPane::isOnTonight() const
{
    return m_days.empty() || m_selection >= int(m_days.size()) - 1;
}

Date MacJournalPane::selectedDay() const
{
    if (m_selection >= 0 && m_selection < int(m_days.size()))
        return m_days[size_t(m_selection)];
    return Calendar::current().startOfDay(m_openDay);
}

Date MacJournalPane::shownDay() const
{
    return isOnTonight() ? tonightDay() : selectedDay();
}

MacJournalPane::DayContent MacJournalPane::dayContent() const
{
    if (isOnTonight())
        return DayContent::tonight;
    if (m_writtenDays.empty())
        return DayContent::firstRun;
    if (journalWrittenEntries(m_deps.store->entries(selectedDay())).empty())
        return DayContent::empty;
    return DayContent::answers;
}

void MacJournalPane::refreshDays()
{
    const Calendar calendar = Calendar::current();
    const Date open = currentOpenDay();
    const std::optional<Date> remembered = m_days.empty() || isOnTonight() ? std::nullopt : std::optional<Date>(selectedDay());
    std::set<Date> written;
    for (const JournalEntryListItem& item : m_deps.store->entries()) {
        const Date day = calendar.startOfDay(item.date);
        if (day < open && !item.plainText.trimmed().isEmpty())
            written.insert(day);
    }
    std::vector<Date> days = JournalRewind::pastDays(open, written.empty() ? std::nullopt : std::optional<Date>(*written.begin()),
                                                     calendar);
    days.push_back(open);
    m_openDay = open;
    m_days = std::move(days);
    m_writtenDays = std::move(written);
    int selection = int(m_days.size()) - 1;
    if (remembered) {
        const auto it = std::find(m_days.begin(), m_days.end(), *remembered);
        if (it != m_days.end())
            selection = int(it - m_days.begin());
    }
    m_selection = selection;
    if (!m_wheelTurning)
        updateRestedFacts();
    refreshResults();
}

void MacJournalPane::setSelection(int selection)
{
    if (m_days.empty())
        selection = 0;
    else
        selection = std::clamp(selection, 0, int(m_days.size()) - 1);
    if (selection == m_selection)
        return;
    m_selection = selection;
    selectionChanged();
}

void MacJournalPane::selectionChanged()
{
    // Showing a search result places the day column itself; any other new day starts at the top
    // (the column is made anew for it).
    m_revealsCard = false;
    showDayContent();
    configureHeader(headChange());
    if (!isOnTonight() && !m_lookedBack) {
        m_lookedBack = true;
        if (m_deps.rewindViewed)
            m_deps.rewindViewed();
    }
    if (!m_wheelTurning)
        updateRestedFacts();
    publish();
}

void MacJournalPane::goToDay(Date day)
{
    const Calendar calendar = Calendar::current();
    const Date start = calendar.startOfDay(day);
    if (start < calendar.startOfDay(m_openDay) && !m_days.empty()) {
        int at = 0;
        while (at + 1 < int(m_days.size()) && m_days[size_t(at)] < start)
            ++at;
        setSelection(at);
        return;
    }
    setSelection(int(m_days.size()) - 1);
    selectFirstOpenQuestion(true);
}

void MacJournalPane::previousDay()
{
    if (m_selection > 0)
        setSelection(m_selection - 1); // the first day: nothing, silently
}

void MacJournalPane::nextDay()
{
    if (isOnTonight()) {
        if (m_deps.beep)
            m_deps.beep();
        return;
    }
    setSelection(m_selection + 1);
    if (isOnTonight())
        selectFirstOpenQuestion(true);
}

void MacJournalPane::backToTonight()
{
    setSelection(int(m_days.size()) - 1);
    selectFirstOpenQuestion(true);
}

MacDayNavigationActions MacJournalPane::dayNavigation()
{
    MacDayNavigationActions actions;
    QPointer<MacJournalPane> self(this);
    actions.unit = MacPagingUnit::day;
    actions.previousDay = [self] {
        if (self)
            self->previousDay();
    };
    actions.nextDay = [self] {
        if (self)
            self->nextDay();
    };
    actions.goToToday = [self] {
        if (self)
            self->backToTonight();
    };
    actions.canGoForward = !isOnTonight();
    actions.isOnToday = isOnTonight();
    return actions;
}

void MacJournalPane::showDayContent()
{
    const DayContent content = dayContent();
    // Another kind of content cross-fades with what was there.
    QPixmap before;
    if (m_shownContent && *m_shownContent != content && isVisible() && m_dayColumn->width() > 0)
        before = m_dayColumn->grab();
    m_shownContent = content;
    // The keyboard never falls along Qt's focus chain out of a column going away.
    const bool hadKeys = (m_list && m_list->hasFocus()) || (m_record && m_record->hasFocus());
    if (hadKeys && content != DayContent::tonight)
        setFocus(Qt::OtherFocusReason);
    if (m_list)
        m_list->setVisible(content == DayContent::tonight);
    if (m_dayView) {
        m_dayView->hide();
        m_dayView->deleteLater();
        m_dayView = nullptr;
        m_record = nullptr;
    }
    QPointer<MacJournalPane> self(this);
    switch (content) {
    case DayContent::tonight:
        crossFadeDay(before);
        return;
    case DayContent::answers: {
        MacJournalEntryActions actions;
        actions.requestDelete = [self](const JournalEntryListItem& item) {
            if (self)
                self->requestDelete(item.id);
        };
        auto* record = new MacJournalDayAnswers(journalWrittenEntries(m_deps.store->entries(selectedDay())), selectedDay(),
                                                actions, [self] {
                                                    if (self)
                                                        self->dayRecordEscape();
                                                });
        record->setHighlight(searchIsActive() ? std::optional<QString>(query()) : std::nullopt);
        auto* scroll = new QScrollArea(m_dayColumn);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setFocusPolicy(Qt::NoFocus);
        scroll->viewport()->setAutoFillBackground(false);
        auto* holder = new QWidget;
        holder->setAutoFillBackground(false);
        holder->setMinimumWidth(1); // the cards wrap to the column beside the Rewind
        auto* padding = new QVBoxLayout(holder);
        padding->setContentsMargins(36, 4, 36, 28);
        padding->addWidget(record);
        scroll->setWidget(holder);
        // setWidget turns the background fill on; the paper must show through.
        holder->setAutoFillBackground(false);
        m_record = record;
        m_dayView = scroll;
        break;
    }
    case DayContent::empty: {
        auto* box = new QWidget(m_dayColumn);
        auto* layout = new QVBoxLayout(box);
        layout->setContentsMargins(36, 0, 36, 0);
        layout->addStretch(1);
        layout->addWidget(makeMacJournalEmptyDay(box));
        layout->addStretch(1);
        m_dayView = box;
        break;
    }
    case DayContent::firstRun: {
        const bool nothingWritten = m_deps.store->entries().empty();
        auto* box = makeMacJournalRewindFirstRun(nothingWritten, [self] {
            if (self) {
                self->backToTonight();
                if (const auto kind = self->m_form ? promptKind(self->m_form->order(), self->m_form->doneKinds(),
                                                                self->m_form->isPageComplete())
                                                   : std::nullopt)
                    self->raiseCard(*kind);
            }
        }, m_dayColumn);
        box->setContentsMargins(36, 0, 36, 0);
        m_dayView = box;
        break;
    }
    }
    m_dayLayout->addWidget(m_dayView);
    m_dayView->show();
    crossFadeDay(before);
    if (hadKeys && m_record)
        m_record->setFocus(Qt::OtherFocusReason);
}

void MacJournalPane::giveDayKeys()
{
    if (m_record)
        m_record->setFocus(Qt::OtherFocusReason);
}

void MacJournalPane::handleDayRequest()
{
    if (!m_nav.journalDayRequest)
        return;
    const auto day = m_nav.journalDayRequest();
    if (!day)
        return;
    if (m_nav.clearDayRequest)
        m_nav.clearDayRequest();
    goToDay(*day);
    later([this] { focusWheel(); });
}

// ---- Appearing, the store and the open day

void MacJournalPane::pageAppeared()
{
    m_appeared = true;
    const QScopedValueRollback appearing(m_appearing, true);
    m_deps.store->reload();
    refreshDays();
    m_selection = int(m_days.size()) - 1; // the page always opens on tonight
    showDayContent();
    ensureTonightForm()->reload();
    configureHeader();
    const bool focusList = m_nav.writeJournalEntryRequested && m_nav.writeJournalEntryRequested()
                               ? false
                               : !(m_nav.journalDayRequest && m_nav.journalDayRequest());
    selectFirstOpenQuestion(focusList);
    handleWriteRequest();
    handleDayRequest();
    publish();
}

void MacJournalPane::pageDisappeared()
{
    if (m_form)
        m_form->saveNow();
}

void MacJournalPane::storeChanged()
{
    // A replaced store (another account) takes a new form, as at a new day.
    if (m_form && m_form->storeWasReplaced() && !m_form->finishingKind()) {
        MacJournalFormModel* before = m_form;
        lowerCard();
        ensureTonightForm();
        if (m_form != before)
            setSelected(promptKind(m_form->order(), m_form->doneKinds(), m_form->isPageComplete()));
    }
    if (m_form)
        m_form->reload();
    refreshDays();
    if (!isOnTonight())
        showDayContent();
    configureHeader();
    recheckSelectedQuestion();
    publish();
}

void MacJournalPane::openDayChanged()
{
    if (m_form && m_form->settleFocusedAnswer()) {
        refreshDays();
        configureHeader();
        return;
    }
    refreshDays();
    showDayContent();
    MacJournalFormModel* before = m_form;
    MacJournalFormModel* now = ensureTonightForm();
    now->reload();
    if (now != before) {
        lowerCard();
        setSelected(promptKind(now->order(), now->doneKinds(), now->isPageComplete()));
    }
    configureHeader();
    publish();
}

void MacJournalPane::selectFirstOpenQuestion(bool focusList)
{
    if (m_form)
        setSelected(promptKind(m_form->order(), m_form->doneKinds(), m_form->isPageComplete()));
    if (focusList)
        later([this] {
            if (m_list)
                m_list->setFocus(Qt::OtherFocusReason);
        });
}

void MacJournalPane::handleWriteRequest()
{
    if (!m_nav.writeJournalEntryRequested || !m_nav.writeJournalEntryRequested())
        return;
    if (m_nav.clearWriteRequest)
        m_nav.clearWriteRequest();
    setSelection(int(m_days.size()) - 1);
    MacJournalFormModel* form = ensureTonightForm();
    if (const auto kind = promptKind(form->order(), form->doneKinds(), form->isPageComplete())) {
        raiseCard(*kind);
        return;
    }
    later([this] {
        if (m_list)
            m_list->setFocus(Qt::OtherFocusReason);
    });
}

// ---- Selection and the card

void MacJournalPane::setSelected(const std::optional<QString>& kind)
{
    if (kind == m_selected)
        return;
    m_selected = kind;
    if (m_list)
        m_list->setSelected(kind);
    publish();
}

void MacJournalPane::raiseCard(const QString& kind)
{
    if (!m_form || m_cardIsUp || !m_form->field(kind))
        return;
    setSelected(kind);
    m_cardKind = kind;
    m_cardForm = m_form;
    m_form->requestFocus(kind);
    m_cardIsUp = true;

    MacJournalAnswerEditor::Hooks hooks;
    QPointer<MacJournalPane> self(this);
    hooks.onClose = [self] {
        if (self)
            self->lowerCard();
    };
    hooks.announce = [self](const QString& text) {
        if (self)
            self->announce(text);
    };
    // The confirmation never shows over the card: it follows once the card has gone.
    hooks.onDeleteAnswer = [self](const Uuid& id) {
        if (!self)
            return;
        self->m_afterCardCloses = [self, id] {
            if (self)
                self->requestDelete(id);
        };
        self->lowerCard();
    };
    auto* card = new MacJournalAnswerEditor(*m_form, kind, std::move(hooks));
    m_card = card;
    if (m_deps.trackScreen)
        m_deps.trackScreen(QStringLiteral("journal_answer"), kind);
    auto onDismiss = [self] {
        if (self)
            self->cardClosed();
    };
    if (m_deps.presentSheet) {
        m_deps.presentSheet(window(), card, onDismiss);
    } else {
        MacSheetPresentation presentation;
        presentation.clickAwayCloses = true;
        presentation.onDismiss = onDismiss;
        macPresentSheet(window(), card, presentation);
    }
    publish();
}

void MacJournalPane::lowerCard()
{
    if (!m_cardIsUp)
        return;
    m_cardIsUp = false;
    // Ends the sheet; its dismissal then runs `cardClosed`.
    if (m_card)
        if (auto* overlay = qobject_cast<MacSheetOverlay*>(m_card->parentWidget())) {
            overlay->dismiss();
            return;
        }
    cardClosed();
}

void MacJournalPane::cardClosed()
{
    m_cardIsUp = false;
    if (m_cardForm && m_cardForm->focusedKind())
        m_cardForm->focusLost(*m_cardForm->focusedKind());
    MacJournalFormModel* closedForm = m_cardForm;
    m_cardForm = nullptr;
    m_card = nullptr;
    // A form replaced while the card was up goes now.
    if (closedForm && closedForm != m_form)
        closedForm->deleteLater();
    if (m_afterCardCloses) {
        auto action = std::move(m_afterCardCloses);
        m_afterCardCloses = nullptr;
        action();
    }
    if (m_list && isVisible())
        m_list->setFocus(Qt::OtherFocusReason);
    publish();
}

void MacJournalPane::followFocus(const std::optional<QString>& kind)
{
    if (!kind)
        return;
    setSelected(kind);
    if (m_cardIsUp && m_cardKind != kind)
        m_cardKind = kind;
}

void MacJournalPane::recheckSelectedQuestion()
{
    if (!m_form)
        return;
    if (!(m_selected && m_form->order().contains(*m_selected)))
        setSelected(promptKind(m_form->order(), m_form->doneKinds(), m_form->isPageComplete()));
    if (m_cardIsUp && m_cardKind && !m_form->order().contains(*m_cardKind))
        lowerCard();
}

// ---- Deleting an answer

void MacJournalPane::requestDelete(const Uuid& id)
{
    if (m_entryToDelete)
        return;
    m_entryToDelete = m_deps.store->entry(id);
    if (!m_entryToDelete)
        return;
    // The message is taken once, as the confirmation opens.
    const QString message = journalDeleteMessage(*m_deps.store, *m_entryToDelete);
    QPointer<MacJournalPane> self(this);
    later([self, message] {
        if (!self || !self->m_entryToDelete)
            return;
        const bool confirmed = self->m_deps.confirmDelete ? self->m_deps.confirmDelete(self, message)
                                                          : journalConfirmDelete(self, message);
        if (!self)
            return;
        const auto item = std::exchange(self->m_entryToDelete, std::nullopt);
        if (confirmed && item)
            self->confirmDelete(*item);
    });
}

void MacJournalPane::confirmDelete(const JournalEntryListItem& item)
{
    MacJournalDeletion context;
    context.store = m_deps.store;
    context.entries = m_deps.entries;
    context.manager = m_deps.manager;
    context.beep = m_deps.beep;
    QPointer<MacJournalPane> self(this);
    context.openDay = [self] { return self ? self->currentOpenDay() : tev::currentOpenDay(); };
    const bool pastDay = Calendar::current().startOfDay(item.date) < Calendar::current().startOfDay(m_openDay);
    deleteJournalEntry(item, m_deps.undo, context);
    // No editor keeps the keyboard for an answer that is gone.
    if (auto* answer = qobject_cast<MacJournalTextView*>(QApplication::focusWidget()))
        answer->clearFocus();
    if (pastDay) {
        refreshDays();
        showDayContent();
        later([this] { focusWheel(); });
    } else {
        // The list takes the keyboard once the confirmation has given the window back.
        giveListKeys();
        later([this] { giveListKeys(); });
    }
    configureHeader();
    publish();
}

void MacJournalPane::giveListKeys()
{
    if (!m_list || !isVisible())
        return;
    if (QWidget* w = window(); w && !w->isActiveWindow())
        w->activateWindow();
    m_list->setFocus(Qt::OtherFocusReason);
}

// ---- Tonight's page written

MacJournalWrittenState MacJournalPane::writtenState() const
{
    if (!m_form)
        return {};
    return {m_form->day(), m_form->isPageComplete()};
}

void MacJournalPane::watchWritten()
{
    // The fields of the form say when they change; the state is compared once the change has
    // run its course (a finish also moves or drops the focus).
    if (m_form)
        for (MacJournalField* field : m_form->orderedFields())
            for (auto signal : {&MacJournalField::completedAtChanged, &MacJournalField::textChanged,
                                &MacJournalField::entryIdChanged})
                connect(field, signal, this, &MacJournalPane::watchWritten, Qt::UniqueConnection);
    QPointer<MacJournalPane> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        const MacJournalWrittenState now = self->writtenState();
        if (now == self->m_written)
            return;
        const MacJournalWrittenState before = self->m_written;
        self->m_written = now;
        self->pageWrittenChanged(before, now);
    });
}

void MacJournalPane::pageWrittenChanged(const MacJournalWrittenState& from, const MacJournalWrittenState& to)
{
    bool wroteHere = false;
    if (m_form) {
        wroteHere = m_form->wroteThePageHere;
        m_form->wroteThePageHere = false;
    }
    if (from.day != to.day)
        return;
    if (m_form && m_form->focusedKind())
        return;
    if (!(to.written && !from.written && wroteHere))
        return;
    setSelected(std::nullopt);
    if (m_cardIsUp)
        lowerCard();
    else if (m_list)
        m_list->setFocus(Qt::OtherFocusReason);
    announce(macJournalClosingLine());
}

// ---- Menu values

MacItemActions MacJournalPane::selectedQuestionItemActions() const
{
    MacItemActions actions;
    if (!m_form || !m_selected || !isOnTonight())
        return actions;
    MacJournalField* field = m_form->field(*m_selected);
    if (!field || !journalCanComplete(*m_selected, field->hasWords(), field->isDone()))
        return actions;
    QPointer<MacJournalFormModel> form(m_form);
    const QString kind = *m_selected;
    QPointer<MacJournalPane> self(const_cast<MacJournalPane*>(this));
    actions.toggleComplete = [form, kind, self] {
        if (form)
            completeJournalAnswer(kind, *form, [self](const QString& text) {
                if (self)
                    self->announce(text);
            });
    };
    return actions;
}

std::optional<MacJournalQuestionActions> MacJournalPane::questionActions()
{
    if (!m_form || !isOnTonight())
        return std::nullopt;
    MacJournalQuestionActions actions;
    QPointer<MacJournalPane> self(this);
    for (int step : {-1, 1}) {
        if (const auto kind = journalKindStep(m_selected, step, m_form->order())) {
            auto action = [self, kind] {
                if (self)
                    self->setSelected(kind);
            };
            (step < 0 ? actions.previous : actions.next) = action;
        }
    }
    return actions;
}

void MacJournalPane::runQuestionCommand(bool next)
{
    const auto actions = questionActions();
    const auto& action = actions ? (next ? actions->next : actions->previous) : std::function<void()>();
    if (!action)
        return;
    const bool sheet = m_deps.windowHoldsSheet ? m_deps.windowHoldsSheet(this) : windowHoldsSheet(this);
    if (sheet) {
        if (m_deps.beep)
            m_deps.beep();
        return;
    }
    action();
}

void MacJournalPane::publish()
{
    if (!m_shown || window() == this)
        return;
    MacFocusedValues& values = MacFocusedValues::of(window());
    values.dayNavigation = dayNavigation();
    values.dayNavigationPublisher = this;
    if (isOnTonight()) {
        values.itemActions = selectedQuestionItemActions();
        values.journalQuestions = questionActions();
    } else {
        values.itemActions.reset();
        values.journalQuestions.reset();
    }
    values.rewindFind = findActions();
    values.publish();
    if (m_tabFacts)
        m_tabFacts->setFacts(tabFacts());
}

void MacJournalPane::withdraw()
{
    MacFocusedValues* values = window() != this ? MacFocusedValues::find(this) : nullptr;
    if (!values)
        return;
    values->itemActions.reset();
    values->journalQuestions.reset();
    if (values->dayNavigationPublisher == this) {
        values->dayNavigation.reset();
        values->dayNavigationPublisher = nullptr;
        values->rewindFind.reset();
    }
    values->publish();
}

// ---- Showing

void MacJournalPane::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    m_shown = true;
    pageAppeared();
}

void MacJournalPane::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (event->spontaneous())
        return;
    m_shown = false;
    pageDisappeared();
    withdraw();
}

void MacJournalPane::later(std::function<void()> step)
{
    QPointer<MacJournalPane> self(this);
    QTimer::singleShot(0, this, [self, step = std::move(step)] {
        if (self)
            step();
    });
}

void MacJournalPane::announce(const QString& text)
{
    if (m_deps.announce)
        m_deps.announce(text);
}

// ---- The Rewind

void MacJournalPane::buildRewind()
{
    m_figures = new MacRewindFigures;
    m_figures->setObjectName(QStringLiteral("mac.journal.figures"));
    m_resultsList = new MacJournalRewindResults;
    m_resultsList->onKey = [this](QKeyEvent* event) { return resultsKey(event); };
    m_resultsList->onShow = [this](const JournalEntryListItem& entry) { showResult(entry); };
    // Going closes the search, which takes the rows down: not inside the row's own click.
    m_resultsList->onGo = [this](const JournalEntryListItem& entry) {
        later([this, entry] {
            showResult(entry);
            leaveSearch();
        });
    };

    // The pill row keeps its height whether or not the pill shows, so the wheel never moves.
    auto* wheelColumn = new QWidget;
    auto* wheelLayout = new QVBoxLayout(wheelColumn);
    wheelLayout->setContentsMargins(0, 0, 0, 0);
    wheelLayout->setSpacing(8);
    auto* pillRow = new QWidget;
    auto* pillLayout = new QHBoxLayout(pillRow);
    pillLayout->setContentsMargins(0, 0, 0, 0);
    pillLayout->addStretch(1);
    m_todayPill = new MacGoToTodayPill(pillRow);
    m_todayPill->setPresent(false, false);
    pillLayout->addWidget(m_todayPill);
    QFont pillFont = font();
    pillFont.setPointSizeF(12.5);
    pillFont.setWeight(QFont::DemiBold);
    pillRow->setFixedHeight(std::max(m_todayPill->sizeHint().height(),
                                     int(std::ceil(QFontMetricsF(pillFont).height() + 10))));
    connect(m_todayPill, &MacPlainButton::clicked, this, [this] { backToTonight(); });

    m_wheel = new MacRewindWheel(nullptr, m_deps.sleepClock);
    m_wheel->setObjectName(QStringLiteral("mac.journal.wheel"));
    m_wheel->setNeedleFraction(0.8);
    m_wheel->setShiftJumpsToMarkedDays(true);
    m_wheel->setDayWeights(std::nullopt);
    m_wheel->onSelect = [this](Date day) { wheelSelected(day); };
    m_wheel->onEscape = [this] { escapeFromWheel(); };
    m_wheel->onPhaseChange = [this](MacRewindWheelPhase phase) { setWheelTurning(phase == MacRewindWheelPhase::turning); };
    m_wheel->onUnhandledKey = [this](QKeyEvent* event) {
        if (event->type() != QEvent::KeyPress || (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter))
            return false;
        if (!isOnTonight())
            return false;
        giveListKeys();
        return true;
    };
    wheelLayout->addWidget(pillRow);
    wheelLayout->addWidget(m_wheel, 1);

    MacRewindPanel::Options options;
    options.prompt = paneText("Search entries");
    options.onMoveDown = [this] { moveIntoResults(); };
    options.onEscape = [this] { leaveSearch(); };
    m_panel = new MacRewindPanel(std::move(options), m_figures, m_resultsList, wheelColumn);
    m_panel->setObjectName(QStringLiteral("mac.journal.rewind"));
    connect(m_panel, &MacRewindPanel::queryChanged, this, [this] { queryChanged(); });
    if (m_deps.trail) {
        m_tabFacts = new TabFactsReporter(this, *m_deps.trail, AnalyticsTab::journal, true);
        m_searchScreen = new MacAnalyticsScreenReporter(this, *m_deps.trail, QStringLiteral("journal_search"), false);
    }
    auto* panelSlot = new QWidget;
    auto* panelLayout = new QVBoxLayout(panelSlot);
    panelLayout->setContentsMargins(0, 0, 36, 28);
    panelLayout->addWidget(m_panel);

    // The notices at the page's foot stand over the day column: its width is their measure, and
    // the strip at its leading edge their frame.
    m_noticeStrip = new MacColumnListSource(m_dayColumn, noticeStripWidth);
    auto* columns = new QWidget(this);
    auto* split = new MacRewindColumnsLayout(columns);
    split->addWidget(m_dayColumn);
    split->addWidget(panelSlot);
    m_layout->addWidget(columns, 1);
    refreshRewind();
}

std::set<Date> MacJournalPane::markedDays() const
{
    std::set<Date> marked = m_writtenDays;
    const Calendar calendar = Calendar::current();
    const Date open = calendar.startOfDay(m_openDay);
    const auto tonight = m_deps.store->entries(open);
    if (std::any_of(tonight.begin(), tonight.end(),
                    [](const JournalEntryListItem& item) { return !item.plainText.trimmed().isEmpty(); }))
        marked.insert(open);
    return marked;
}

QString MacJournalPane::wheelAccessibilityDay() const
{
    const Calendar calendar = Calendar::current();
    const Date day = isOnTonight() ? tonightDay() : selectedDay();
    const bool thisYear = calendar.isDate(day, m_openDay, CalendarComponent::year);
    const QString date = capitalizingFirstLetter(
        localizedDateString(day, thisYear ? QStringLiteral("EEEEMMMMd") : QStringLiteral("EEEEMMMMdyyyy")), Locale::current());
    return paneText("%1, %2").arg(journalDayTitle(day, m_openDay, calendar), date);
}

void MacJournalPane::refreshRewind()
{
    if (!m_wheel)
        return;
    const Calendar calendar = Calendar::current();
    const Date open = calendar.startOfDay(m_openDay);
    MacRewindDays days;
    days.dates = m_days;
    m_wheel->setCalendar(calendar);
    m_wheel->setOpenDay(m_openDay);
    m_wheel->setHighlightDay(open);
    m_wheel->setMarkedDays(markedDays());
    m_wheel->setAnchor(days, isOnTonight() && !m_days.empty() ? m_days.back() : selectedDay());
    m_wheel->setAccessibleDay(paneText("Rewind"), wheelAccessibilityDay());
    // The pill comes and goes as the kit's pill does (not while the page comes on screen).
    m_todayPill->setPresent(!isOnTonight(), m_appeared && !m_appearing);

    // The figures rebuild their labels: never inside the focus change that wrote an answer.
    if (!m_figuresPending) {
        m_figuresPending = true;
        later([this] {
            m_figuresPending = false;
            refreshFigures();
        });
    }
}

void MacJournalPane::refreshFigures()
{
    const Calendar calendar = Calendar::current();
    const MacJournalRewindRule::Figures counts = MacJournalRewindRule::figures(m_deps.store->entries(), m_openDay, calendar);
    std::vector<MacRewindFigures::Figure> figures;
    if (counts.entries > 0) {
        figures.push_back({QStringLiteral("entries"), counts.entries,
                           counts.entries == 1 ? paneText("Entry") : paneText("Entries")});
        figures.push_back({QStringLiteral("daysWritten"), counts.daysWritten,
                           counts.daysWritten == 1 ? paneText("Day written") : paneText("Days written")});
        figures.push_back({QStringLiteral("thisMonth"), counts.thisMonth, paneText("This month")});
    }
    m_figures->setFigures(std::move(figures));
    m_figures->setVisible(counts.entries > 0);
}

void MacJournalPane::wheelSelected(Date day)
{
    if (m_days.empty())
        return;
    MacRewindDays days;
    days.dates = m_days;
    setSelection(MacRewindWheelRules::clampedIndex(day, days, Calendar::current()));
}

void MacJournalPane::escapeFromWheel()
{
    if (isOnTonight())
        giveListKeys();
    else
        backToTonight();
}

void MacJournalPane::focusWheel()
{
    if (!m_wheel || !m_wheel->isVisible())
        return;
    // A closing confirmation may not give the window back by itself.
    if (QWidget* w = window(); w && !w->isActiveWindow())
        w->activateWindow();
    m_wheel->setFocus(Qt::OtherFocusReason);
}

// ---- Searching past entries

QString MacJournalPane::query() const
{
    return m_panel ? m_panel->query() : QString();
}

void MacJournalPane::setQuery(const QString& text)
{
    if (!m_panel || text == query())
        return;
    m_panel->setQuery(text);
    queryChanged();
}

bool MacJournalPane::searchIsActive() const
{
    return !query().trimmed().isEmpty();
}

void MacJournalPane::queryChanged()
{
    refreshResults();
    if (searchIsActive() && !m_lookedBack) {
        m_lookedBack = true;
        if (m_deps.rewindViewed)
            m_deps.rewindViewed();
    }
    if (m_searchScreen)
        m_searchScreen->set(QStringLiteral("journal_search"), searchIsActive(), std::nullopt);
    // A shown record marks the query's matches.
    if (m_record)
        m_record->setHighlight(searchIsActive() ? std::optional<QString>(query()) : std::nullopt);
    publish();
}

void MacJournalPane::refreshResults()
{
    if (!m_resultsList)
        return;
    const Calendar calendar = Calendar::current();
    std::vector<JournalEntryListItem> results;
    const QString text = query();
    if (searchIsActive()) {
        const Date now = m_deps.now ? m_deps.now() : Clock::current().now();
        // The store leaves out the open day by the clock; the rule by the page's open day.
        const int hour = m_deps.boundaryHour ? m_deps.boundaryHour()
                                             : (MacOpenDayClock::shared() ? MacOpenDayClock::shared()->boundaryHour() : 0);
        results = MacJournalRewindRule::searchResults(m_deps.store->pastEntries(text, now, hour), m_openDay, calendar);
    }
    const bool changed = results != m_results || text != m_resultsQuery;
    if (changed) {
        m_results = std::move(results);
        m_resultsQuery = text;
        const Date open = m_openDay;
        m_resultsList->setResults(MacJournalRewindRule::resultItems(m_results, calendar), text, [open](Date day) {
            const Calendar cal = Calendar::current();
            const bool thisYear = cal.isDate(day, open, CalendarComponent::year);
            return localizedDateString(day, thisYear ? QStringLiteral("EEEMMMd") : QStringLiteral("EEEMMMdy"));
        });
    }
    if (m_chosenResult && std::none_of(m_results.begin(), m_results.end(),
                                       [this](const JournalEntryListItem& item) { return item.id == *m_chosenResult; })) {
        m_chosenResult.reset();
        m_resultsList->setChosenEntry(std::nullopt);
    }
}

void MacJournalPane::moveIntoResults()
{
    if (m_results.empty())
        return;
    showResult(m_results.front());
    m_resultsList->setFocus(Qt::OtherFocusReason);
}

void MacJournalPane::leaveSearch()
{
    if (!query().isEmpty())
        setQuery(QString());
    m_chosenResult.reset();
    if (m_resultsList)
        m_resultsList->setChosenEntry(std::nullopt);
    // The wheel stays on the day shown last.
    later([this] { focusWheel(); });
    publish();
}

void MacJournalPane::focusSearchField()
{
    if (m_panel)
        m_panel->searchField().setFocused(true);
}

void MacJournalPane::showResult(const JournalEntryListItem& entry)
{
    m_chosenResult = entry.id;
    m_resultsList->setChosenEntry(entry.id);
    const Calendar calendar = Calendar::current();
    MacRewindDays days;
    days.dates = m_days;
    const int target = m_days.empty() ? 0 : MacRewindWheelRules::clampedIndex(entry.date, days, calendar);
    const MacJournalRewindRule::AnswerPosition position =
        MacJournalRewindRule::answerPosition(entry.id, m_deps.store->entries(entry.date));
    if (target != m_selection) {
        setSelection(target);
        m_revealsCard = position.found;
    }
    revealAnswer(position.found ? std::optional<int>(position.index) : std::nullopt);
    publish();
}

void MacJournalPane::stepResult(int step)
{
    if (m_results.empty())
        return;
    const auto at = std::find_if(m_results.begin(), m_results.end(), [this](const JournalEntryListItem& item) {
        return m_chosenResult && item.id == *m_chosenResult;
    });
    int index = 0;
    if (at == m_results.end())
        index = step < 0 ? int(m_results.size()) - 1 : 0;
    else
        index = std::clamp(int(at - m_results.begin()) + step, 0, int(m_results.size()) - 1);
    showResult(m_results[size_t(index)]);
}

bool MacJournalPane::resultsKey(QKeyEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    switch (event->key()) {
    case Qt::Key_Up:
        if (m_results.empty() || m_chosenResult == m_results.front().id)
            focusSearchField();
        else
            stepResult(-1);
        return true;
    case Qt::Key_Down: stepResult(1); return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        for (const JournalEntryListItem& item : m_results)
            if (m_chosenResult == item.id) {
                const JournalEntryListItem chosen = item;
                showResult(chosen);
                leaveSearch();
                return true;
            }
        return false;
    case Qt::Key_Escape: leaveSearch(); return true;
    default: return false;
    }
}

MacRewindFindActions MacJournalPane::findActions()
{
    MacRewindFindActions actions;
    QPointer<MacJournalPane> self(this);
    actions.focusSearch = [self] {
        if (self)
            self->focusSearchField();
    };
    if (searchIsActive() && !m_results.empty()) {
        actions.next = [self] {
            if (self)
                self->stepResult(1);
        };
        actions.previous = [self] {
            if (self)
                self->stepResult(-1);
        };
    }
    return actions;
}

void MacJournalPane::dayRecordEscape()
{
    if (searchIsActive())
        leaveSearch();
    else
        focusWheel();
}

void MacJournalPane::revealAnswer(std::optional<int> position)
{
    auto* scroll = qobject_cast<QScrollArea*>(m_dayView.data());
    if (!scroll || !m_record)
        return;
    // The column was just made: lay it out now to know where the card stands.
    m_dayLayout->activate();
    QWidget* holder = scroll->widget();
    if (holder->layout())
        holder->layout()->activate();
    const int width = scroll->viewport()->width();
    const int height = holder->hasHeightForWidth() ? holder->heightForWidth(width) : holder->sizeHint().height();
    holder->resize(width, std::max(height, scroll->viewport()->height()));
    if (holder->layout())
        holder->layout()->activate();
    QScrollBar* bar = scroll->verticalScrollBar();
    int target = 0;
    if (position) {
        const QRect card = m_record->cardRect(*position);
        if (card.isValid())
            target = std::clamp(m_record->mapTo(holder, card.topLeft()).y(), 0, bar->maximum());
    }
    if (!position || macReduceMotion(this)) {
        bar->setValue(target);
        return;
    }
    if (m_dayScroll && m_dayScroll->parent() != scroll)
        m_dayScroll = nullptr;
    if (!m_dayScroll) {
        m_dayScroll = new MacAnimatedValue(scroll, bar->value());
        QPointer<QScrollBar> held(bar);
        m_dayScroll->onChange = [held](double value) {
            if (held)
                held->setValue(int(std::lround(value)));
        };
    } else {
        m_dayScroll->jumpTo(bar->value());
    }
    m_dayScroll->animateTo(target, MacAnimation::ease(MacAnimation::Kind::easeOut, 0.22));
}

// ---- Motion

namespace {

// A picture of what `area` (of `parent`) showed, fading out over what now stands there; it goes
// once faded (or a moment after, should the fade not run to its end).
class FadingPicture : public QWidget {
public:
    FadingPicture(QWidget* parent, const QPixmap& picture) : QWidget(parent), m_picture(picture)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        macSetAccessible(this, MacAccessibleDescription::hidden());
    }
    void setPresence(double presence)
    {
        m_presence = presence;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setOpacity(m_presence);
        p.drawPixmap(rect(), m_picture);
    }

private:
    QPixmap m_picture;
    double m_presence = 1;
};

void fadeOutPicture(QWidget* parent, const QPixmap& picture, const QRect& area, double seconds)
{
    auto* veil = new FadingPicture(parent, picture);
    veil->setGeometry(area);
    veil->show();
    veil->raise();
    auto* fade = new MacAnimatedValue(veil, 1);
    fade->onChange = [veil](double value) {
        veil->setPresence(value);
        if (value <= 0.001)
            veil->deleteLater();
    };
    fade->animateTo(0, MacAnimation::ease(MacAnimation::Kind::easeOut, seconds));
    QTimer::singleShot(int(seconds * 1000) + 250, veil, &QObject::deleteLater);
}

} // namespace

void MacJournalPane::crossFadeDay(const QPixmap& before)
{
    if (before.isNull())
        return;
    // The day shown before fades out over the new one.
    fadeOutPicture(m_dayColumn, before, m_dayColumn->rect(), macReduceMotion(this) ? 0.15 : 0.22);
}

// ---- Analytics

void MacJournalPane::setWheelTurning(bool turning)
{
    if (turning == m_wheelTurning)
        return;
    m_wheelTurning = turning;
    if (!turning)
        updateRestedFacts();
}

void MacJournalPane::updateRestedFacts()
{
    MacJournalRestedFacts facts;
    facts.onTonight = isOnTonight();
    facts.dayIsEmpty = !facts.onTonight && journalWrittenEntries(m_deps.store->entries(selectedDay())).empty();
    if (facts == m_restedFacts)
        return;
    m_restedFacts = facts;
    if (m_tabFacts)
        m_tabFacts->setFacts(tabFacts());
}

std::optional<TabFacts> MacJournalPane::tabFacts() const
{
    if (!m_form || (m_deps.hasLoadedInitialData && !m_deps.hasLoadedInitialData()))
        return std::nullopt;
    TabFacts facts;
    if (m_restedFacts.onTonight) {
        facts.view = QStringLiteral("open_day");
        facts.isEmpty = m_deps.store->entries(m_openDay).empty();
        const QString door = m_deps.frontDoor ? m_deps.frontDoor() : QStringLiteral("page");
        if (!macTipIsHidden(tipDismissed(), MacTipKind::journal, door))
            facts.tip = QStringLiteral("journal");
    } else {
        facts.view = QStringLiteral("closed_day");
        facts.isEmpty = m_restedFacts.dayIsEmpty;
        if (m_restedFacts.dayIsEmpty)
            facts.emptyState = QStringLiteral("nothing_written");
    }
    return facts;
}

} // namespace tev
