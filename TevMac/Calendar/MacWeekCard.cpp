#include "TevMac/Calendar/MacWeekCard.h"

#include "Platform/Foundation/Locale.h"
#include "TevMac/Kit/MacKitAccessible.h"
#include "TevMac/Kit/MacKitPainting.h"
#include "TevMac/Kit/MacKitStyles.h"
#include "TevMac/Kit/MacKitText.h"
#include "TevMac/Kit/MacMotion.h"
#include "TevMac/Kit/TevFontMemo.h"
#include "TevMac/Models/ModelText.h"
#include "TevMac/Theme/ThemeShapeStyles.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QDragEnterEvent>
#include <QFontMetricsF>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace tev {

namespace {

QFont headWeekdayFont() { return TevFontMemo::system(12, TevFontMemo::Weight::semibold); }
QFont headNumberFont()
{
    return TevFontMemo::font(TevFontMemo::Design::monospacedDigits, 22, TevFontMemo::Weight::semibold);
}

constexpr double headInset = 3;
constexpr double headSpacing = 5;
constexpr double numberHeight = 32;
constexpr double headBottom = 9;

} // namespace

QString weekCardDayText(Date day, Date openDay, const Calendar& calendar)
{
    const bool otherYear = calendar.component(CalendarComponent::year, day) != calendar.component(CalendarComponent::year, openDay);
    return macFormattedDate(day, otherYear ? QStringLiteral("EEEEMMMMdy") : QStringLiteral("EEEEMMMMd"), Locale::current());
}

// ---- Head ----------------------------------------------------------------------------------

MacWeekCardHead::MacWeekCardHead(Date day, bool isToday, const Calendar& calendar, QWidget* parent)
    : QWidget(parent), m_isToday(isToday)
{
    m_weekday = calendar.shortWeekdaySymbols().value(calendar.component(CalendarComponent::weekday, day) - 1);
    m_number = QLocale().toString(calendar.component(CalendarComponent::day, day));
    setToolTip(QCoreApplication::translate("MacWeekCard", "Open day",
                                           "Opens the day's page: the tooltip on a Week card's head"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QRectF MacWeekCardHead::numberFrame() const
{
    const double weekdayWidth = std::ceil(QFontMetricsF(headWeekdayFont()).horizontalAdvance(m_weekday));
    const double numberWidth = std::ceil(QFontMetricsF(headNumberFont()).horizontalAdvance(m_number));
    const double width = m_isToday ? std::max(32.0, numberWidth + 16) : numberWidth;
    return {headInset + weekdayWidth + headSpacing, headInset, width, numberHeight};
}

QSize MacWeekCardHead::sizeHint() const
{
    const QRectF number = numberFrame();
    return QSizeF(number.right() + headInset, number.bottom() + headBottom).toSize();
}

void MacWeekCardHead::paintEvent(QPaintEvent*)
{
    const auto env = ThemeEnvironmentValues::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF number = numberFrame();
    // The weekday and the number share the number's first baseline.
    const QFontMetricsF numberMetrics(headNumberFont());
    const double baseline = number.top() + (numberHeight - numberMetrics.height()) / 2 + numberMetrics.ascent();
    painter.setFont(headWeekdayFont());
    painter.setPen(macColor(m_isToday ? ThemeInkStyle{}.resolve(env) : ThemeInkMetaStyle{}.resolve(env)));
    painter.drawText(QPointF(headInset, baseline), m_weekday);
    if (m_isToday) {
        QPainterPath tile;
        tile.addRoundedRect(number, 8, 8);
        painter.fillPath(tile, macColor(ThemeTileStyle{0, false}.resolve(env)));
        painter.setPen(macColor(ThemeOnTileStyle{}.resolve(env)));
    } else {
        painter.setPen(macColor(ThemeInkStyle{}.resolve(env)));
    }
    painter.setFont(headNumberFont());
    painter.drawText(number, Qt::AlignCenter | Qt::TextSingleLine, m_number);
}

void MacWeekCardHead::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && onDoubleClick) {
        onDoubleClick();
        event->accept();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

// ---- Card ----------------------------------------------------------------------------------

MacWeekCard::MacWeekCard(Date day, bool isToday, const Calendar& calendar, Date openDay, Hooks hooks, QWidget* parent)
    : QWidget(parent), m_day(day), m_hooks(std::move(hooks)), m_wash(this, 0)
{
    setObjectName(QStringLiteral("weekCard"));
    setAcceptDrops(true);
    const QString name = weekCardDayText(day, openDay, calendar);
    setAccessibleName(name);
    macSetAccessible(this, MacAccessibleDescription::of(QAccessible::Grouping));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 6, 6, 6);
    column->setSpacing(0);
    m_head = new MacWeekCardHead(day, isToday, calendar, this);
    m_head->setAccessibleName(name);
    macSetAccessible(m_head, MacAccessibleDescription::of(QAccessible::StaticText));
    m_head->onDoubleClick = [this] {
        if (m_hooks.onOpenDay)
            m_hooks.onOpenDay();
    };
    column->addWidget(m_head);
    m_content = new QVBoxLayout;
    m_content->setContentsMargins(0, 0, 0, 0);
    m_content->setSpacing(2);
    column->addLayout(m_content);
    column->addStretch(1);
    m_wash.onChange = [this](double) { update(); };
}

void MacWeekCard::setMinimumCardHeight(int height) { setMinimumHeight(std::max(0, height)); }

void MacWeekCard::paintEvent(QPaintEvent*)
{
    if (m_wash.value() <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath face;
    face.addRoundedRect(QRectF(rect()), 12, 12);
    painter.fillPath(face, macColor(MacWashStyle{m_wash.value()}.resolve(ThemeEnvironmentValues::of(this))));
}

void MacWeekCard::setDropTarget(bool target)
{
    if (m_dropTarget == target)
        return;
    m_dropTarget = target;
    // The same ease under reduce motion: a wash fading is no motion.
    m_wash.animateTo(washTarget(), MacMotion::hover());
}

void MacWeekCard::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // The release that ends a double click is no click of its own.
    if (std::exchange(m_doubleClicked, false))
        return;
    if (rect().contains(event->position().toPoint()) && !(event->modifiers() & Qt::MetaModifier) && m_hooks.onPaperClick)
        m_hooks.onPaperClick();
}

void MacWeekCard::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    m_doubleClicked = true;
    if (m_hooks.onPaperDoubleClick)
        m_hooks.onPaperDoubleClick();
}

void MacWeekCard::contextMenuEvent(QContextMenuEvent* event)
{
    if (!m_hooks.fillPaperMenu)
        return;
    QMenu menu;
    m_hooks.fillPaperMenu(&menu);
    if (!menu.isEmpty())
        menu.exec(event->globalPos());
}

void MacWeekCard::dragEnterEvent(QDragEnterEvent* event)
{
    if (!MacPlanCardDrop::accepts(event->mimeData(), event->source()))
        return event->ignore();
    setDropTarget(!m_hooks.washesForDrag || m_hooks.washesForDrag());
    event->acceptProposedAction();
}

void MacWeekCard::dragMoveEvent(QDragMoveEvent* event)
{
    if (!MacPlanCardDrop::accepts(event->mimeData(), event->source()))
        return event->ignore();
    event->acceptProposedAction();
}

void MacWeekCard::dragLeaveEvent(QDragLeaveEvent*) { setDropTarget(false); }

bool MacWeekCard::takeDrop(const QMimeData* mime, const QObject* source)
{
    setDropTarget(false);
    const auto drop = MacPlanCardDrop::read(mime, source);
    return drop && m_hooks.onDrop && m_hooks.onDrop(*drop);
}

void MacWeekCard::dropEvent(QDropEvent* event)
{
    if (!takeDrop(event->mimeData(), event->source()))
        return event->ignore();
    // The row moved by the page's own actions: the source keeps nothing to remove.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

} // namespace tev
