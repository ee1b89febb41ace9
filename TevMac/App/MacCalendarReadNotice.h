#pragma once

#include "TevMac/Kit/MacFootNotice.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

namespace tev {

class EventKitManager;
class MacFootNoticeBand;
class MacFootNoticeColumn;
class MacPageListSource;

namespace MacCalendarReadNoticeRule {

// What the notice says about the calendars a read left out ("<title>: <why>" each): a title
// in the singular for one calendar, and one sentence naming each with the store's reason
// (the first few; the rest counted).
MacFootNotice::Content content(const QStringList& problems);

} // namespace MacCalendarReadNoticeRule

// The notice at the foot of a shell page while the last read of events left a calendar out in
// whole or in part (the events that could be read are shown): it follows what the calendar
// manager reports after each read and goes with the first read that leaves nothing out. It
// never reads the calendar itself. Wraps `page` in a foot-notice band.
class MacCalendarReadNoticeHost : public QObject {
    Q_OBJECT
public:
    MacCalendarReadNoticeHost(QWidget* page, EventKitManager& calendar, QWidget* parent = nullptr);

    void refresh();
    // Lines the card up with the page's list, as the other foot notices are.
    void followPage(MacPageListSource* page);
    MacFootNoticeBand* band() const { return m_band; }
    MacFootNotice* notice() const { return m_notice; }
    bool isShown() const { return !m_shown.isEmpty(); }

private:
    EventKitManager& m_calendar;
    MacFootNotice* m_notice = nullptr;
    MacFootNoticeColumn* m_column = nullptr;
    MacFootNoticeBand* m_band = nullptr;
    QStringList m_shown;
};

} // namespace tev
