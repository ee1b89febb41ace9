#include "TevMac/Day/MacPlanRow.h"

#include "TevMac/Day/MacPlanMovePicker.h"

#include "TevMac/Store/OpenDay.h"
#include "TevMac/Day/MacDatePopover.h"
#include "TevMac/Kit/MacTrailReporters.h"
#include "TevMac/Kit/MacDoneSweep.h"
#include "TevMac/Kit/MacHabitRunMark.h"
#include "TevMac/Kit/MacKitAccessible.h"
#include "TevMac/Kit/MacKitStyles.h"
#include "TevMac/Kit/MacRowClicks.h"
#include "TevMac/Kit/MacSymbols.h"
#include "TevMac/Kit/MacTileBurst.h"
#include "TevMac/Kit/TevFontMemo.h"
#include "TevMac/Models/ModelText.h"
#include "TevMac/Theme/ThemeShapeStyles.h"

#include <QAccessible>
#include <QEnterEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineF>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tev {

namespace {

QDate planRowQDate(Date day)
{
    const auto parts = Calendar::current().dateComponents(
        {CalendarComponent::year, CalendarComponent::month, CalendarComponent::day}, day);
    return QDate(parts.year.value_or(1), parts.month.value_or(1), parts.day.value_or(1));
}

} // namespace

// ---- Row -----------------------------------------------------------------------------------

MacPlanRow::MacPlanRow(MacPlanActions& actions, DayItem item, Date day, QWidget* parent)
    : QWidget(parent), m_actions(actions), m_item(std::move(item)), m_day(day)
{
    m_face = new MacPlanRowFace(planItemTitle(m_item), m_item.isEvent());
    m_tile = m_face->tile();
    m_title = m_face->title();
    m_runMark = m_face->runMark();
    m_surface = new MacRowSurface(m_face, 7, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_surface);

    macInstallPlanAccessibility();
    connect(m_tile, &QAbstractButton::clicked, this, [this] {
        if (onToggle)
            onToggle();
    });
    connect(&m_actions, &MacPlanActions::moveRequestChanged, this, &MacPlanRow::moveRequestChanged);
    m_burst = new MacTileBurstSource(m_tile, burstKey());
    refresh();
}

MacPlanRow::~MacPlanRow()
{
    if (m_lift)
        m_lift->unregisterFace(this);
    if (m_picker)
        m_picker->deleteLater();
}

void MacPlanRow::setItem(DayItem item, Date day, bool completed)
{
    const bool sameItem = item.id() == m_item.id() && day == m_day;
    m_item = std::move(item);
    m_day = day;
    m_completed = completed;
    if (!sameItem) {
        m_number = std::nullopt;
        m_run = std::nullopt;
        m_tile->setNumber(std::nullopt);
        m_tile->setIcon(std::nullopt);
        m_title->setDoneAtOnce(completed);
        m_burst->setKey(burstKey());
    }
    m_face->setTitle(planItemTitle(m_item), m_item.isEvent());
    moveRequestChanged();
    refresh();
}

MacTileBurstKey MacPlanRow::burstKey() const
{
    return MacTileBurstKey{m_item.id(), planRowQDate(Calendar::current().startOfDay(m_day))};
}

void MacPlanRow::setDragHandle(MacRowDragLift* lift, std::optional<MacRowDragHandle> handle)
{
    if (m_lift && (m_lift != lift || !handle))
        m_lift->unregisterFace(this);
    m_lift = handle ? lift : nullptr;
    if (m_lift)
        m_lift->registerFace(this, std::move(*handle));
}

void MacPlanRow::setNumber(std::optional<int> number)
{
    m_number = number;
    m_tile->setNumber(number);
    refresh();
}

void MacPlanRow::setIcon(std::optional<QString> icon) { m_tile->setIcon(std::move(icon)); }

void MacPlanRow::setCompleted(bool completed)
{
    m_completed = completed;
    refresh();
}

void MacPlanRow::setSelected(bool selected)
{
    m_state.isSelected = selected;
    refresh();
}

void MacPlanRow::setKeyFocused(bool focused)
{
    m_state.isKeyFocused = focused;
    refresh();
}

void MacPlanRow::setRun(std::optional<int> run)
{
    m_run = m_item.isTodo() ? run : std::nullopt;
    refresh();
}

QString MacPlanRow::trailingText() const
{
    if (const auto* event = m_item.asEvent())
        return event->event.timeLabel(m_day);
    return {};
}

void MacPlanRow::refresh()
{
    m_tile->setCompleted(m_completed);
    m_title->setDone(m_completed);
    m_surface->setState(m_state);
    m_face->setTrailingText(m_item.isEvent() ? std::optional<QString>(trailingText()) : std::nullopt,
                            m_completed && m_item.isEvent());
    // A mark that was hidden takes its run at once (it only rolls while shown).
    m_face->setRun(m_run);
    const QString title = planItemTitle(m_item);
    setAccessibleName(accessibilityLabel(m_number, title));
    if (QAccessible::isActive()) {
        QAccessibleEvent changed(this, QAccessible::ValueChanged);
        QAccessible::updateAccessibility(&changed);
    }
    macCompletionToggleAccessibility(m_tile, title, m_completed);
}

QString MacPlanRow::planAccessibleValue() const
{
    const std::optional<QString> time =
        m_item.isEvent() ? std::optional<QString>(m_item.asEvent()->event.timeLabel(m_day)) : std::nullopt;
    return accessibilityValue(m_item.isEvent(), time, m_completed, m_run);
}


QStringList MacPlanRow::planActionNames() const
{
    QStringList names {QAccessibleActionInterface::pressAction()};
    if (!fillMenu)
        return names;
    QMenu menu;
    fillMenu(&menu);
    std::vector<std::pair<QString, QAction*>> commands;
    macMenuCommands(&menu, {}, commands);
    for (const auto& [title, action] : commands)
        if (!names.contains(title))
            names << title;
    return names;
}

void MacPlanRow::planDoAction(const QString& name)
{
    if (name == QAccessibleActionInterface::pressAction()) {
        if (onSelect)
            onSelect(MacRowClick::plain);
        if (onOpen)
            onOpen();
        return;
    }
    if (!fillMenu)
        return;
    // The menu is built afresh, as a right-click would, and the named command runs.
    QMenu menu;
    fillMenu(&menu);
    std::vector<std::pair<QString, QAction*>> commands;
    macMenuCommands(&menu, {}, commands);
    for (const auto& [title, action] : commands)
        if (title == name) {
            action->trigger();
            return;
        }
}

QString MacPlanRow::accessibilityLabel(std::optional<int> number, const QString& title)
{
    if (!number)
        return title;
    return ModelText::format(QStringLiteral("%lld. %@"), {QString::number(*number), title});
}

QString MacPlanRow::accessibilityValue(bool isEvent, const std::optional<QString>& time, bool completed,
                                       std::optional<int> run)
{
    if (isEvent) {
        return ModelText::format(completed ? QStringLiteral("Event, %@, done") : QStringLiteral("Event, %@, not done"),
                                 {time.value_or(QString())});
    }
    QString value = ModelText::localized(completed ? QStringLiteral("To-do, done") : QStringLiteral("To-do, not done"));
    if (run)
        value += QStringLiteral(", ") + ModelText::format(ModelText::plural(QStringLiteral("%lld-day streak"), *run),
                                                          {QString::number(*run)});
    return value;
}

// ---- Clicks --------------------------------------------------------------------------------

// A row acts on the release of a press that stayed within the drag distance: a press that
// moves on is a drag (the lift takes it from there), never a click, so a row dragged by its
// title does not open its pop-up under the drop.
void MacPlanRow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressAt = event->position();
}

void MacPlanRow::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressAt && QLineF(*m_pressAt, event->position()).length() >= MacRowDragLift::threshold)
        m_pressAt.reset();
    QWidget::mouseMoveEvent(event);
}

void MacPlanRow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const auto pressAt = std::exchange(m_pressAt, std::nullopt);
    if (!pressAt || QLineF(*pressAt, event->position()).length() >= MacRowDragLift::threshold
        || !rect().contains(event->position().toPoint()))
        return;
    const auto modifiers = event->modifiers();
    // The Meta key plays the other platform's Control: the list's context menu answers it.
    if (modifiers & Qt::MetaModifier)
        return;
    const MacRowClick kind = (modifiers & Qt::ControlModifier) ? MacRowClick::toggle
                             : (modifiers & Qt::ShiftModifier) ? MacRowClick::extend
                                                               : MacRowClick::plain;
    if (onSelect)
        onSelect(kind);
    if (kind == MacRowClick::plain && onOpen)
        onOpen();
}

void MacPlanRow::mouseDoubleClickEvent(QMouseEvent*)
{
    // The first click of a double click has already opened the item; the second press is no
    // click of its own.
    m_pressAt.reset();
}

void MacPlanRow::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    m_state.hovering = true;
    refresh();
}

void MacPlanRow::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    m_state.hovering = false;
    refresh();
}

// ---- Day picker ----------------------------------------------------------------------------

void MacPlanRow::moveRequestChanged()
{
    const bool target = m_actions.isMoveTarget(m_item, m_day);
    if (!target) {
        closePicker();
        return;
    }
    if (m_picker)
        return;
    m_picker = macShowPlanMovePicker(this, m_actions, MacPlanOccurrence::of(m_item, m_day), pickerFactory);
}

void MacPlanRow::closePicker()
{
    if (m_picker) {
        m_picker->close();
        m_picker = nullptr;
    }
}

} // namespace tev
