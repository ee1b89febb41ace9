#include "TevMac/Calendar/MacMiniPlanTile.h"

#include "TevMac/Kit/MacKitAccessible.h"
#include "TevMac/Kit/MacKitPainting.h"
#include "TevMac/Kit/MacSymbols.h"
#include "TevMac/Models/ModelText.h"
#include "TevMac/Theme/ThemeShapeStyles.h"

#include <QPainter>

namespace tev {

namespace {
void paintTile(QPainter& painter, const QWidget* widget, const QRectF& square, bool dimmed, const QString& symbol)
{
    const ThemeEnvironmentValues env = ThemeEnvironmentValues::of(widget);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(macColor(ThemeTileStyle{0, dimmed}.resolve(env)));
    painter.drawPath(macRoundedRect(square, 3));
    if (!symbol.isEmpty()) {
        const double s = 6.5;
        macPaintSymbol(painter, symbol, QRectF(square.center() - QPointF(s / 2, s / 2), QSizeF(s, s)),
                       macColor(ThemeOnTileStyle{}.resolve(env)));
    }
}
} // namespace

MacMiniPlanTile::MacMiniPlanTile(const QString& title, bool completed, QWidget* parent)
    : QAbstractButton(parent), m_title(title), m_completed(completed)
{
    macInstallMonthAccessibility();
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    setFixedSize(sizeHint());
    refreshTexts();
}

void MacMiniPlanTile::setTitle(const QString& title)
{
    if (m_title == title)
        return;
    m_title = title;
    refreshTexts();
}

void MacMiniPlanTile::setCompleted(bool completed)
{
    if (m_completed == completed)
        return;
    m_completed = completed;
    refreshTexts();
    update();
}

void MacMiniPlanTile::refreshTexts()
{
    setToolTip(ModelText::localized(m_completed ? QStringLiteral("Uncomplete") : QStringLiteral("Complete")));
    setAccessibleName(macCompletionToggleTexts(m_title, m_completed).label);
}

QRectF MacMiniPlanTile::squareRect() const
{
    // 4 points of the hit square's 19 lie before the tile and 5 after it, so a press 4 points
    // outside the tile's edge still lands on it, and one 5 points outside does not.
    return {4, 4, side, side};
}

QString MacMiniPlanTile::symbol() const
{
    if (!m_hovering)
        return {};
    return m_completed ? QStringLiteral("arrow.uturn.backward") : QStringLiteral("checkmark");
}

double MacMiniPlanTile::fillOpacity() const
{
    return ThemeTileStyle{0, m_completed && !m_hovering}.opacity(ThemeEnvironmentValues::of(this));
}

QString MacMiniPlanTile::monthAccessibleValue() const
{
    return ModelText::localized(m_completed ? QStringLiteral("Done") : QStringLiteral("Not done"));
}

QStringList MacMiniPlanTile::monthActionNames() const
{
    return {QAccessibleActionInterface::pressAction()};
}

void MacMiniPlanTile::monthDoAction(const QString& name)
{
    if (name == QAccessibleActionInterface::pressAction())
        click();
}

void MacMiniPlanTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintTile(painter, this, squareRect(), m_completed && !m_hovering, symbol());
}

void MacMiniPlanTile::enterEvent(QEnterEvent* event)
{
    m_hovering = true;
    update();
    QAbstractButton::enterEvent(event);
}

void MacMiniPlanTile::leaveEvent(QEvent* event)
{
    m_hovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}

bool MacMiniPlanTile::hitButton(const QPoint& pos) const
{
    const QRectF hit = squareRect().adjusted(-4.5, -4.5, 4.5, 4.5);
    return hit.contains(QPointF(pos));
}

MacMiniRepeatTile::MacMiniRepeatTile(QWidget* parent) : QWidget(parent)
{
    setFixedSize(sizeHint());
    macSetAccessible(this, MacAccessibleDescription::hidden());
}

void MacMiniRepeatTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintTile(painter, this, QRectF(rect()), false, QStringLiteral("repeat"));
}

} // namespace tev
