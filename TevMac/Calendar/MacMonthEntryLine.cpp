#include "TevMac/Calendar/MacMonthEntryLine.h"

#include "TevMac/Calendar/MacMiniPlanTile.h"
#include "TevMac/Calendar/MacMonthLensRules.h"
#include "TevMac/Day/MacPlanActions.h"
#include "TevMac/Day/MacPlanMenus.h"
#include "TevMac/Day/MacPlanMovePicker.h"
#include "TevMac/Kit/MacDoneSweep.h"
#include "TevMac/Kit/MacDragChip.h"
#include "TevMac/Kit/MacKitPainting.h"
#include "TevMac/Kit/MacKitStyles.h"
#include "TevMac/Kit/MacRowClicks.h"
#include "TevMac/Kit/MacTileBurst.h"
#include "TevMac/Kit/TevFontMemo.h"
#include "TevMac/Models/ModelText.h"
#include "TevMac/Theme/ThemeShapeStyles.h"

#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QLineF>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

namespace tev {

namespace {
QFont titleFont()
{
    return TevFontMemo::serif(13, TevFontMemo::Weight::regular);
}
QFont timeFont()
{
    return TevFontMemo::system(11, TevFontMemo::Weight::medium);
}
} // namespace

MacMonthEntryLine::MacMonthEntryLine(MacMonthEntry entry, Date day, MacMonthCellHost host, QWidget* parent)
    : QWidget(parent), m_entry(std::move(entry)), m_day(Calendar::current().startOfDay(day)), m_host(std::move(host))
{
    macInstallMonthAccessibility();
    setAttribute(Qt::WA_Hover);
    setFixedHeight(int(height));
    rebuild();
}

MacMonthEntryLine::~MacMonthEntryLine()
{
    if (m_host.lift)
        m_host.lift->unregisterFace(this);
    closePicker();
}

void MacMonthEntryLine::setEntry(MacMonthEntry entry, MacMonthCellHost host)
{
    m_entry = std::move(entry);
    m_host = std::move(host);
    rebuild();
}

void MacMonthEntryLine::setShows(bool showsTime, bool showsTile)
{
    if (m_showsTime == showsTime && m_showsTile == showsTile)
        return;
    m_showsTime = showsTime;
    m_showsTile = showsTile;
    rebuild();
}

void MacMonthEntryLine::setAnchorsPopovers(bool anchors)
{
    if (m_anchorsPopovers == anchors)
        return;
    m_anchorsPopovers = anchors;
    moveRequestChanged();
}

void MacMonthEntryLine::rebuild()
{
    setToolTip(m_entry.tooltip);
    setAccessibleName(m_entry.title);
    const bool wantsTile = m_entry.kind == MacMonthEntry::Kind::todo && m_showsTile;
    if (wantsTile && !m_tile) {
        m_tile = new MacMiniPlanTile(m_entry.title, m_entry.isCompleted, this);
        connect(m_tile, &QAbstractButton::clicked, this, &MacMonthEntryLine::toggleCompletion);
        m_burst = new MacTileBurstSource(m_tile, {});
        m_tile->show();
    } else if (!wantsTile && m_tile) {
        delete m_burst;
        m_burst = nullptr;
        delete m_tile;
        m_tile = nullptr;
    }
    if (m_tile) {
        m_tile->setTitle(m_entry.title);
        m_tile->setCompleted(m_entry.isCompleted);
        m_burst->setKey(MacTileBurstKey{m_entry.id, MacMonthLensRules::civilDate(m_day, Calendar::current())});
        layoutTile();
    }

    disconnect(m_moveWatch);
    disconnect(m_carryWatch);
    if (m_host.actions)
        m_moveWatch = connect(m_host.actions, &MacPlanActions::moveRequestChanged, this, &MacMonthEntryLine::moveRequestChanged);
    if (m_host.state)
        m_carryWatch = connect(m_host.state, &MacMonthCellState::carryingChanged, this, [this] {
            const bool carried = isCarried();
            if (carried != bool(graphicsEffect())) {
                if (carried) {
                    auto* effect = new QGraphicsOpacityEffect(this);
                    effect->setOpacity(0.35);
                    setGraphicsEffect(effect);
                } else {
                    setGraphicsEffect(nullptr);
                }
            }
        });
    registerDrag();
    moveRequestChanged();
    update();
}

void MacMonthEntryLine::layoutTile()
{
    // The tile's square stands at the line's inset; its larger hit square reaches around it.
    if (m_tile)
        m_tile->move(int(inset - m_tile->squareRect().left()), int((height - MacMiniPlanTile::hitSide) / 2));
}

void MacMonthEntryLine::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutTile();
}

MacPlanOccurrence MacMonthEntryLine::occurrence() const
{
    return MacPlanOccurrence{m_entry.id, m_day, m_entry.event};
}

std::optional<DayItem> MacMonthEntryLine::item() const
{
    return m_host.item ? m_host.item(occurrence()) : std::nullopt;
}

std::optional<QString> MacMonthEntryLine::dragPayload() const
{
    if (m_entry.kind == MacMonthEntry::Kind::allDay || m_entry.isCompleted
        || (m_entry.kind == MacMonthEntry::Kind::timed && !m_entry.allowsModifications))
        return std::nullopt;
    return occurrence().occurrenceId(Calendar::current());
}

bool MacMonthEntryLine::isCarried() const
{
    const auto carrying = m_host.carrying();
    return carrying && *carrying == occurrence();
}

void MacMonthEntryLine::registerDrag()
{
    if (!m_host.lift)
        return;
    const std::optional<QString> payload = dragPayload();
    if (!payload) {
        m_host.lift->unregisterFace(this);
        return;
    }
    MacRowDragHandle handle;
    handle.id = *payload;
    handle.draggingId.get = [host = m_host]() -> std::optional<QString> {
        const auto carrying = host.carrying();
        return carrying ? std::optional<QString>(carrying->occurrenceId(Calendar::current())) : std::nullopt;
    };
    handle.draggingId.set = [host = m_host](std::optional<QString> id) {
        host.setCarrying(id ? MacPlanOccurrence::fromId(*id, Calendar::current()) : std::nullopt);
    };
    m_host.lift->unregisterFace(this);
    // The drag travels as a chip of the title in the 13-point serif.
    QPointer<MacMonthEntryLine> self(this);
    m_host.lift->registerFace(this, std::move(handle), [self]() -> QPixmap {
        if (!self)
            return {};
        MacDragChip::Options options;
        options.font = TevFontMemo::serif(13, TevFontMemo::Weight::regular);
        MacDragChip chip(self->m_entry.title, ThemeEnvironmentValues::of(self).appTheme, options);
        chip.adjustSize();
        return chip.pixmap();
    });
}

QString MacMonthEntryLine::shownTime() const
{
    if (m_entry.kind != MacMonthEntry::Kind::timed || !m_showsTime || !m_entry.timeLabel)
        return {};
    return *m_entry.timeLabel;
}

double MacMonthEntryLine::contentLeft() const
{
    return inset + (m_tile ? MacMiniPlanTile::side + spacing : 0);
}

QSize MacMonthEntryLine::sizeHint() const
{
    double width = contentLeft() + QFontMetricsF(titleFont()).horizontalAdvance(m_entry.title) + inset;
    if (const QString time = shownTime(); !time.isEmpty())
        width += QFontMetricsF(timeFont()).horizontalAdvance(time) + spacing;
    return {int(std::ceil(width)), int(height)};
}

void MacMonthEntryLine::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ThemeEnvironmentValues env = ThemeEnvironmentValues::of(this);
    if (m_hovering) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(macColor(MacWashStyle{0.2}.resolve(env)));
        painter.drawPath(macRoundedRect(QRectF(rect()), 5));
    }
    double x = contentLeft();
    const double right = width() - inset;
    if (const QString time = shownTime(); !time.isEmpty()) {
        painter.setFont(timeFont());
        painter.setPen(m_entry.isCompleted ? macColor(MacStruckInkStyle{}.resolve(env))
                                           : macColor(ThemeInkMetaStyle{}.resolve(env)));
        const double w = QFontMetricsF(timeFont()).horizontalAdvance(time);
        painter.drawText(QRectF(x, 0, w + 1, height), Qt::AlignLeft | Qt::AlignVCenter, time);
        x += w + spacing;
    }
    if (x < right) {
        painter.setFont(titleFont());
        painter.setPen(macColor(ThemeInkReadStyle{}.resolve(env)));
        painter.setOpacity(macStruckDimOpacity(m_entry.isCompleted, env.increasedContrast));
        const QString shown = QFontMetricsF(titleFont()).elidedText(m_entry.title, Qt::ElideRight, right - x);
        painter.drawText(QRectF(x, 0, right - x, height), Qt::AlignLeft | Qt::AlignVCenter, shown);
    }
}

void MacMonthEntryLine::enterEvent(QEnterEvent* event)
{
    m_hovering = true;
    update();
    QWidget::enterEvent(event);
}

void MacMonthEntryLine::leaveEvent(QEvent* event)
{
    m_hovering = false;
    update();
    QWidget::leaveEvent(event);
}

void MacMonthEntryLine::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressAt = event->position();
}

void MacMonthEntryLine::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressAt && QLineF(*m_pressAt, event->position()).length() >= MacRowDragLift::threshold)
        m_pressAt.reset();
    QWidget::mouseMoveEvent(event);
}

void MacMonthEntryLine::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const auto pressAt = std::exchange(m_pressAt, std::nullopt);
    if (!pressAt || QLineF(*pressAt, event->position()).length() >= MacRowDragLift::threshold
        || !rect().contains(event->position().toPoint()))
        return;
    QPointer<MacMonthEntryLine> self(this);
    macRouteRowClick(
        macClassifyRowClick(event),
        [&](MacRowClick kind) {
            if (onSelect)
                onSelect();
            // Selecting may redraw the cell; the line may be gone by now.
            if (self && kind == MacRowClick::plain)
                self->openLine();
        },
        [] {});
}

void MacMonthEntryLine::mouseDoubleClickEvent(QMouseEvent*)
{
    // The first click has opened the item already; the second press adds nothing.
    m_pressAt.reset();
}

void MacMonthEntryLine::openLine()
{
    const std::optional<DayItem> found = item();
    if (!found || !m_host.actions)
        return;
    if (m_host.onLineOpened)
        m_host.onLineOpened();
    m_host.actions->openEditor(*found, m_day);
}

void MacMonthEntryLine::toggleCompletion()
{
    const std::optional<DayItem> found = item();
    if (!found || !m_host.actions)
        return;
    // The drawn state decides the direction; the plan actions announce only a change they made.
    m_host.actions->toggleCompletion(*found, m_entry.isCompleted, m_day);
}

bool MacMonthEntryLine::fillMenu(QMenu* menu)
{
    const std::optional<DayItem> found = item();
    if (!found || !m_host.actions)
        return false;
    if (m_entry.kind != MacMonthEntry::Kind::allDay) {
        MacPlanMenus::QuickMenuOptions options;
        if (onOpenDay)
            options.openDayPage = MacPlanOpenDayAction{[open = onOpenDay](const QDate& date) {
                open(MacMonthLensRules::dayOf(date, Calendar::current()));
            }};
        const Date day = m_day;
        MacPlanMenus::fillQuickMenu(menu, *m_host.actions, *found, m_entry.isCompleted, m_day,
                                    [actives = m_host.actives, day] { return actives ? actives(day) : std::vector<DayItem>(); },
                                    options);
        return !menu->isEmpty();
    }
    if (const DayItem::Event* event = found->asEvent()) {
        QPointer<MacMonthEntryLine> self(this);
        menu->addAction(ModelText::localized(QStringLiteral("Show Details")), this, [self] {
            if (self)
                self->openLine();
        });
        menu->addAction(ModelText::localized(QStringLiteral("Open in Calendar")), this,
                        [actions = m_host.actions, shown = event->event] {
                            if (actions)
                                actions->openEventInCalendar(shown);
                        });
        return true;
    }
    return false;
}

void MacMonthEntryLine::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    if (fillMenu(&menu))
        menu.exec(event->globalPos());
    event->accept();
}

QString MacMonthEntryLine::monthAccessibleValue() const
{
    return m_entry.isCompleted ? ModelText::localized(QStringLiteral("Done")) : QString();
}

QStringList MacMonthEntryLine::monthActionNames() const
{
    QMenu menu;
    if (!const_cast<MacMonthEntryLine*>(this)->fillMenu(&menu))
        return {};
    QStringList names;
    for (QAction* action : menu.actions())
        if (!action->isSeparator() && !action->menu() && action->isEnabled())
            names.append(action->text().remove(QLatin1Char('&')));
    return names;
}

void MacMonthEntryLine::monthDoAction(const QString& name)
{
    QMenu menu;
    if (!fillMenu(&menu))
        return;
    for (QAction* action : menu.actions())
        if (!action->isSeparator() && action->text().remove(QLatin1Char('&')) == name) {
            action->trigger();
            return;
        }
}

void MacMonthEntryLine::moveRequestChanged()
{
    const std::optional<MacPlanMoveRequest> request =
        m_host.actions ? m_host.actions->moveRequest() : std::optional<MacPlanMoveRequest>();
    const bool shows = m_anchorsPopovers && request && request->occurrence == occurrence();
    if (!shows) {
        closePicker();
        return;
    }
    if (m_picker)
        return;
    m_picker = macShowPlanMovePicker(this, *m_host.actions, occurrence());
}

void MacMonthEntryLine::closePicker()
{
    if (m_picker)
        m_picker->close();
    m_picker = nullptr;
}

} // namespace tev
