#include "TevMac/Habits/MacHabitCalendarButton.h"

#include "TevMac/Kit/MacKitPainting.h"
#include "TevMac/Kit/MacKitStyles.h"
#include "TevMac/Kit/MacMetrics.h"
#include "TevMac/Kit/MacRowSurface.h"
#include "TevMac/Kit/MacSymbols.h"
#include "TevMac/Models/ModelText.h"
#include "TevMac/Theme/ThemeShapeStyles.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace tev {

namespace {
constexpr double restWash = 0.28;
constexpr double hoverWash = 0.38;
} // namespace

MacHabitCalendarButton::MacHabitCalendarButton(bool hasKeyboard, std::function<void()> action, QWidget* parent)
    : MacPlainButton(parent), m_hasKeyboard(hasKeyboard), m_wash(this, restWash)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    const QString label = ModelText::localized(QStringLiteral("Calendar"));
    setToolTip(label);
    setAccessibleName(label);
    if (action)
        connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
}

void MacHabitCalendarButton::setHasKeyboard(bool hasKeyboard)
{
    m_hasKeyboard = hasKeyboard;
    update();
}

QSize MacHabitCalendarButton::sizeHint() const
{
    const int side = int(std::ceil(MacMetrics::habitCalendarButtonSide()));
    return QSize(side, side);
}

QPainterPath MacHabitCalendarButton::hitShape() const
{
    QPainterPath circle;
    circle.addEllipse(QRectF(rect()));
    return circle;
}

void MacHabitCalendarButton::stateChanged()
{
    // The hover ease, the same curve under reduce motion.
    m_wash.animateTo(isHot() ? hoverWash : restWash, MacMotion::hover());
    update();
}

void MacHabitCalendarButton::paintFace(QPainter& painter)
{
    const ThemeEnvironmentValues env = themeEnvironment();
    // The halo reaches 3 points past the circle, which then draws that much smaller inside it.
    QRectF circle(rect());
    if (m_hasKeyboard) {
        circle.adjust(3, 3, -3, -3);
        macPaintKeyboardHalo(painter, this, circle, circle.width() / 2);
    }
    const bool firm = m_wash.target() > restWash;
    painter.setBrush(macColor(MacControlWashStyle{m_wash.value(), firm}.resolve(env)));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(circle);
    macPaintContrastEdge(painter, this, circle, MacShape{});
    const double side = macSymbolSide(13);
    macPaintSymbol(painter, QStringLiteral("calendar"),
                   QRectF(circle.center().x() - side / 2, circle.center().y() - side / 2, side, side),
                   macColor(ThemeInkStyle{}.resolve(env)));
}

} // namespace tev
