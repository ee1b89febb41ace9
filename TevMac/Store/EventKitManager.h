#pragma once

#include "Platform/Async/SleepClock.h"
#include "Platform/Calendar/CalendarStore.h"
#include "Platform/Foundation/Uuid.h"
#include "TevMac/Store/CalendarEventValues.h"
#include "TevMac/Models/CalendarEvent.h"
#include "TevMac/Store/AccountCalendarChoice.h"

#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tev {

class CalendarAccessPrompt;
class Debouncer;
class UserDefaults;

// The planner's door to the calendar store: the person's permission, the events of the
// calendars they keep visible, writes, the calendar that takes new events, and the debounced
// "CalendarEventsChanged" notice. Main thread only; reads for other threads go through
// OffMainCalendarReads with readScope().
//
// The permission is the planner's own: until the person answers the prompt it is not
// determined; the answer (and the folder of calendars they chose) is kept in defaults, so a
// refusal stays a refusal across launches until Settings changes it.
class EventKitManager final : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        CalendarStore* store = nullptr;
        UserDefaults* defaults = nullptr;
        CalendarAccessPrompt* prompt = nullptr;
        SleepClock* clock = nullptr; // the change notice's countdown
        // The profile's id, when there is one.
        std::function<std::optional<Uuid>()> currentAccount;
        // Points the store at the chosen folder with the given access.
        std::function<void(const QString& folder, CalendarAccess access)> configureStore;
        // Asks the widgets for a refresh (not awaited); unset: nothing to refresh.
        std::function<void()> refreshWidgets;
    };

    explicit EventKitManager(Dependencies dependencies, QObject* parent = nullptr);
    ~EventKitManager() override;

    // The composition root's instance.
    static EventKitManager* shared();
    static void setShared(EventKitManager* manager);

    // Defaults keys of the permission this platform keeps itself.
    static inline const QString accessKey = QStringLiteral("TevCalendarAccess");   // "granted" / "denied"
    static inline const QString folderKey = QStringLiteral("TevCalendarFolder");
    // "<XDG data>/calendars".
    static QString defaultCalendarFolder();
    // The stored answer; not determined while the person has not answered.
    static CalendarAccess systemStatus(const UserDefaults& defaults);
    // Settings: grant with a folder, or forget the answer so the next request asks again.
    void grantAccess(const QString& folder);
    void forgetAccessAnswer();

    CalendarAccess authorizationStatus() const { return m_status; }
    bool requestAccess();
    void refreshAuthorizationStatus();
    void recheckAccess();
    void didGainAccess();
    void scheduleChangeNotice();
    // Runs on every activation of the application.
    void appDidBecomeActive();

    // ---- Reads: without access, empty; a store that cannot be read says so.
    ReadScope readScope() const;
    Result<std::vector<CalendarStoreEvent>> fetchEvents(Date from, Date to) const;
    Result<std::vector<CalendarEvent>> events(Date from, Date to) const;
    Result<std::vector<CalendarEvent>> eventsOn(Date day) const;
    Result<std::vector<CalendarStoreEvent>> storeEventsOn(Date day) const;
    // Every calendar, hidden and declined included; an error (no access among them) means
    // the identifiers are not known.
    Result<QSet<QString>> eventIdentifiers(Date day) const;
    CalendarEvent makeEvent(const CalendarStoreEvent& event) const;
    static CalendarEvent makeEvent(const CalendarStoreEvent& event, const std::vector<CalendarInfo>& calendars);
    // The file that holds the event (to open it elsewhere), found by lookup.
    std::optional<QString> fileForEvent(const QString& identifier) const;
    // The calendars the last read of events on this thread left out in whole or in part,
    // "<title>: <why>" each; the events of the rest were shown. A read that fails as a whole
    // leaves it as it was; losing access empties it.
    QStringList calendarReadProblems() const { return m_readProblems; }

    // ---- Writes
    Result<CalendarStoreEvent> createEvent(CalendarEventFields draft);
    Result<CalendarStoreEvent> save(const CalendarStoreEvent& occurrence, const CalendarEventFields& fields,
                                    CalendarSpan span);
    Result<void> remove(const CalendarStoreEvent& occurrence, CalendarSpan span);
    std::optional<CalendarStoreEvent> resolve(const EventOccurrenceRef& ref) const;
    // None when the occurrence already is on that day.
    Result<std::optional<EventOccurrenceRef>> moveEvent(const EventOccurrenceRef& ref, Date day);
    Result<CalendarStoreEvent> duplicateEvent(const EventOccurrenceRef& ref);

    // ---- Calendars
    // Every calendar, by title in code-point order.
    std::vector<CalendarInfo> eventCalendars() const;
    std::optional<CalendarInfo> defaultCalendar();
    std::vector<AccountCalendarChoice::Candidate> defaultCalendarCandidates() const;
    void setDefaultCalendar(const QString& id);
    std::optional<AccountCalendarChoice> accountCalendarChoice();
    void adoptAccountCalendarChoice(const AccountCalendarChoice& choice);
    std::optional<QString> accountDefaultCalendarKey() const;
    void storeDefaultCalendarId(const QString& id);
    void hideCalendar(const QString& id);
    void showCalendar(const QString& id);
    bool isCalendarVisible(const QString& id) const;
    // Shows or hides one calendar everywhere: stores it, posts "CalendarEventsChanged" at once
    // and refreshes the widgets. Nothing when the calendar already has that visibility.
    void setCalendar(const QString& id, bool visible);
    // Asks the widgets for a refresh through the composition's hook.
    void refreshWidgets() const;

signals:
    void authorizationStatusChanged(tev::CalendarAccess status);
    // After a read whose left-out calendars differ from the last read's.
    void calendarReadProblemsChanged();

private:
    void setStatus(CalendarAccess status);
    // The system's answer to a request: the prompt while nothing is determined, else the
    // stored answer. None when the question could not be asked.
    std::optional<bool> systemRequest();
    std::vector<CalendarInfo> calendarList() const;
    std::optional<CalendarInfo> calendarWithId(const QString& id) const;
    std::optional<Uuid> account() const;
    QStringList hiddenIds() const;
    void noteReadProblems(QStringList problems) const;

    Dependencies m_deps;
    CalendarAccess m_status = CalendarAccess::notDetermined;
    bool m_grantedThisSession = false;
    bool m_deniedThisSession = false;
    std::unique_ptr<Debouncer> m_notice;
    mutable QStringList m_readProblems;
};

} // namespace tev
