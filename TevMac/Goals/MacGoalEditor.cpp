#include "TevMac/Goals/MacGoalEditor.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Locale.h"
#include "TevMac/Day/MacDatePopover.h"
#include "TevMac/Day/MacDayNavigationActions.h"
#include "TevMac/Day/MacEditorElements.h"
#include "TevMac/Day/MacMonthGrid.h"
#include "TevMac/Day/MacOpenDayClock.h"
#include "TevMac/Goals/MacDayCountTile.h"
#include "TevMac/Goals/MacGoalWords.h"
#include "TevMac/Kit/MacKitAccessible.h"
#include "TevMac/Kit/MacTextView.h"
#include "TevMac/Kit/TevFontMemo.h"
#include "TevMac/Models/CapitalizingFirstLetter.h"
#include "TevMac/Models/DayHelpers.h"
#include "TevMac/Store/LateCheckoutHour.h"

#include <QBoxLayout>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>

namespace tev {

namespace {

// The editor's rows: the title field over the day panel.
QWidget* makeEditorContent(GoalKind kind, std::function<void()> submit)
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);
    auto* title = new MacEditorTitleField(GoalKindWords::titlePlaceholder(kind), std::nullopt, {}, std::move(submit));
    title->setObjectName(QStringLiteral("goalEditorTitle"));
    column->addWidget(title);

    auto* panel = new MacEditorPanel;
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 10, 0, 10);
    line->setSpacing(24);
    auto* left = new QWidget;
    auto* leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(0, 0, 0, 0);
    leftColumn->setSpacing(20);
    auto* heading = new MacTextView;
    heading->setObjectName(QStringLiteral("goalEditorHeading"));
    heading->setFont(TevFontMemo::system(13.5, TevFontMemo::Weight::semibold));
    heading->setInk(macInk());
    heading->setWraps(true);
    macSetAccessible(heading, MacAccessibleDescription::of(QAccessible::Heading));
    leftColumn->addWidget(heading);
    auto* dayLine = new QHBoxLayout;
    dayLine->setSpacing(12);
    auto* tile = new MacDayCountTile;
    tile->setObjectName(QStringLiteral("goalEditorTile"));
    auto* date = new MacTextView;
    date->setObjectName(QStringLiteral("goalEditorDate"));
    date->setFont(TevFontMemo::system(13.5, TevFontMemo::Weight::medium));
    date->setInk(macInk());
    date->setLineSpacing(2);
    date->setWraps(true);
    dayLine->addWidget(tile, 0, Qt::AlignVCenter);
    dayLine->addWidget(date, 1, Qt::AlignVCenter);
    leftColumn->addLayout(dayLine);
    leftColumn->addStretch(1);
    line->addWidget(left, 1);
    auto* picker = new MacDayPickerMonth(Calendar::current());
    picker->setObjectName(QStringLiteral("goalEditorMonth"));
    picker->setFixedWidth(240);
    line->addWidget(picker, 0, Qt::AlignTop);
    panel->addRow(row);
    column->addWidget(panel);
    return content;
}

} // namespace

MacGoalEditor::MacGoalEditor(GoalKind kind, const MacGoalEditorRequest& request, const std::vector<Goal>& goals,
                             Callbacks callbacks, Clock clock, MacGoalViewsContext context, QWidget* parent)
    : MacEditorSheet(580, makeEditorContent(kind, [this] { submit(); }),
                     new MacEditorFoot(std::nullopt, std::nullopt, std::nullopt, true), parent),
      m_kind(kind), m_goal(request.goal), m_cb(std::move(callbacks)), m_clock(std::move(clock))
{
    m_title = findChild<MacEditorTitleField*>(QStringLiteral("goalEditorTitle"));
    m_heading = findChild<MacTextView*>(QStringLiteral("goalEditorHeading"));
    m_tile = findChild<MacDayCountTile*>(QStringLiteral("goalEditorTile"));
    m_dateLine = findChild<MacTextView*>(QStringLiteral("goalEditorDate"));
    m_picker = findChild<MacDayPickerMonth*>(QStringLiteral("goalEditorMonth"));
    m_foot = findChild<MacEditorFoot*>();

    if (m_goal) {
        const Goal* listed = macFindGoal(goals, m_goal->id);
        m_listed = listed != nullptr;
        m_live = listed ? *listed : *m_goal;
    }
    const Calendar calendar = Calendar::current();
    const Date now = m_clock.now ? m_clock.now() : tev::Clock::current().now();
    const int hour = m_clock.boundaryHour ? m_clock.boundaryHour() : cachedLateCheckoutHour();
    // The words start from the copy the presenter had; kept words come first.
    const MacGoalEditorRule::Opening opening = MacGoalEditorRule::opening(m_goal, request.kept, now, hour, calendar);
    m_today = opening.today;
    m_day = opening.day;
    m_settingTitle = true;
    m_title->setText(opening.title);
    m_settingTitle = false;
    m_picker->setVisibleMonth(opening.visibleMonth);
    connect(m_title, &MacEditorTitleField::textEdited, this, [this] {
        if (!m_settingTitle)
            refresh();
    });
    connect(m_title, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_settingTitle)
            refresh();
    });
    m_picker->setOnPick([this](Date day) {
        const bool byMouse = std::exchange(m_mousePick, false);
        pick(day, byMouse);
    });
    // A pick by a click leaves the grid; the grid's own press tells it from a key.
    m_picker->grid()->installEventFilter(this);
    if (MacOpenDayClock* observed = context.openDayClock ? context.openDayClock : MacOpenDayClock::shared())
        new MacOpenDayObserver([this] { openDayChanged(); }, this, observed, context.sleepClock);
    if (isNew()) {
        QPointer<MacGoalEditor> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self)
                self->m_title->setFocus(Qt::OtherFocusReason);
        });
    }
    refresh();
}

QString MacGoalEditor::title() const
{
    return m_title->text();
}

Date MacGoalEditor::visibleMonth() const
{
    return m_picker->visibleMonth();
}

std::optional<MacGoalEditorRule::Stored> MacGoalEditor::stored() const
{
    if (!m_live)
        return std::nullopt;
    return MacGoalEditorRule::stored(*m_live, Calendar::current());
}

bool MacGoalEditor::titleChanged() const
{
    return MacGoalEditorRule::titleChanged(title(), stored());
}

bool MacGoalEditor::dayChanged() const
{
    return MacGoalEditorRule::dayChanged(m_day, stored(), Calendar::current());
}

MacGoalEditorRule::Foot MacGoalEditor::footState() const
{
    return MacGoalEditorRule::foot(m_kind, isNew(), titleChanged() || dayChanged(), m_live && m_live->isCompleted,
                                   title());
}

MacGoalEditorRule::SelectableDays MacGoalEditor::selectableDays() const
{
    return MacGoalEditorRule::selectableDays(stored(), m_today, Calendar::current());
}

MacDayCountTileRule::Face MacGoalEditor::tileFace() const
{
    return MacGoalEditorRule::tileFace(m_live && m_live->isCompleted, m_day, m_today, Calendar::current());
}

MacKeptGoalWords MacGoalEditor::keptGoalWords() const
{
    return MacGoalEditorRule::keptWords(m_kind, m_live ? std::optional(m_live->id) : std::nullopt, isNew(), title(),
                                        titleChanged(), m_day, dayChanged());
}

Date MacGoalEditor::computeOpenDay() const
{
    const Date now = m_clock.now ? m_clock.now() : tev::Clock::current().now();
    const int hour = m_clock.boundaryHour ? m_clock.boundaryHour() : cachedLateCheckoutHour();
    return MacGoalEditorRule::openDay(now, hour, Calendar::current());
}

void MacGoalEditor::setDay(Date day)
{
    const Calendar calendar = Calendar::current();
    m_day = calendar.startOfDay(day);
    m_picker->setVisibleMonth(monthStart(m_day, calendar));
}

void MacGoalEditor::refresh()
{
    const Calendar calendar = Calendar::current();
    const bool completed = m_live && m_live->isCompleted;
    m_heading->setText(completed ? GoalKindWords::completionDatePrompt(m_kind) : GoalKindWords::datePrompt(m_kind));
    m_heading->setAccessibleName(m_heading->text());
    m_tile->setFace(tileFace());
    m_tile->setCompleted(completed);
    m_dateLine->setText(capitalizingFirstLetter(GoalWords::weekdayDate(m_day, m_today, calendar), Locale::current()));
    const MacGoalEditorRule::SelectableDays days = selectableDays();
    MacDayPickerMonth::Inputs inputs;
    inputs.selectedDay = m_day;
    inputs.firstSelectableDay = days.first;
    inputs.lastSelectableDay = days.last;
    inputs.today = m_today;
    inputs.holdsSixWeeks = true;
    inputs.cellHeight = 28;
    m_picker->setInputs(inputs);

    const MacGoalEditorRule::Foot foot = footState();
    std::optional<MacEditorFoot::Act> leading;
    if (foot.leading)
        leading = MacEditorFoot::Act {*foot.leading, true, [this] {
                                          if (m_cb.onDelete)
                                              m_cb.onDelete();
                                      }};
    MacEditorFoot::Act cancel {foot.cancel, true, [this] {
                                   if (m_cb.onClose)
                                       m_cb.onClose();
                               }};
    std::function<void()> confirmAction;
    switch (foot.state) {
    case MacGoalEditorRule::State::fresh:
        confirmAction = [this] {
            if (m_cb.onCreate)
                m_cb.onCreate(MacGoalEditorRule::cleanTitle(title()), m_day);
        };
        break;
    case MacGoalEditorRule::State::changed:
        confirmAction = [this] {
            if (m_cb.onSave)
                m_cb.onSave(titleChanged() ? std::optional(MacGoalEditorRule::cleanTitle(title())) : std::nullopt,
                            dayChanged() ? std::optional(m_day) : std::nullopt);
        };
        break;
    case MacGoalEditorRule::State::unchanged:
        confirmAction = [this] {
            if (m_cb.onToggle)
                m_cb.onToggle();
        };
        break;
    }
    m_foot->setActs(leading, cancel, MacEditorFoot::Act {foot.confirm, foot.confirmEnabled, confirmAction},
                    foot.confirmIsDefault);

    const bool changed = titleChanged() || dayChanged();
    setHoldsUnsavedWords(MacQuitRule::holdsUnsavedWords(isNew(), {title()}, changed));
    setKeptAcrossLock(MacKeptCardWords {keptGoalWords()});
    emit keptWordsChanged();
}

void MacGoalEditor::submit()
{
    switch (MacGoalEditorRule::submit(isNew(), titleChanged() || dayChanged(), title())) {
    case MacGoalEditorRule::Submit::nothing: break;
    case MacGoalEditorRule::Submit::create:
        if (m_cb.onCreate)
            m_cb.onCreate(MacGoalEditorRule::cleanTitle(title()), m_day);
        break;
    case MacGoalEditorRule::Submit::save:
        if (m_cb.onSave)
            m_cb.onSave(titleChanged() ? std::optional(MacGoalEditorRule::cleanTitle(title())) : std::nullopt,
                        dayChanged() ? std::optional(m_day) : std::nullopt);
        break;
    }
}

void MacGoalEditor::pick(Date day, bool byMouse)
{
    setDay(day);
    m_picker->grid()->setCursor(m_day);
    refresh();
    if (byMouse) {
        QPointer<MacGoalEditor> self(this);
        QTimer::singleShot(0, this, [self] {
            // The keyboard stays with the editor, not on a field: Return still confirms and
            // Escape still cancels.
            if (self && self->m_picker->grid()->hasFocus())
                self->setFocus(Qt::OtherFocusReason);
        });
    }
}

bool MacGoalEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_picker->grid()
        && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease))
        m_mousePick = true;
    else if (watched == m_picker->grid() && event->type() == QEvent::KeyPress)
        m_mousePick = false;
    return MacEditorSheet::eventFilter(watched, event);
}

void MacGoalEditor::setGoals(const std::vector<Goal>& goals)
{
    if (!m_goal)
        return;
    const std::optional<MacGoalEditorRule::Stored> before = stored();
    const Goal* found = macFindGoal(goals, m_goal->id);
    const bool wasListed = m_listed;
    m_listed = found != nullptr;
    m_live = found ? *found : *m_goal;
    const std::optional<MacGoalEditorRule::Stored> after = stored();
    if (before && after && *before != *after) {
        const MacGoalEditorRule::Words merged =
            MacGoalEditorRule::merged({title(), m_day}, *before, *after, Calendar::current());
        if (merged.title != title()) {
            m_settingTitle = true;
            m_title->setText(merged.title);
            m_settingTitle = false;
        }
        if (merged.day != m_day)
            setDay(merged.day);
    }
    refresh();
    // Only a real removal closes the editor; a list that never held the item leaves it open.
    if (wasListed && !m_listed && m_cb.onClose)
        m_cb.onClose();
}

void MacGoalEditor::openDayChanged()
{
    const Date today = computeOpenDay();
    if (today == m_today)
        return;
    m_today = today;
    const Date day = MacGoalEditorRule::dayAfterOpenDayChange(isNew(), m_day, m_today, Calendar::current());
    if (day != m_day)
        setDay(day);
    refresh();
}

} // namespace tev
