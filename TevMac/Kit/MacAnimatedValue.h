#pragma once

#include "TevMac/Kit/MacMotion.h"

#include <QObject>
#include <QVariantAnimation>
#include <functional>

class QWidget;

namespace tev {

// A number a kit widget draws with (a wash opacity, a knob position) that moves to each new
// target with a named animation and repaints its widget as it goes.
class MacAnimatedValue : public QObject {
    Q_OBJECT
public:
    MacAnimatedValue(QWidget* widget, double initial);

    double value() const { return m_value; }
    double target() const { return m_target; }
    bool isAnimating() const { return m_animation.state() == QAbstractAnimation::Running; }

    // Moves toward `target` with `animation`, or jumps there when `animated` is false.
    void animateTo(double target, const MacAnimation& animation, bool animated = true);
    void jumpTo(double target);

    // Called after every change of the value.
    std::function<void(double)> onChange;

private:
    void setValue(double v);

    QWidget* m_widget;
    double m_value;
    double m_target;
    double m_from = 0;
    MacAnimation m_motion;
    QVariantAnimation m_animation;
};

} // namespace tev
