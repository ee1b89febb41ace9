#pragma once

#include <QString>
#include <functional>

class QObject;

namespace tev {

// Posts `text` to assistive technology as an announcement coming from `source` (a widget
// that is shown). Qt has no announcement event of its own here, so the source carries the
// text as its accessible name and raises an alert. Main thread only.
void macAnnounce(QObject* source, const QString& text);

// Also told every announcement (whether or not assistive technology listens); returns the
// observer it replaces. For tools and tests.
using MacAnnouncementObserver = std::function<void(QObject* source, const QString& text)>;
MacAnnouncementObserver setMacAnnouncementObserver(MacAnnouncementObserver observer);

} // namespace tev
