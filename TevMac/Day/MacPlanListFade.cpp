#include "TevMac/Day/MacPlanListFade.h"

#include "TevMac/Kit/MacMotion.h"

#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

namespace tev {

void macPlanListFade(QWidget* widget, double from, double to, std::function<void()> done)
{
    auto* effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(from);
    widget->setGraphicsEffect(effect);
    auto* fade = new QVariantAnimation(widget);
    const MacAnimation& curve = MacMotion::fade();
    curve.apply(*fade);
    QPointer<QGraphicsOpacityEffect> target(effect);
    QObject::connect(fade, &QVariantAnimation::valueChanged, widget, [target, curve, from, to](const QVariant& value) {
        if (target)
            target->setOpacity(from + (to - from) * curve.progressAt(value.toDouble()));
    });
    QPointer<QWidget> holder(widget);
    QObject::connect(fade, &QVariantAnimation::finished, widget, [holder, done = std::move(done)] {
        if (holder)
            holder->setGraphicsEffect(nullptr);
        if (done)
            done();
    });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace tev
