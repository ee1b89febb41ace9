#include "TevMac/Calendar/MacWeekRow.h"

#include "TevMac/Day/MacAllDayChips.h"
#include "TevMac/Day/MacDatePopover.h"
#include "TevMac/Day/MacPlanActions.h"
#include "TevMac/Day/MacPlanRow.h"
#include "TevMac/Day/MacPlanMovePicker.h"
#include "TevMac/Kit/MacAccessibilitySettings.h"
#include "TevMac/Kit/MacDoneSweep.h"
#include "TevMac/Kit/MacDragChip.h"
#include "TevMac/Kit/MacHabitRunMark.h"
#include "TevMac/Kit/MacKitAccessible.h"
#include "TevMac/Kit/MacKitPainting.h"
#include "TevMac/Kit/MacKitStyles.h"
#include "TevMac/Kit/MacMotion.h"
#include "TevMac/Kit/MacRowClicks.h"
#include "TevMac/Kit/MacTileBurst.h"
#include "TevMac/Kit/MacTrailReporters.h"
#include "TevMac/Kit/TevFontMemo.h"
#include "TevMac/Models/CivilDay.h"
#include "TevMac/Store/OpenDay.h"
#include "TevMac/Theme/ThemeShapeStyles.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QEnterEvent>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QLineF>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace tev {

namespace {

constexpr double tileSide = 18;
constexpr double faceSpacing = 5;
constexpr double inlineSpacing = 6;
constexpr double horizontalPadding = 3;
constexpr double radius = 8;
// The tile's centre sits this far above the title's first baseline.
constexpr double tileAboveBaseline = 4.68;

QFont weekTitleFont() { return TevFontMemo::serif(14, TevFontMemo::Weight::regular); }
QFont weekTimeFont() { return TevFontMemo::system(11.5, TevFontMemo::Weight::regular); }

// An event's time: the struck ink once done, the meta ink otherwise, read when painting.
class MacWeekRowTime final : public QWidget {
public:
    explicit MacWeekRowTime(QWidget* parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        macSetAccessible(this, MacAccessibleDescription::hidden());
    }
    QString text;
    bool struck = false;

    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(weekTimeFont());
        return QSizeF(std::ceil(metrics.horizontalAdvance(text)), std::ceil(metrics.height())).toSize();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const auto env = ThemeEnvironmentValues::of(this);
        QPainter painter(this);
        painter.setFont(weekTimeFont());
        painter.setPen(struck ? MacStruckInkStyle{}.resolve(env).toQColor() : ThemeInkMetaStyle{}.resolve(env).toQColor());
        painter.drawText(rect(), Qt::AlignLeading | Qt::AlignTop | Qt::TextSingleLine, text);
    }
};

} // namespace

QString weekRowHelpText(const DayItem& item)
{
    if (const auto* event = item.asEvent())
        return MacAllDayChips::helpText(event->event);
    return item.asTodo()->title;
}

MacWeekRow::MacWeekRow(MacPlanActions& actions, DayItem item, Date day, QWidget* parent)
    : QWidget(parent), m_actions(actions), m_item(std::move(item)), m_day(day), m_wash(this, 0), m_focusInk(this, 0)
{
    // Event rows stand on ink: everything inside draws in its on-ink colours.
    TevOnInkKey::set(this, m_item.isEvent());
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_tile = new MacNumberTile(this);
    m_tile->setMetrics(MacNumberTile::Metrics::week());
    m_title = new MacDoneSweep(planItemTitle(m_item), false, this);
    m_title->setFont(weekTitleFont());
    m_title->setWraps(true);
    m_title->setMaxLines(3);
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    macSetAccessible(m_title, MacAccessibleDescription::hidden());
    m_time = new MacWeekRowTime(this);
    m_runMark = new MacHabitRunMark(0, this);
    m_runMark->setInk([](const QWidget* mark) { return ThemeInkMetaStyle{}.resolve(ThemeEnvironmentValues::of(mark)).toQColor(); });
    m_runMark->setAttribute(Qt::WA_TransparentForMouseEvents);
    macSetAccessible(m_runMark, MacAccessibleDescription::hidden());
    m_runMark->hide();
    setToolTip(weekRowHelpText(m_item));

    macInstallPlanAccessibility();
    connect(m_tile, &QAbstractButton::clicked, this, [this] {
        if (onToggle)
            onToggle();
    });
    connect(&m_actions, &MacPlanActions::moveRequestChanged, this, &MacWeekRow::moveRequestChanged);
    m_burst = new MacTileBurstSource(m_tile, MacTileBurstKey{m_item.id(), civilDay(Calendar::current().startOfDay(m_day))});
    m_wash.onChange = [this](double) { update(); };
    m_focusInk.onChange = [this](double) { update(); };
    refresh();
    refreshSurface(false);
    moveRequestChanged();
}

MacWeekRow::~MacWeekRow()
{
    if (m_lift)
        m_lift->unregisterFace(this);
    if (m_picker)
        m_picker->deleteLater();
}

MacPlanOccurrence MacWeekRow::occurrence() const { return MacPlanOccurrence::of(m_item, m_day); }

QString MacWeekRow::timeText() const
{
    if (const auto* event = m_item.asEvent())
        return event->event.timeLabel(m_day);
    return {};
}

void MacWeekRow::setNumber(std::optional<int> number)
{
    m_number = number;
    m_tile->setNumber(number);
    refresh();
}

void MacWeekRow::setIcon(std::optional<QString> icon) { m_tile->setIcon(std::move(icon)); }

void MacWeekRow::setCompleted(bool completed)
{
    if (m_completed == completed)
        return;
    m_completed = completed;
    refresh();
}

void MacWeekRow::setSelected(bool selected)
{
    m_selected = selected;
    refreshSurface(true);
    if (QAccessible::isActive()) {
        QAccessibleEvent changed(this, QAccessible::StateChanged);
        QAccessible::updateAccessibility(&changed);
    }
}

void MacWeekRow::setKeyFocused(bool focused)
{
    m_keyFocused = focused;
    refreshSurface(true);
}

void MacWeekRow::setRun(std::optional<int> run)
{
    m_run = m_item.isTodo() ? run : std::nullopt;
    refresh();
}

void MacWeekRow::setCarried(bool carried)
{
    if (m_carried == carried)
        return;
    m_carried = carried;
    if (carried) {
        m_carriedLook = new QGraphicsOpacityEffect(this);
        m_carriedLook->setOpacity(0.35);
        setGraphicsEffect(m_carriedLook);
    } else {
        setGraphicsEffect(nullptr); // deletes the effect
        m_carriedLook = nullptr;
    }
}

void MacWeekRow::setDragHandle(MacRowDragLift* lift, std::optional<MacRowDragHandle> handle)
{
    if (m_lift && (m_lift != lift || !handle))
        m_lift->unregisterFace(this);
    m_lift = handle ? lift : nullptr;
    if (!m_lift)
        return;
    QPointer<MacWeekRow> self(this);
    m_lift->registerFace(this, std::move(*handle), [self] { return self ? self->dragPicture() : QPixmap(); });
}

QPixmap MacWeekRow::dragPicture() const
{
    MacDragChip::Options options;
    options.font = TevFontMemo::serif(14, TevFontMemo::Weight::regular);
    options.horizontalPadding = 10;
    options.verticalPadding = 6;
    options.cornerRadius = 8;
    options.onInk = false;
    MacDragChip chip(planItemTitle(m_item), ThemeEnvironmentValues::of(this).appTheme, options);
    chip.adjustSize();
    return chip.pixmap();
}

// ---- Surface -------------------------------------------------------------------------------

double MacWeekRow::washTarget() const
{
    if (m_selected)
        return m_keyFocused && isActiveWindow() ? 0.4 : 0.28;
    return m_hovering ? 0.2 : 0;
}

double MacWeekRow::focusInkTarget() const { return m_keyFocused && m_selected && isActiveWindow() ? 0.1 : 0; }

void MacWeekRow::refreshSurface(bool animated)
{
    // The same ease under reduce motion: a wash fading is no motion.
    m_wash.animateTo(washTarget(), MacMotion::hover(), animated);
    m_focusInk.animateTo(focusInkTarget(), MacMotion::hover(), animated);
    update();
}

void MacWeekRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ThemeEnvironmentValues env = ThemeEnvironmentValues::of(this);
    const double outer = m_item.isEvent() ? 1 : 0;
    const QRectF surface = QRectF(rect()).adjusted(0, outer, 0, -outer);
    QPainterPath shape;
    shape.addRoundedRect(surface, radius, radius);
    if (m_item.isEvent())
        painter.fillPath(shape, macColor(ThemeInkSurfaceStyle{}.resolve(env)));
    painter.fillPath(shape, macColor(MacWashStyle{m_wash.value()}.resolve(env)));
    painter.fillPath(shape, macColor(ThemeInkStyle{}.resolve(env).withOpacity(m_focusInk.value())));
    if (m_selected && macContrastEdgeDraws(true, macShowsButtonShapes(this), env.increasedContrast)) {
        painter.setPen(QPen(macColor(ThemeInkMetaStyle{}.resolve(env)), 1));
        QPainterPath edge;
        edge.addRoundedRect(surface.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
        painter.drawPath(edge);
    }
}

void MacWeekRow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange)
        refreshSurface(true);
}

// ---- Layout --------------------------------------------------------------------------------

int MacWeekRow::place(int width, bool apply) const
{
    const bool onInk = m_item.isEvent();
    const double outer = onInk ? 1 : 0;
    const double inner = onInk ? 3 : 5;
    const double top = outer + inner;
    const double left = horizontalPadding;
    const double textLeft = left + tileSide + faceSpacing;
    const double available = std::max(1.0, width - horizontalPadding - textLeft);
    const QFontMetricsF titleMetrics(weekTitleFont());
    // The title comes down when its first baseline would put the tile above the row's top.
    const double titleTop = top + std::max(0.0, tileSide / 2 + tileAboveBaseline - titleMetrics.ascent());
    const double tileTop = titleTop + titleMetrics.ascent() - tileAboveBaseline - tileSide / 2;
    double bottom = tileTop + tileSide;

    const QString time = timeText();
    const QString title = planItemTitle(m_item);
    double titleWidth = available;
    std::optional<QRectF> timeFrame;
    std::optional<QRectF> runFrame;
    if (!time.isEmpty()) {
        const QFontMetricsF timeMetrics(weekTimeFont());
        const double timeWidth = std::ceil(timeMetrics.horizontalAdvance(time));
        const double oneLine = std::ceil(titleMetrics.horizontalAdvance(title)) + inlineSpacing + timeWidth;
        m_timeInline = oneLine <= available;
        if (m_timeInline) {
            titleWidth = available - inlineSpacing - timeWidth;
            // On the title's first baseline, at the trailing edge of the line.
            const double baseline = titleTop + titleMetrics.ascent();
            timeFrame = QRectF(textLeft + available - timeWidth, baseline - timeMetrics.ascent(), timeWidth,
                               std::ceil(timeMetrics.height()));
        }
    } else if (m_run) {
        const QSize mark = m_runMark->sizeHint();
        titleWidth = std::max(1.0, available - inlineSpacing - mark.width());
        const double baseline = titleTop + titleMetrics.ascent();
        runFrame = QRectF(textLeft + available - mark.width(), baseline - mark.height() + 3, mark.width(), mark.height());
    }
    const int titleHeight = m_title->heightForWidth(int(titleWidth));
    bottom = std::max(bottom, titleTop + titleHeight);
    if (!time.isEmpty() && !m_timeInline) {
        const QFontMetricsF timeMetrics(weekTimeFont());
        timeFrame = QRectF(textLeft, titleTop + titleHeight + 1, std::min(available, std::ceil(timeMetrics.horizontalAdvance(time))),
                           std::ceil(timeMetrics.height()));
        bottom = std::max(bottom, timeFrame->bottom());
    }
    if (timeFrame)
        bottom = std::max(bottom, timeFrame->bottom());
    if (apply) {
        m_tile->setGeometry(QRectF(left, tileTop, tileSide, tileSide).toAlignedRect());
        m_title->setGeometry(QRectF(textLeft, titleTop, titleWidth, titleHeight).toRect());
        m_time->setVisible(timeFrame.has_value());
        if (timeFrame)
            m_time->setGeometry(timeFrame->toAlignedRect());
        m_runMark->setVisible(runFrame.has_value());
        if (runFrame)
            m_runMark->setGeometry(runFrame->toAlignedRect());
    }
    return int(std::ceil(bottom + inner + outer));
}

int MacWeekRow::heightForWidth(int width) const { return place(width, false); }

QSize MacWeekRow::sizeHint() const
{
    const int width = std::max(this->width(), 120);
    return {width, heightForWidth(width)};
}

QSize MacWeekRow::minimumSizeHint() const { return {int(horizontalPadding * 2 + tileSide + faceSpacing + 20), heightForWidth(width())}; }

void MacWeekRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place(width(), true);
    // The size hints are measured at the row's width: a layout that cached them at an older
    // width (a row is first measured before it is placed) or whose height leaves the title
    // short asks again.
    if (event->oldSize().width() != width() || heightForWidth(width()) != height())
        updateGeometry();
}

void MacWeekRow::refresh()
{
    m_tile->setCompleted(m_completed);
    m_title->setDone(m_completed);
    auto* time = static_cast<MacWeekRowTime*>(m_time);
    time->text = timeText();
    time->struck = m_completed;
    time->update();
    if (m_run)
        m_runMark->setRun(*m_run);
    const QString title = planItemTitle(m_item);
    setAccessibleName(MacPlanRow::accessibilityLabel(m_number, title));
    macCompletionToggleAccessibility(m_tile, title, m_completed);
    if (QAccessible::isActive()) {
        QAccessibleEvent changed(this, QAccessible::ValueChanged);
        QAccessible::updateAccessibility(&changed);
    }
    place(width(), true);
    updateGeometry();
}

// ---- Accessibility -------------------------------------------------------------------------

QString MacWeekRow::planAccessibleValue() const
{
    const std::optional<QString> time = m_item.isEvent() ? std::optional<QString>(timeText()) : std::nullopt;
    return MacPlanRow::accessibilityValue(m_item.isEvent(), time, m_completed, m_run);
}

QStringList MacWeekRow::planActionNames() const
{
    return macMenuActionNames(fillMenu);
}

void MacWeekRow::planDoAction(const QString& name)
{
    if (name == QAccessibleActionInterface::pressAction()) {
        if (onSelect)
            onSelect(MacRowClick::plain);
        return;
    }
    macDoMenuAction(fillMenu, name);
}

void MacWeekRow::contextMenuEvent(QContextMenuEvent* event)
{
    QPointer<MacWeekRow> self(this);
    if (onContextSelect)
        onContextSelect();
    if (!self || !fillMenu)
        return;
    QMenu menu;
    fillMenu(&menu);
    if (!menu.isEmpty())
        menu.exec(event->globalPos());
}

// ---- Clicks --------------------------------------------------------------------------------

// The row acts on the release of a press that stayed within the drag distance: a press that
// moves on is the lift's drag, never a click, so nothing opens under a drop.
void MacWeekRow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressAt = event->position();
}

void MacWeekRow::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressAt && QLineF(*m_pressAt, event->position()).length() >= MacRowDragLift::threshold)
        m_pressAt.reset();
    QWidget::mouseMoveEvent(event);
}

void MacWeekRow::mouseReleaseEvent(QMouseEvent* event)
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
    // Meta plays the other platform's Control: the context menu answers it.
    if (modifiers & Qt::MetaModifier)
        return;
    const MacRowClick kind = (modifiers & Qt::ControlModifier) ? MacRowClick::toggle
                             : (modifiers & Qt::ShiftModifier) ? MacRowClick::extend
                                                               : MacRowClick::plain;
    QPointer<MacWeekRow> self(this);
    if (onSelect)
        onSelect(kind);
    // Selecting may rebuild the card; the open goes through the callback kept here.
    if (kind == MacRowClick::plain && self && onOpen)
        onOpen();
}

void MacWeekRow::mouseDoubleClickEvent(QMouseEvent*)
{
    // The first click has opened the item already; the second press is no click of its own.
    m_pressAt.reset();
}

void MacWeekRow::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    m_hovering = true;
    refreshSurface(true);
}

void MacWeekRow::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    m_hovering = false;
    refreshSurface(true);
}

// ---- Day picker ----------------------------------------------------------------------------

void MacWeekRow::moveRequestChanged()
{
    if (!m_actions.isMoveTarget(m_item, m_day)) {
        closePicker();
        return;
    }
    if (m_picker)
        return;
    m_picker = macShowPlanMovePicker(this, m_actions, MacPlanOccurrence::of(m_item, m_day), pickerFactory);
}

void MacWeekRow::closePicker()
{
    if (m_picker) {
        m_picker->close();
        m_picker = nullptr;
    }
}

} // namespace tev
