#include "TevMac/Kit/MacAnnounce.h"

#include <QAccessible>
#include <QWidget>

namespace tev {

namespace {

MacAnnouncementObserver& observer()
{
    static MacAnnouncementObserver o;
    return o;
}

} // namespace

void macAnnounce(QObject* source, const QString& text)
{
    if (!source || text.isEmpty())
        return;
    if (auto* widget = qobject_cast<QWidget*>(source))
        widget->setAccessibleName(text);
    QAccessibleEvent event(source, QAccessible::Alert);
    QAccessible::updateAccessibility(&event);
    if (observer())
        observer()(source, text);
}

MacAnnouncementObserver setMacAnnouncementObserver(MacAnnouncementObserver o)
{
    return std::exchange(observer(), std::move(o));
}

} // namespace tev
