#include "TevMac/Kit/TevPressableCardStyle.h"

#include "TevMac/Kit/MacAnimatedValue.h"
#include "TevMac/Kit/MacMotion.h"

#include <QAbstractButton>
#include <QPainter>

namespace tev {

TevPressableCardStyle* TevPressableCardStyle::apply(QAbstractButton* button)
{
    auto* style = new TevPressableCardStyle(button);
    button->setGraphicsEffect(style);
    return style;
}

TevPressableCardStyle::TevPressableCardStyle(QAbstractButton* button) : QGraphicsEffect(button)
{
    m_press = new MacAnimatedValue(button, 0);
    m_press->setParent(this);
    m_press->onChange = [this](double) { update(); };
    const auto follow = [this](bool pressed) { m_press->animateTo(pressed ? 1 : 0, MacAnimation::spring(0.28, 0.8)); };
    connect(button, &QAbstractButton::pressed, this, [follow] { follow(true); });
    connect(button, &QAbstractButton::released, this, [follow] { follow(false); });
}

double TevPressableCardStyle::pressAmount() const
{
    return m_press->value();
}

void TevPressableCardStyle::draw(QPainter* painter)
{
    const double amount = pressAmount();
    if (amount == 0) {
        drawSource(painter);
        return;
    }
    QPoint offset;
    const QPixmap card = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::PadToEffectiveBoundingRect);
    const QRectF bounds(offset, card.deviceIndependentSize());
    painter->save();
    painter->setOpacity(painter->opacity() * opacity());
    painter->translate(bounds.center());
    painter->scale(scale(), scale());
    painter->translate(-bounds.center());
    painter->drawPixmap(offset, card);
    painter->restore();
}

} // namespace tev
