#include "TevMac/Habits/MacOldHabitDetails.h"

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Clock.h"
#include "TevMac/Day/MacDatedNotes.h"
#include "TevMac/Day/MacEditorElements.h"
#include "TevMac/Habits/MacHabitCalendarButton.h"
#include "TevMac/Habits/MacHabitMonthPopover.h"
#include "TevMac/Kit/MacActionButton.h"
#include "TevMac/Kit/MacInkCard.h"
#include "TevMac/Kit/MacKitAccessible.h"
#include "TevMac/Kit/MacKitPainting.h"
#include "TevMac/Theme/ThemeShapeStyles.h"
#include "TevMac/Kit/MacSurfaces.h"
#include "TevMac/Kit/MacTextView.h"
#include "TevMac/Kit/MacTexts.h"
#include "TevMac/Kit/TevFontMemo.h"
#include "TevMac/Models/DayHelpers.h"
#include "TevMac/Models/HabitNote.h"
#include "TevMac/Models/ModelText.h"
#include "TevMac/Store/LateCheckoutHour.h"

#include <QBoxLayout>
#include <QPainter>
#include <QPointer>

namespace tev {

namespace {
const Habit* findListedOldHabit(const std::vector<Habit>& habits, const Uuid& id)
{
    for (const Habit& habit : habits)
        if (habit.id == id)
            return &habit;
    return nullptr;
}
QWidget* oldSheetContent()
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("oldHabitContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    return content;
}
} // namespace

MacOldHabitDetails::MacOldHabitDetails(const Habit& habit, MacOldHabitReaders readers,
                                       std::function<void()> onAddToCalendar, QWidget* parent)
    : QWidget(parent), m_habit(habit), m_readers(std::move(readers)), m_onAdd(std::move(onAddToCalendar))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    rebuild();
    refresh();
}

void MacOldHabitDetails::setHabit(const Habit& habit)
{
    if (habit == m_habit)
        return;
    m_habit = habit;
    rebuild();
    refresh();
}

void MacOldHabitDetails::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refresh();
}

void MacOldHabitDetails::refresh()
{
    if (m_readers.checkIns) {
        // A failed read keeps the figures shown; the next refresh reads again.
        const Result<std::set<Date>> days = m_readers.checkIns(m_habit.id);
        if (days.ok()) {
            const Calendar calendar = Calendar::current();
            const Date now = m_readers.now ? m_readers.now() : Clock::current().now();
            const int boundary = m_readers.boundaryHour ? m_readers.boundaryHour() : cachedLateCheckoutHour();
            Date openDay = calendar.startOfDay(now);
            // Before the late-checkout hour the open day is still yesterday.
            if (calendar.component(CalendarComponent::hour, now) < boundary)
                openDay = calendar.startOfDay(openDay.addingSeconds(-1));
            m_stats = HabitStats::make(std::vector<Date>(days->begin(), days->end()), openDay,
                                       m_habit.scheduledWeekdays, calendar);
        }
    }
    if (m_readers.standing)
        m_standing = m_readers.standing(m_habit);
    showFigures();
}

void MacOldHabitDetails::rebuild()
{
    if (m_body) {
        layout()->removeWidget(m_body);
        m_body->hide();
        m_body->deleteLater();
    }
    m_body = new QWidget;
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_name = new MacTextView(m_habit.title);
    m_name->setFont(TevFontMemo::serif(22, TevFontMemo::Weight::regular));
    m_name->setInk(macInk());
    m_name->setLineSpacing(3);
    m_name->setWraps(true);
    macSetAccessible(m_name, MacAccessibleDescription::of(QAccessible::Heading));
    m_name->setAccessibleName(m_habit.title);
    column->addWidget(m_name);

    auto* schedule = new QHBoxLayout;
    schedule->setContentsMargins(0, 8, 0, 0);
    schedule->setSpacing(12);
    m_schedule = new MacTextView(Habit::scheduleSentence(m_habit.scheduledWeekdays, firstWeekday()));
    m_schedule->setFont(TevFontMemo::system(15, TevFontMemo::Weight::medium));
    m_schedule->setInk(macReadInk());
    m_schedule->setWraps(true);
    m_schedule->setAccessibleName(m_schedule->text());
    schedule->addWidget(m_schedule, 1);
    m_calendar = new MacHabitCalendarButton(false, [this] { openMonth(); });
    schedule->addWidget(m_calendar, 0, Qt::AlignVCenter);
    column->addLayout(schedule);

    column->addSpacing(28);
    auto* figures = new QWidget;
    auto* row = new QHBoxLayout(figures);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_best = new MacFigure(0, ModelText::localized(QStringLiteral("Best")) + QLatin1Char('\n')
                                  + ModelText::localized(QStringLiteral("streak")));
    m_total = new MacFigure(0, ModelText::localized(QStringLiteral("All")) + QLatin1Char('\n')
                                   + ModelText::localized(QStringLiteral("time")));
    row->addWidget(m_best, 1, Qt::AlignTop);
    row->addWidget(m_total, 1, Qt::AlignTop);
    column->addWidget(macInkCard(figures));

    column->addSpacing(14);
    m_slot = new QWidget;
    auto* slot = new QVBoxLayout(m_slot);
    slot->setContentsMargins(0, 0, 0, 0);
    m_add = new MacActionButton(ModelText::localized(QStringLiteral("Add to Calendar")),
                                {MacButtonRole::secondary, MacButtonSize::regular, true, false});
    connect(m_add, &QAbstractButton::clicked, this, [this] {
        if (m_onAdd)
            m_onAdd();
        refresh();
    });
    slot->addWidget(m_add);
    m_onCalendar = new MacTextView(ModelText::localized(QStringLiteral("On your Calendar")));
    m_onCalendar->setFont(TevFontMemo::system(15, TevFontMemo::Weight::medium));
    m_onCalendar->setInk(macMetaInk());
    m_onCalendar->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_onCalendar->setAccessibleName(m_onCalendar->text());
    slot->addWidget(m_onCalendar);
    column->addWidget(m_slot);

    // The notes, read-only, only when some are visible.
    m_notes = nullptr;
    if (!HabitNote::visible(m_habit.notes).empty()) {
        column->addSpacing(40);
        m_notes = new MacDatedNotes(MacDatedNoteStore {MacDatedNoteStore::Kind::habitNotes, m_habit.id}, m_habit.notes,
                                    true, {}, [] {});
        column->addWidget(m_notes);
    }
    column->addStretch(1);
    static_cast<QVBoxLayout*>(layout())->addWidget(m_body);
    showFigures();
}

void MacOldHabitDetails::showFigures()
{
    if (!m_best)
        return;
    m_best->setValue(int(m_stats.bestStreak));
    m_total->setValue(int(m_stats.total));
    using Case = OldHabitCalendar::Standing::Case;
    m_add->setVisible(m_standing.kind == Case::addable);
    m_onCalendar->setVisible(m_standing.kind == Case::onCalendar);
}

void MacOldHabitDetails::openMonth()
{
    if (m_month)
        return;
    MacHabitMonthPopover::ReadDays read = m_readers.checkIns;
    m_month = new MacHabitMonthPopover(m_habit, std::nullopt, std::move(read), [self = QPointer(this)] {
        if (self && self->m_month)
            self->m_month->close();
    });
    m_month->setAttribute(Qt::WA_DeleteOnClose);
    if (m_readers.trackScreen)
        m_readers.trackScreen(QStringLiteral("habitMonth"));
    m_month->popUp(m_calendar);
}

// ---- Pop-up

MacOldHabitSheet::MacOldHabitSheet(const Habit& habit, const std::vector<Habit>& habits, MacOldHabitReaders readers,
                                   std::function<void()> onAddToCalendar, std::function<void()> onClose,
                                   QWidget* parent)
    : MacEditorSheet(580, oldSheetContent(), new MacEditorFoot(std::nullopt, std::nullopt, std::nullopt, true), parent),
      m_id(habit.id), m_onClose(std::move(onClose))
{
    const Habit* listed = findListedOldHabit(habits, habit.id);
    m_present = listed != nullptr;
    m_details = new MacOldHabitDetails(listed ? *listed : habit, std::move(readers), std::move(onAddToCalendar));
    findChild<QWidget*>(QStringLiteral("oldHabitContent"))->layout()->addWidget(m_details);
    QPointer<MacOldHabitSheet> self(this);
    findChild<MacEditorFoot*>()->setActs(std::nullopt,
                                         MacEditorFoot::Act {ModelText::localized(QStringLiteral("Close")), true,
                                                             [self] {
                                                                 if (self && self->m_onClose)
                                                                     self->m_onClose();
                                                             }},
                                         std::nullopt, true);
}

void MacOldHabitSheet::setHabits(const std::vector<Habit>& habits)
{
    const Habit* listed = findListedOldHabit(habits, m_id);
    const bool was = std::exchange(m_present, listed != nullptr);
    if (listed)
        m_details->setHabit(*listed);
    if (was && !m_present && m_onClose)
        m_onClose();
}

// ---- Old habits card

namespace {
class DismissCross : public MacPlainButton {
public:
    DismissCross()
    {
        setFixedSize(20, 20);
        setAccessibleName(ModelText::localized(QStringLiteral("Dismiss tip")));
        setToolTip(accessibleName());
    }

protected:
    void paintFace(QPainter& p) override
    {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(macResolve(this, ThemeInkStyle {}), 1.5, Qt::SolidLine, Qt::RoundCap));
        p.setOpacity(p.opacity() * (hovering() ? 1.0 : 0.55));
        const QPointF c = QRectF(rect()).center();
        p.drawLine(c + QPointF(-4, -4), c + QPointF(4, 4));
        p.drawLine(c + QPointF(4, -4), c + QPointF(-4, 4));
    }
    void stateChanged() override { update(); }
};
} // namespace

MacOldHabitsCard::MacOldHabitsCard(std::function<void()> onOpen, std::function<void()> onDismiss,
                                   std::function<void(const QString&)> track, QWidget* parent)
    : QWidget(parent), m_onOpen(std::move(onOpen)), m_onDismiss(std::move(onDismiss)), m_track(std::move(track))
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    auto* message = new MacTextView(ModelText::localized(QStringLiteral(
        "Habits is now for the things you’re quitting. Your old habits are in Archived, with their history and notes. "
        "To keep building one, add it to your Calendar, where it repeats on the days you pick.")));
    message->setFont(TevFontMemo::serif(15, TevFontMemo::Weight::regular));
    message->setInk(macInk());
    message->setLineSpacing(3);
    message->setWraps(true);
    message->setAccessibleName(message->text());
    top->addWidget(message, 1);
    auto* cross = new DismissCross;
    m_dismiss = cross;
    top->addWidget(cross, 0, Qt::AlignTop);
    column->addLayout(top);
    auto* seeOld = new MacActionButton(ModelText::localized(QStringLiteral("See your old habits")),
                                     {MacButtonRole::quiet, MacButtonSize::small, false, false});
    m_open = seeOld;
    column->addWidget(seeOld, 0, Qt::AlignRight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(macInkCard(content));
    connect(m_open, &QAbstractButton::clicked, this, [this] { open(); });
    connect(m_dismiss, &QAbstractButton::clicked, this, [this] { dismiss(); });
}

void MacOldHabitsCard::open()
{
    if (m_track)
        m_track(QStringLiteral("opened"));
    if (m_onOpen)
        m_onOpen();
}

void MacOldHabitsCard::dismiss()
{
    if (m_track)
        m_track(QStringLiteral("dismissed"));
    if (m_onDismiss)
        m_onDismiss();
}

} // namespace tev
