#include "TevMac/Habits/MacHabitMonthPopover.h"

#include "Platform/Foundation/Locale.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/NotificationNames.h"
#include "TevMac/Store/OpenDay.h"
#include "TevMac/Day/MacDayNavigationActions.h"
#include "TevMac/Day/MacOpenDayClock.h"
#include "TevMac/Habits/MacHabitMonthGrid.h"
#include "TevMac/Kit/MacDayPagingControls.h"
#include "TevMac/Kit/MacKitAccessible.h"
#include "TevMac/Kit/MacKitPainting.h"
#include "TevMac/Kit/MacKitText.h"
#include "TevMac/Kit/MacPaperPanel.h"
#include "TevMac/Kit/MacTextView.h"
#include "TevMac/Kit/MacTexts.h"
#include "TevMac/Kit/TevFontMemo.h"
#include "TevMac/Theme/ThemeShapeStyles.h"

#include <QScreen>
#include <QVBoxLayout>

namespace tev {

// ---- Rules ----------------------------------------------------------------------------------

namespace MacHabitMonthRules {

namespace {

std::optional<Date> archiveMonth(const Habit& habit, const Calendar& calendar)
{
    if (!habit.isArchived || !habit.archivedAt)
        return std::nullopt;
    return monthStart(*habit.archivedAt, calendar);
}

} // namespace

Date latestMonth(Date openDay, const Habit& habit, const Calendar& calendar)
{
    const Date current = monthStart(openDay, calendar);
    const auto archived = archiveMonth(habit, calendar);
    return archived ? std::min(current, *archived) : current;
}

Date placedMonth(Date openDay, std::optional<Date> pageDay, const Habit& habit, const Calendar& calendar)
{
    Date anchor = openDay;
    if (pageDay)
        anchor = *pageDay;
    else if (habit.isArchived && habit.archivedAt)
        anchor = *habit.archivedAt;
    return std::min(latestMonth(openDay, habit, calendar), monthStart(std::min(openDay, anchor), calendar));
}

std::optional<Date> pagedMonth(Date visible, int months, Date openDay, const Habit& habit, const Calendar& calendar)
{
    const auto moved = calendar.date(CalendarComponent::month, months, visible);
    if (!moved)
        return std::nullopt;
    const Date start = monthStart(*moved, calendar);
    if (start > latestMonth(openDay, habit, calendar))
        return std::nullopt;
    return start;
}

Date followedMonth(Date visible, Date knownOpenDay, Date openDay, const Habit& habit, const Calendar& calendar)
{
    const Date current = monthStart(openDay, calendar);
    Date target = calendar.isDate(visible, knownOpenDay, CalendarComponent::month) ? current : std::min(current, visible);
    return std::min(target, latestMonth(openDay, habit, calendar));
}

bool canGoForward(Date visible, Date openDay, const Habit& habit, const Calendar& calendar)
{
    return visible < latestMonth(openDay, habit, calendar);
}

bool showsTodayPill(Date visible, Date openDay, const Habit& habit, const Calendar& calendar)
{
    return !habit.isArchived && visible != monthStart(openDay, calendar);
}

} // namespace MacHabitMonthRules

// ---- Head -----------------------------------------------------------------------------------

namespace {
constexpr int headGap = 8;
constexpr int headRow = 32;
} // namespace

MacHabitMonthHead::MacHabitMonthHead(MacTextView* title, MacGoToTodayPill* pill, MacDayPagingControls* paging, QWidget* parent)
    : QWidget(parent), m_title(title), m_pill(pill), m_paging(paging)
{
    for (QWidget* child : std::initializer_list<QWidget*>{m_title, m_pill, m_paging})
        child->setParent(this);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int MacHabitMonthHead::oneRowWidth() const
{
    // Title, pill, a flexible space of at least 8 and the chevrons, 8 points apart.
    int width = m_title->sizeHint().width() + headGap + headGap + headGap + m_paging->sizeHint().width();
    if (!m_pill->isHidden())
        width += headGap + m_pill->sizeHint().width();
    return width;
}

int MacHabitMonthHead::heightForWidth(int width) const
{
    if (oneRowWidth() <= width || m_pill->isHidden())
        return headRow;
    return headRow + headGap + m_pill->sizeHint().height();
}

QSize MacHabitMonthHead::sizeHint() const { return QSize(oneRowWidth(), heightForWidth(oneRowWidth())); }

void MacHabitMonthHead::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange();
}

void MacHabitMonthHead::arrange()
{
    const bool oneRow = oneRowWidth() <= width();
    if (oneRow != m_oneRow) {
        m_oneRow = oneRow;
        updateGeometry();
    }
    const QSize title = m_title->sizeHint();
    const QSize paging = m_paging->sizeHint();
    const QSize pill = m_pill->sizeHint();
    m_title->setGeometry(0, (headRow - title.height()) / 2, title.width(), title.height());
    m_paging->setGeometry(width() - paging.width(), (headRow - paging.height()) / 2, paging.width(), paging.height());
    if (m_oneRow)
        m_pill->setGeometry(title.width() + headGap, (headRow - pill.height()) / 2, pill.width(), pill.height());
    else
        m_pill->setGeometry(0, headRow + headGap, pill.width(), pill.height());
}

// ---- Popover --------------------------------------------------------------------------------

MacHabitMonthPopover::MacHabitMonthPopover(Habit habit, std::optional<Date> pageDay, ReadDays readDays,
                                           std::function<void()> onClose, QWidget* parent)
    : QWidget(parent, Qt::Popup), m_habit(std::move(habit)), m_pageDay(pageDay), m_readDays(std::move(readDays)),
      m_onClose(std::move(onClose))
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFixedWidth(bodyWidth);
    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    m_background = new MacPopoverBackground(MacPopoverBackground::Surface::paper, nullptr, this);
    frame->addWidget(m_background);
    auto* body = new QVBoxLayout(m_background);
    body->setContentsMargins(inset, inset, inset, inset);
    body->setSpacing(12);

    m_title = new MacTextView;
    m_title->setFont(TevFontMemo::system(14, TevFontMemo::Weight::semibold));
    m_title->setInk(macInk());
    macSetAccessible(m_title, MacAccessibleDescription::of(QAccessible::Heading));
    m_pill = new MacGoToTodayPill;
    connect(m_pill, &QAbstractButton::clicked, this, [this] { goToCurrentMonth(); });
    MacPagingActions actions;
    actions.previousDay = [this] { page(-1); };
    actions.nextDay = [this] { page(1); };
    actions.goToToday = [] {};
    actions.canGoForward = false;
    actions.isOnToday = true;
    actions.unit = MacPagingUnit::month;
    m_paging = new MacDayPagingControls(std::move(actions), MacDayPagingControls::Options{false, std::nullopt, true, false});
    m_head = new MacHabitMonthHead(m_title, m_pill, m_paging, m_background);
    body->addWidget(m_head);
    m_grid = new MacHabitMonthGrid(m_background);
    body->addWidget(m_grid);
    body->addStretch(0);

    // The open day (the late-checkout hour, midnight, a wake) and a new time zone, which starts
    // over from the starting month; the zone's notice is heard after the open day's.
    m_openDay = new MacOpenDayObserver([this] {
        if (isVisible())
            followOpenDay();
    }, this);
    NotificationCenter& center = NotificationCenter::defaultCenter();
    center.addObserver(MacOpenDayObserver::timeZoneChangedNotification, this, [this](const Notification&) {
        if (isVisible())
            placeMonth();
    });
    center.addObserver(QString::fromLatin1(NotificationNames::HabitCompletionsChanged), this, [this](const Notification&) {
        if (isVisible())
            reloadMonthDays();
    });
    m_knownOpenDay = currentOpenDay();
    m_visibleMonth = monthStart(m_knownOpenDay, Calendar::current());
    refresh();
}

MacHabitMonthPopover::~MacHabitMonthPopover() = default;

void MacHabitMonthPopover::popUp(QWidget* anchor)
{
    placeMonth();
    adjustSize();
    QPoint at = anchor->mapToGlobal(QPoint(0, anchor->height() + 6));
    if (const QScreen* screen = anchor->screen()) {
        const QRect room = screen->availableGeometry();
        at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - width())));
        if (at.y() + height() > room.bottom())
            at.setY(anchor->mapToGlobal(QPoint(0, 0)).y() - height() - 6);
    }
    move(at);
    show();
}

void MacHabitMonthPopover::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    placeMonth();
}

void MacHabitMonthPopover::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (m_onClose)
        m_onClose();
}

void MacHabitMonthPopover::placeMonth()
{
    const Calendar calendar = Calendar::current();
    const Date open = currentOpenDay();
    m_knownOpenDay = open;
    m_visibleMonth = MacHabitMonthRules::placedMonth(open, m_pageDay, m_habit, calendar);
    reloadMonthDays();
}

void MacHabitMonthPopover::reloadMonthDays()
{
    if (!m_readDays) {
        refresh();
        return;
    }
    const auto read = m_readDays(m_habit.id);
    m_lastReadFailed = !read;
    if (read) {
        // The check-ins of the shown month only; a failed read keeps the days shown.
        const Calendar calendar = Calendar::current();
        std::set<Date> days;
        for (const Date day : read.value()) {
            const Date start = calendar.startOfDay(day);
            if (calendar.isDate(start, m_visibleMonth, CalendarComponent::month))
                days.insert(start);
        }
        m_monthDays = std::move(days);
    }
    refresh();
}

void MacHabitMonthPopover::setVisibleMonth(Date month)
{
    if (month == m_visibleMonth)
        return;
    m_visibleMonth = month;
    reloadMonthDays();
}

void MacHabitMonthPopover::page(int months)
{
    if (const auto moved = MacHabitMonthRules::pagedMonth(m_visibleMonth, months, currentOpenDay(), m_habit,
                                                          Calendar::current()))
        setVisibleMonth(*moved);
}

void MacHabitMonthPopover::goToCurrentMonth() { setVisibleMonth(monthStart(currentOpenDay(), Calendar::current())); }

void MacHabitMonthPopover::followOpenDay()
{
    const Date open = currentOpenDay();
    const Date target = MacHabitMonthRules::followedMonth(m_visibleMonth, m_knownOpenDay, open, m_habit, Calendar::current());
    m_knownOpenDay = open;
    if (target != m_visibleMonth)
        setVisibleMonth(target);
    else
        refresh(); // the open day's wash and the dimmed days move on
}

QString MacHabitMonthPopover::monthTitle() const
{
    return macFormattedDate(m_visibleMonth, QStringLiteral("MMMMyyyy"), Locale::current());
}

void MacHabitMonthPopover::refresh()
{
    const Calendar calendar = Calendar::current();
    const Date open = currentOpenDay();
    m_title->setText(monthTitle());
    m_title->setAccessibleName(monthTitle());
    m_pill->setVisible(MacHabitMonthRules::showsTodayPill(m_visibleMonth, open, m_habit, calendar));
    m_paging->forward()->setEnabled(MacHabitMonthRules::canGoForward(m_visibleMonth, open, m_habit, calendar));
    m_head->arrange();
    m_head->updateGeometry();
    m_grid->setInputs({m_visibleMonth, m_monthDays, 30, m_habit.scheduledWeekdays});
    if (isVisible())
        adjustSize();
}

} // namespace tev
