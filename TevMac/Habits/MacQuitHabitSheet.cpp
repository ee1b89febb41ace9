#include "TevMac/Habits/MacQuitHabitSheet.h"

#include "Platform/Async/SleepClock.h"
#include "Platform/Foundation/Clock.h"
#include "TevMac/Day/MacEditorElements.h"
#include "TevMac/Habits/MacHabitsTimeline.h"
#include "TevMac/Habits/QuitHabitActions.h"
#include "TevMac/Models/ModelText.h"
#include "TevMac/Models/QuitHabitEdit.h"

#include <QBoxLayout>
#include <QPointer>

namespace tev {

namespace {
const Habit* findListedQuitHabit(const std::vector<Habit>& habits, const Uuid& id)
{
    for (const Habit& habit : habits)
        if (habit.id == id)
            return &habit;
    return nullptr;
}

QWidget* sheetContent()
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("quitSheetContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    return content;
}
} // namespace

MacQuitHabitSheet::MacQuitHabitSheet(const Habit& habit, const std::vector<Habit>& habits,
                                     MacQuitHabitDetails::Actions actions,
                                     std::optional<MacDatedNotes::Dependencies> notes, Callbacks callbacks,
                                     QWidget* parent)
    : MacEditorSheet(580, sheetContent(), new MacEditorFoot(std::nullopt, std::nullopt, std::nullopt, true), parent),
      m_current(habit), m_actions(actions), m_cb(std::move(callbacks))
{
    if (const Habit* listed = findListedQuitHabit(habits, habit.id)) {
        m_current = *listed;
        m_present = true;
    }
    m_foot = findChild<MacEditorFoot*>();
    const Date now = m_cb.now ? m_cb.now() : Clock::current().now();
    m_details = new MacQuitHabitDetails(m_current, now, std::move(actions), std::move(notes));
    findChild<QWidget*>(QStringLiteral("quitSheetContent"))->layout()->addWidget(m_details);
    new MacHabitsTimeline(m_cb.sleepClock ? *m_cb.sleepClock : defaultSleepClock(), [this] { tick(); }, this);
    refreshFoot();
}

MacQuitHabitSheet::~MacQuitHabitSheet() = default;

void MacQuitHabitSheet::tick()
{
    m_details->setNow(m_cb.now ? m_cb.now() : Clock::current().now());
}

void MacQuitHabitSheet::setHabits(const std::vector<Habit>& habits)
{
    const Habit* listed = findListedQuitHabit(habits, m_current.id);
    const bool wasPresent = std::exchange(m_present, listed != nullptr);
    if (listed) {
        m_current = *listed;
        m_details->setHabit(m_current);
        refreshFoot();
    }
    // Only a habit that leaves the list closes the pop-up.
    if (wasPresent && !m_present && m_cb.onClose)
        m_cb.onClose();
}

void MacQuitHabitSheet::setActions(MacQuitHabitDetails::Actions actions)
{
    m_actions = actions;
    m_details->setActions(std::move(actions));
    refreshFoot();
}

void MacQuitHabitSheet::refreshFoot()
{
    QPointer<MacQuitHabitSheet> self(this);
    std::optional<MacEditorFoot::Act> leading;
    if (m_current.isArchived)
        leading = MacEditorFoot::Act {QuitHabitText::unarchive(), true, [self] {
                                          if (self && self->m_cb.onUnarchive)
                                              self->m_cb.onUnarchive();
                                      }};
    else if (!HabitLists::quitRecordIsUnreadable(m_current))
        leading = MacEditorFoot::Act {QuitHabitText::editHabit(), true, [self] {
                                          if (self && self->m_actions.edit)
                                              self->m_actions.edit(MacQuitEditFocus::name);
                                      }};
    m_foot->setActs(leading,
                    MacEditorFoot::Act {ModelText::localized(QStringLiteral("Close")), true,
                                        [self] {
                                            if (self && self->m_cb.onClose)
                                                self->m_cb.onClose();
                                        }},
                    std::nullopt, true);
}

} // namespace tev
