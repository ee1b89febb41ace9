#include "TevMac/Goals/MacGoalsColumn.h"

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/DateFormatting.h"
#include "Platform/Foundation/UndoManager.h"
#include "TevMac/Day/MacCalendarAccess.h"
#include "TevMac/Day/MacUndoTarget.h"
#include "TevMac/Goals/MacGoalWords.h"
#include "TevMac/Models/ModelText.h"
#include "TevMac/Store/GoalRepository.h"

#include <QPointer>
#include <QTimer>
#include <algorithm>

namespace tev {

namespace MacGoalsColumnWords {

MacGoalsEmptyCase emptyCase(const std::vector<Goal>& goals, GoalKind kind, bool inHistory)
{
    if (kind == GoalKind::countdown)
        return inHistory ? MacGoalsEmptyCase::noPastCountdowns : MacGoalsEmptyCase::noCountdowns;
    if (inHistory)
        return MacGoalsEmptyCase::noCompletedGoals;
    for (const Goal& goal : goals)
        if (goal.kind == GoalKind::goal && goal.isCompleted)
            return MacGoalsEmptyCase::allGoalsCompleted;
    return MacGoalsEmptyCase::noGoals;
}

QString emptyGlyph(MacGoalsEmptyCase emptyCase)
{
    switch (emptyCase) {
    case MacGoalsEmptyCase::noGoals: return QStringLiteral("mountain.2");
    case MacGoalsEmptyCase::allGoalsCompleted:
    case MacGoalsEmptyCase::noCompletedGoals: return QStringLiteral("trophy");
    case MacGoalsEmptyCase::noCountdowns: return QStringLiteral("hourglass");
    case MacGoalsEmptyCase::noPastCountdowns: return QStringLiteral("clock.arrow.circlepath");
    }
    return {};
}

QString emptyTitle(MacGoalsEmptyCase emptyCase)
{
    switch (emptyCase) {
    case MacGoalsEmptyCase::noGoals: return GoalKindWords::titlePlaceholder(GoalKind::goal);
    case MacGoalsEmptyCase::allGoalsCompleted: return ModelText::localized(QStringLiteral("All goals completed!"));
    case MacGoalsEmptyCase::noCountdowns: return ModelText::localized(QStringLiteral("What are you excited for?"));
    case MacGoalsEmptyCase::noCompletedGoals:
    case MacGoalsEmptyCase::noPastCountdowns: return ModelText::localized(QStringLiteral("Nothing here yet"));
    }
    return {};
}

std::optional<QString> emptyLine(MacGoalsEmptyCase emptyCase, bool showsExamples)
{
    switch (emptyCase) {
    case MacGoalsEmptyCase::noGoals:
        if (!showsExamples)
            return std::nullopt;
        return ModelText::localized(QStringLiteral(
            "Get a new job, move to a new city, or travel somewhere new. Give each one a date and make it happen."));
    case MacGoalsEmptyCase::allGoalsCompleted:
        return ModelText::localized(QStringLiteral("Click the clock to view them, or New goal to add a new one."));
    case MacGoalsEmptyCase::noCountdowns:
        if (!showsExamples)
            return std::nullopt;
        return ModelText::localized(
            QStringLiteral("Trips, birthdays, TV shows coming out, an upcoming concert, or even the end of the year."));
    case MacGoalsEmptyCase::noCompletedGoals: return GoalKindWords::historyEmptyLine(GoalKind::goal);
    case MacGoalsEmptyCase::noPastCountdowns: return GoalKindWords::historyEmptyLine(GoalKind::countdown);
    }
    return std::nullopt;
}

QString tipLine(GoalKind kind)
{
    if (kind == GoalKind::countdown)
        return ModelText::localized(QStringLiteral("Countdown to the things you\u2019re excited for! Trips, birthdays, "
                                                   "TV shows coming out, an upcoming concert, or even the end of the "
                                                   "year."));
    return ModelText::localized(QStringLiteral("Goals are for things you want to do in your life, like get a new job, "
                                               "move to a new city, or travel somewhere new. Give each one a date and "
                                               "make it happen."));
}

QString tipKey(GoalKind kind)
{
    return kind == GoalKind::countdown ? QStringLiteral("TevTipCard.dismissed.countdowns")
                                       : QStringLiteral("TevTipCard.dismissed.goals.v2");
}

} // namespace MacGoalsColumnWords

QString goalsCompletionAnnouncement(const QStringList& titles, bool completed, const Locale& locale)
{
    if (titles.isEmpty())
        return {};
    QString phrase = formatList(titles, locale);
    if (phrase.isEmpty())
        phrase = titles.join(QStringLiteral(", "));
    return completed ? QStringLiteral("Completed ") + phrase : QStringLiteral("Back on your list: ") + phrase;
}

MacGoalsColumn::MacGoalsColumn(Dependencies deps, GoalKind kind, QObject* parent)
    : QObject(parent)
    , m_deps(std::move(deps))
    , m_kind(kind)
{
}

QSet<Uuid> MacGoalsColumn::lingering() const
{
    QSet<Uuid> out;
    for (auto it = m_beats.cbegin(); it != m_beats.cend(); ++it)
        out.insert(it.key());
    return out;
}

Date MacGoalsColumn::openDay() const
{
    return m_deps.openDay ? m_deps.openDay() : Clock::current().now();
}

// ---- Orders

void MacGoalsColumn::carryOut(const std::vector<MacGoalsSheetOrder>& orders, bool besidePage)
{
    for (const MacGoalsSheetOrder& order : orders)
        if (order.kind == m_kind)
            carryOut(order.act, besidePage);
}

void MacGoalsColumn::carryOut(const MacGoalsSheetOrder::Act& act, bool besidePage)
{
    using O = MacGoalsSheetOrder;
    if (const auto* create = std::get_if<O::Create>(&act)) {
        const Calendar calendar = Calendar::current();
        const Date day = std::max(calendar.startOfDay(create->day), calendar.startOfDay(openDay()));
        if (const auto made = this->create(create->title, day)) {
            if (m_deps.setSelection)
                m_deps.setSelection(MacGoalSelection::only(made->id));
            if (m_deps.followRow)
                m_deps.followRow(made->id);
        }
    } else if (const auto* save = std::get_if<O::Save>(&act)) {
        this->save(save->id, save->title, save->day);
    } else if (const auto* toggle = std::get_if<O::Toggle>(&act)) {
        if (const auto goal = liveGoal(toggle->id))
            this->toggle(*goal, toggle->asksOnPage && besidePage);
    } else if (const auto* on = std::get_if<O::CompleteOn>(&act)) {
        complete(on->id, on->day);
    } else if (const auto* del = std::get_if<O::ConfirmDelete>(&act)) {
        if (const auto goal = liveGoal(del->id))
            confirmDeletion({*goal});
    } else if (std::holds_alternative<O::ToggleSelection>(act)) {
        const auto selection = m_deps.selection ? m_deps.selection() : MacGoalSelection {};
        if (selection.lead)
            if (const auto goal = liveGoal(*selection.lead))
                this->toggle(*goal, false);
    } else if (std::holds_alternative<O::ConfirmDeleteSelection>(act)) {
        const auto goals = selectedGoals();
        if (!goals.empty())
            confirmDeletion(goals);
    } else if (std::holds_alternative<O::QuietNotice>(act)) {
        quietNotice();
    }
}

// ---- Shared steps

void MacGoalsColumn::refresh()
{
    if (m_deps.reload)
        m_deps.reload();
    if (m_deps.refreshWidgets)
        m_deps.refreshWidgets();
}

void MacGoalsColumn::registerStep(const QString& name, std::function<void()> undo, std::function<void()> redo)
{
    if (!m_deps.undo)
        return;
    registerSectionUndo(*m_deps.undo, MacSectionUndo {name, MacSection::goals, std::nullopt, std::nullopt, std::nullopt},
                        std::move(undo), std::move(redo));
}

void MacGoalsColumn::grouped(const QString& actionName, const std::function<void()>& body)
{
    UndoManager* undo = m_deps.undo;
    if (!undo) {
        body();
        return;
    }
    undo->beginUndoGrouping();
    body();
    undo->setActionName(actionName);
    undo->endUndoGrouping();
    if (undo->groupingLevel() > 0)
        undo->setActionName(actionName);
}

void MacGoalsColumn::setNotice(std::optional<MacGoalNotice> notice)
{
    if (m_notice == notice)
        return;
    const bool showed = m_notice.has_value();
    m_notice = std::move(notice);
    if (!m_notice) {
        m_noticeHovered = false;
        m_noticeOverdue.reset();
    }
    runNoticeClock();
    emit noticeChanged();
    if (showed != m_notice.has_value())
        emit celebrationChanged(m_notice.has_value());
}

std::optional<MacGoalNoticeClock> MacGoalsColumn::noticeClock() const
{
    return MacGoalNoticeRule::clock(m_notice, m_noticeOverdue, m_noticeHovered);
}

void MacGoalsColumn::setNoticeHovered(bool hovered)
{
    if (m_noticeHovered == hovered || (hovered && !m_notice))
        return;
    m_noticeHovered = hovered;
    runNoticeClock();
}

// One wait runs per clock: a change of the clock leaves the older wait to find itself outdated.
void MacGoalsColumn::runNoticeClock()
{
    const std::optional<MacGoalNoticeClock> clock = noticeClock();
    if (clock == m_runningClock)
        return;
    m_runningClock = clock;
    const int run = ++m_clockRun;
    if (!clock)
        return;
    const std::optional<double> delay = MacGoalNoticeRule::delay(clock->phase);
    if (!delay)
        return;
    QPointer<MacGoalsColumn> self(this);
    auto then = [self, run] {
        if (self)
            self->noticeClockEnded(run);
    };
    if (m_deps.after)
        m_deps.after(*delay, then);
    else
        QTimer::singleShot(int(*delay * 1000), this, then);
}

void MacGoalsColumn::noticeClockEnded(int run)
{
    if (run != m_clockRun || !m_runningClock)
        return;
    const MacGoalNoticeClock clock = *m_runningClock;
    if (!m_notice || m_notice->generation != clock.generation)
        return;
    if (clock.phase == MacGoalNoticeClock::Phase::showing && m_noticeHovered) {
        m_noticeOverdue = clock.generation;
        runNoticeClock();
        return;
    }
    if (!m_noticeHovered)
        setNotice(std::nullopt);
}

void MacGoalsColumn::quietNotice()
{
    setNotice(std::nullopt);
}

void MacGoalsColumn::widenNotice(const std::vector<Goal>& goals)
{
    std::vector<Uuid> ids;
    for (const Goal& goal : goals)
        ids.push_back(goal.id);
    setNotice(MacGoalNotice::batched(m_notice, ids));
}

void MacGoalsColumn::announceGoals(const std::vector<Goal>& goals, bool completed)
{
    QStringList titles;
    for (const Goal& goal : goals)
        titles << goal.title;
    const QString text = goalsCompletionAnnouncement(titles, completed, Locale::current());
    if (!text.isEmpty() && m_deps.announce)
        m_deps.announce(text);
}

// ---- Reading

std::optional<Goal> MacGoalsColumn::liveGoal(const Uuid& id) const
{
    if (!m_deps.goals)
        return std::nullopt;
    for (const Goal& goal : m_deps.goals())
        if (goal.id == id && goal.kind == m_kind)
            return goal;
    return std::nullopt;
}

std::vector<Goal> MacGoalsColumn::selectedGoals() const
{
    std::vector<Goal> out;
    if (!m_deps.selection || !m_deps.rowIds)
        return out;
    const MacGoalSelection selection = m_deps.selection();
    for (const Uuid& id : m_deps.rowIds())
        if (selection.contains(id))
            if (const auto goal = liveGoal(id))
                out.push_back(*goal);
    return out;
}

bool MacGoalsColumn::isPastDated(const Goal& goal) const
{
    const Calendar calendar = Calendar::current();
    return calendar.startOfDay(goal.eventDate) < calendar.startOfDay(openDay());
}

QString MacGoalsColumn::deleteConfirmTitle(int count) const
{
    const bool goals = m_kind == GoalKind::goal;
    if (count < 2)
        return goals ? QStringLiteral("Delete this goal?") : QStringLiteral("Delete this countdown?");
    const QString key = goals ? QStringLiteral("Delete %lld goals?") : QStringLiteral("Delete %lld countdowns?");
    return ModelText::plural(key, count);
}

QString MacGoalsColumn::completeTitle(const Goal& goal) const
{
    const auto selection = m_deps.selection ? m_deps.selection() : MacGoalSelection {};
    if (selection.ids.size() > 1 && selection.contains(goal.id)) {
        if (goal.isCompleted)
            return QStringLiteral("Uncomplete");
        for (const Goal& other : selectedGoals())
            if (!other.isCompleted && isPastDated(other))
                return QStringLiteral("Complete\u2026");
        return QStringLiteral("Complete");
    }
    if (goal.isCompleted)
        return QStringLiteral("Uncomplete");
    return isPastDated(goal) ? QStringLiteral("Complete\u2026") : QStringLiteral("Complete");
}

std::optional<Uuid> MacGoalsColumn::survivor(const std::vector<Uuid>& rows, const QSet<Uuid>& removing)
{
    int first = -1;
    int last = -1;
    for (int i = 0; i < int(rows.size()); ++i) {
        if (removing.contains(rows[i])) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0)
        return std::nullopt;
    for (int i = last + 1; i < int(rows.size()); ++i)
        if (!removing.contains(rows[i]))
            return rows[i];
    for (int i = first - 1; i >= 0; --i)
        if (!removing.contains(rows[i]))
            return rows[i];
    return std::nullopt;
}

MacGoalSelection MacGoalsColumn::stepSelectionOff(const MacGoalSelection& selection, const Uuid& id,
                                                  const std::vector<Uuid>& rows)
{
    if (!selection.contains(id))
        return selection;
    if (selection.ids.size() > 1) {
        MacGoalSelection out = selection;
        out.ids.erase(id);
        if (out.anchor == id)
            out.anchor.reset();
        if (out.lead == id)
            out.lead = out.anchor;
        return out;
    }
    std::vector<Uuid> remaining;
    int index = -1;
    for (int i = 0; i < int(rows.size()); ++i) {
        if (rows[i] == id)
            index = int(remaining.size());
        else
            remaining.push_back(rows[i]);
    }
    if (remaining.empty())
        return {};
    if (index < 0)
        return MacGoalSelection::only(remaining.front());
    return MacGoalSelection::only(remaining[std::min<size_t>(index, remaining.size() - 1)]);
}

// ---- Creating and editing

std::optional<Goal> MacGoalsColumn::create(const QString& title, Date day)
{
    const QString trimmed = title.trimmed();
    if (trimmed.isEmpty() || !m_deps.store)
        return std::nullopt;
    Goal goal;
    goal.id = Uuid::create();
    goal.title = trimmed;
    goal.eventDate = Calendar::current().startOfDay(day);
    goal.createdAt = goal.lastModified = Clock::current().now();
    goal.kind = m_kind;
    if (!m_deps.store->insertGoal(goal)) {
        if (m_deps.beep)
            m_deps.beep();
        return std::nullopt;
    }
    if (m_deps.track) {
        const QString event = m_kind == GoalKind::countdown ? QStringLiteral("countdown_created")
                                                             : QStringLiteral("goal_created");
        m_deps.track(event, m_deps.createdProperties ? m_deps.createdProperties(m_kind) : QVariantMap {});
    }
    refresh();
    quietNotice();
    QPointer<MacGoalsColumn> self(this);
    registerStep(m_kind == GoalKind::countdown ? QStringLiteral("New Countdown") : QStringLiteral("New Goal"),
                 [self, goal] {
                     if (self)
                         self->deleteOne(goal, false);
                 },
                 [self, goal] {
                     if (!self || !self->m_deps.store || !self->m_deps.manager)
                         return;
                     if (restoreDeletedGoal(*self->m_deps.store, *self->m_deps.manager, goal.id))
                         self->refresh();
                     else if (self->m_deps.beep)
                         self->m_deps.beep();
                 });
    return goal;
}

void MacGoalsColumn::save(const Uuid& id, const std::optional<QString>& title, std::optional<Date> day)
{
    const QString name = m_kind == GoalKind::countdown ? QStringLiteral("Edit Countdown") : QStringLiteral("Edit Goal");
    grouped(name, [&] {
        if (title)
            if (const auto goal = liveGoal(id))
                rename(*goal, *title, true, name);
        if (day)
            if (const auto goal = liveGoal(id))
                move(*goal, *day, true, name);
    });
}

bool MacGoalsColumn::rename(const Goal& goal, const QString& title, bool registersUndo, const QString& actionName)
{
    const QString trimmed = title.trimmed();
    const auto current = liveGoal(goal.id);
    if (!current || trimmed.isEmpty() || trimmed == current->title || !m_deps.store)
        return false;
    const bool changed = m_deps.store->updateGoal(goal.id, trimmed, std::nullopt);
    refresh();
    if (!changed || !registersUndo)
        return changed;
    quietNotice();
    QPointer<MacGoalsColumn> self(this);
    const Uuid id = goal.id;
    const QString old = current->title;
    auto setTitle = [self, id](const QString& text) {
        if (!self)
            return;
        const auto live = self->liveGoal(id);
        if (live && !text.isEmpty() && live->title != text && self->m_deps.store->updateGoal(id, text, std::nullopt))
            self->refresh();
    };
    registerStep(actionName.isEmpty() ? QStringLiteral("Rename") : actionName, [setTitle, old] { setTitle(old); },
                 [setTitle, trimmed] { setTitle(trimmed); });
    return true;
}

bool MacGoalsColumn::move(const Goal& goal, Date day, bool registersUndo, const QString& actionName)
{
    if (!m_deps.store)
        return false;
    const Calendar calendar = Calendar::current();
    const Date newDay = calendar.startOfDay(day);
    const Date oldDay = calendar.startOfDay(goal.isCompleted ? goal.completedAt.value_or(goal.eventDate) : goal.eventDate);
    if (calendar.isDate(newDay, oldDay))
        return false;
    const Uuid id = goal.id;
    const bool completed = goal.isCompleted;
    GoalRepository* store = m_deps.store;
    auto write = [store, id, completed](Date to) {
        return completed ? store->setGoalCompletionDate(id, to) : store->updateGoal(id, std::nullopt, to);
    };
    const bool changed = write(newDay);
    refresh();
    if (m_deps.followRow)
        m_deps.followRow(id);
    if (!changed || !registersUndo)
        return changed;
    quietNotice();
    QPointer<MacGoalsColumn> self(this);
    auto step = [self, write](Date to) {
        if (self && write(to))
            self->refresh();
    };
    registerStep(actionName.isEmpty() ? QStringLiteral("Change the Day") : actionName, [step, oldDay] { step(oldDay); },
                 [step, newDay] { step(newDay); });
    return true;
}

// ---- Completing and reopening

void MacGoalsColumn::toggle(const Goal& goal, bool asksOnPage)
{
    const auto selection = m_deps.selection ? m_deps.selection() : MacGoalSelection {};
    if (selection.ids.size() > 1 && selection.contains(goal.id)) {
        toggleSet(selectedGoals(), goal);
        return;
    }
    if (goal.isCompleted) {
        if (reopen(goal, true))
            announceGoals({goal}, false);
        else if (m_deps.beep)
            m_deps.beep();
        return;
    }
    if (isPastDated(goal)) {
        if (m_deps.askCompletionDay)
            m_deps.askCompletionDay(goal.id, asksOnPage);
        return;
    }
    if (completeOne(goal, std::nullopt, true))
        announceGoals({goal}, true);
    else if (m_deps.beep)
        m_deps.beep();
}

void MacGoalsColumn::toggleSet(const std::vector<Goal>& goals, const Goal& lead)
{
    if (lead.isCompleted) {
        std::vector<Goal> reopened;
        grouped(QStringLiteral("Uncomplete"), [&] {
            for (const Goal& goal : goals)
                if (goal.isCompleted && reopen(goal, true))
                    reopened.push_back(goal);
        });
        announceGoals(reopened, false);
        return;
    }
    PendingSet plan {lead.id, {}, {}};
    for (const Goal& goal : goals)
        if (!goal.isCompleted)
            (isPastDated(goal) ? plan.ask : plan.now).push_back(goal);
    if (!plan.ask.empty()) {
        m_pendingSet = plan;
        if (m_deps.askCompletionDay)
            m_deps.askCompletionDay(lead.id, false);
        return;
    }
    std::vector<Goal> done;
    grouped(QStringLiteral("Complete"), [&] {
        for (const Goal& goal : plan.now)
            if (completeOne(goal, std::nullopt, true))
                done.push_back(goal);
    });
    widenNotice(done);
    announceGoals(done, true);
}

void MacGoalsColumn::complete(const Uuid& id, Date day)
{
    const auto selection = m_deps.selection ? m_deps.selection() : MacGoalSelection {};
    const auto pending = std::exchange(m_pendingSet, std::nullopt);
    if (pending && pending->lead == id && selection.ids.size() > 1 && selection.contains(id)) {
        std::vector<Goal> done;
        grouped(QStringLiteral("Complete"), [&] {
            for (const Goal& goal : pending->ask)
                if (completeOne(goal, day, true))
                    done.push_back(goal);
            for (const Goal& goal : pending->now)
                if (completeOne(goal, std::nullopt, true))
                    done.push_back(goal);
        });
        widenNotice(done);
        announceGoals(done, true);
        return;
    }
    const auto goal = liveGoal(id);
    if (goal && completeOne(*goal, day, true))
        announceGoals({*goal}, true);
    else if (m_deps.beep)
        m_deps.beep();
}

bool MacGoalsColumn::completeOne(const Goal& goal, std::optional<Date> day, bool registersUndo)
{
    if (!m_deps.store)
        return false;
    const bool changed = m_deps.store->completeGoal(goal.id, day);
    refresh();
    if (!changed || !registersUndo)
        return changed;
    if (m_deps.track)
        m_deps.track(m_kind == GoalKind::countdown ? QStringLiteral("countdown_completed")
                                                   : QStringLiteral("goal_completed"),
                     {});
    celebrate(goal);
    QPointer<MacGoalsColumn> self(this);
    registerStep(
        QStringLiteral("Complete"),
        [self, goal] {
            if (self)
                self->reopen(goal, false);
        },
        [self, goal, day] {
            if (self)
                self->completeOne(goal, day, false);
        });
    return true;
}

bool MacGoalsColumn::reopen(const Goal& goal, bool registersUndo)
{
    if (!m_deps.store)
        return false;
    // The instant the goal carried, read from the store, so that Undo puts back exactly it.
    const auto carried = liveGoal(goal.id);
    const std::optional<Date> completedAt = carried ? carried->completedAt : goal.completedAt;
    const bool changed = m_deps.store->reopenGoal(goal.id);
    refresh();
    if (registersUndo || (m_notice && m_notice->itemId == goal.id))
        quietNotice();
    if (m_beats.remove(goal.id) > 0)
        emit lingeringChanged();
    if (!changed || !registersUndo)
        return changed;
    QPointer<MacGoalsColumn> self(this);
    registerStep(
        QStringLiteral("Uncomplete"),
        [self, goal, completedAt] {
            if (!self)
                return;
            const bool back = completedAt ? self->m_deps.store->restoreGoalCompletion(goal.id, *completedAt)
                                          : self->m_deps.store->completeGoal(goal.id, std::nullopt);
            if (back)
                self->refresh();
        },
        [self, goal] {
            if (self)
                self->reopen(goal, false);
        });
    return true;
}

void MacGoalsColumn::undoNotice()
{
    if (!m_notice || !m_deps.goals)
        return;
    const std::vector<Goal> goals = m_notice->goals(m_deps.goals());
    setNotice(std::nullopt);
    if (goals.empty())
        return;
    std::vector<Goal> reopened;
    if (goals.size() == 1) {
        if (reopen(goals.front(), true))
            reopened.push_back(goals.front());
    } else {
        grouped(QStringLiteral("Uncomplete"), [&] {
            for (const Goal& goal : goals)
                if (reopen(goal, true))
                    reopened.push_back(goal);
        });
    }
    announceGoals(reopened, false);
}

void MacGoalsColumn::celebrate(const Goal& goal)
{
    ++m_noticeCount;
    setNotice(MacGoalNotice {goal.id, goal.kind, m_noticeCount, 1, {}});
    if (m_deps.burst)
        m_deps.burst(goal.id);
    const int beat = ++m_beatCount;
    m_beats.insert(goal.id, beat);
    emit lingeringChanged();
    QPointer<MacGoalsColumn> self(this);
    const Uuid id = goal.id;
    auto end = [self, id, beat] {
        if (self)
            self->endLinger(id, beat);
    };
    if (m_deps.after)
        m_deps.after(lingerSeconds, end);
    else
        QTimer::singleShot(int(lingerSeconds * 1000), this, end);
}

void MacGoalsColumn::endLinger(const Uuid& id, int beat)
{
    if (m_beats.value(id, 0) != beat)
        return;
    if (m_deps.selection && m_deps.setSelection && m_deps.rowIds)
        m_deps.setSelection(stepSelectionOff(m_deps.selection(), id, m_deps.rowIds()));
    m_beats.remove(id);
    emit lingeringChanged();
}

// ---- Deleting

void MacGoalsColumn::confirmDeletion(const std::vector<Goal>& goals)
{
    if (goals.empty())
        return;
    if (m_deps.confirmDelete && !m_deps.confirmDelete(deleteConfirmTitle(int(goals.size()))))
        return;
    remove(goals);
}

void MacGoalsColumn::remove(const std::vector<Goal>& goals)
{
    if (goals.empty())
        return;
    if (goals.size() == 1) {
        if (!deleteOne(goals.front(), true) && m_deps.beep)
            m_deps.beep();
        return;
    }
    QSet<Uuid> removing;
    for (const Goal& goal : goals)
        removing.insert(goal.id);
    if (m_deps.setSelection && m_deps.rowIds) {
        const auto kept = survivor(m_deps.rowIds(), removing);
        m_deps.setSelection(kept ? MacGoalSelection::only(*kept) : MacGoalSelection {});
    }
    bool any = false;
    grouped(QStringLiteral("Delete"), [&] {
        for (const Goal& goal : goals)
            any = deleteOne(goal, true) || any;
    });
    if (!any && m_deps.beep)
        m_deps.beep();
}

bool MacGoalsColumn::deleteOne(const Goal& goal, bool registersUndo)
{
    if (!m_deps.store || !m_deps.manager)
        return false;
    if (m_deps.selection && m_deps.setSelection && m_deps.rowIds)
        m_deps.setSelection(stepSelectionOff(m_deps.selection(), goal.id, m_deps.rowIds()));
    const bool changed = m_deps.store->deleteGoal(goal.id);
    refresh();
    if (registersUndo || (m_notice && m_notice->itemId == goal.id))
        quietNotice();
    if (m_beats.remove(goal.id) > 0)
        emit lingeringChanged();
    if (!changed || !registersUndo)
        return changed;
    QPointer<MacGoalsColumn> self(this);
    registerStep(
        QStringLiteral("Delete"),
        [self, goal] {
            if (!self)
                return;
            if (restoreDeletedGoal(*self->m_deps.store, *self->m_deps.manager, goal.id))
                self->refresh();
            else if (self->m_deps.beep)
                self->m_deps.beep();
        },
        [self, goal] {
            if (self)
                self->deleteOne(goal, false);
        });
    return true;
}

} // namespace tev
