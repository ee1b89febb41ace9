#include "TevMac/Kit/MacEnvironment.h"

#include "TevMac/Theme/ThemeEnvironmentValues.h"

#include <QCoreApplication>

namespace tev {

QEvent::Type MacEnvironmentChangeEvent::eventType()
{
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

namespace MacEnvironment {

QVariant nearest(const QWidget* widget, const char* name)
{
    return nearestEnvironmentValue(widget, name);
}

void write(QWidget* widget, const char* name, const QVariant& value)
{
    const QVariant before = nearest(widget, name);
    widget->setProperty(name, value);
    const QVariant after = nearest(widget, name);
    if (before.isValid() == after.isValid() && before == after)
        return;
    MacEnvironmentChangeEvent event(name);
    QCoreApplication::sendEvent(widget, &event);
    for (QWidget* child : widget->findChildren<QWidget*>()) {
        MacEnvironmentChangeEvent childEvent(name);
        QCoreApplication::sendEvent(child, &childEvent);
    }
}

} // namespace MacEnvironment

} // namespace tev
