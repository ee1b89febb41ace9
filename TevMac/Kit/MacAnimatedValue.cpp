#include "TevMac/Kit/MacAnimatedValue.h"

#include <QWidget>

namespace tev {

MacAnimatedValue::MacAnimatedValue(QWidget* widget, double initial)
    : QObject(widget), m_widget(widget), m_value(initial), m_target(initial)
{
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        setValue(m_from + (m_target - m_from) * m_motion.progressAt(v.toDouble()));
    });
}

void MacAnimatedValue::animateTo(double target, const MacAnimation& animation, bool animated)
{
    if (target == m_target && (isAnimating() || m_value == target))
        return;
    m_target = target;
    m_animation.stop();
    // Nothing on screen to move: take the new value at once.
    if (!animated || !m_widget || !m_widget->isVisible()) {
        setValue(target);
        return;
    }
    m_from = m_value;
    m_motion = animation;
    animation.apply(m_animation);
    m_animation.start();
}

void MacAnimatedValue::jumpTo(double target)
{
    m_animation.stop();
    m_target = target;
    setValue(target);
}

void MacAnimatedValue::setValue(double v)
{
    if (v == m_value)
        return;
    m_value = v;
    if (onChange)
        onChange(v);
    if (m_widget)
        m_widget->update();
}

} // namespace tev
