#pragma once

#include "TevMac/Models/CalendarEvent.h"

#include <QUrl>
#include <QWidget>
#include <optional>

namespace tev {

class EventKitManager;
class MacInkButton;

// The facts of a calendar event the planner cannot change: when and in which calendar, the
// location, the notes, a link of a safe kind and the way to open the event elsewhere.
class MacEventDetails final : public QWidget {
    Q_OBJECT
public:
    MacEventDetails(const CalendarEvent& event, const EventKitManager& eventKit, QWidget* parent = nullptr);

    // Only web, mail and telephone links are offered.
    static bool offersLink(const QUrl& url);
    // The host, else the whole address (mail and telephone links have no host).
    static QString linkLabel(const QUrl& url);
    // Text trimmed of white space at both ends; none when nothing is left.
    static std::optional<QString> shownText(const std::optional<QString>& text);

    MacInkButton* linkButton() const { return m_link; }
    MacInkButton* calendarButton() const { return m_calendar; }

private:
    MacInkButton* m_link = nullptr;
    MacInkButton* m_calendar = nullptr;
};

} // namespace tev
