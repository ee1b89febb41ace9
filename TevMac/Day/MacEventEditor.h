#pragma once

#include "Platform/Calendar/CalendarStore.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Date.h"
#include "TevMac/Day/MacEventChoices.h"
#include "TevMac/Day/MacEventDraft.h"
#include "TevMac/Day/MacEventTimes.h"
#include "TevMac/Day/MacKeptCardWords.h"
#include "TevMac/Models/CalendarEvent.h"

#include <QMessageBox>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <optional>
#include <vector>

class QBoxLayout;
class QLineEdit;

namespace tev {

class MacEditorChip;
class MacEditorFactField;
class MacEditorFoot;
class MacEditorNotesPad;
class MacEditorSheet;
class MacEditorTimeField;
class MacEditorTitleField;
class MacEventEditorActions;
class MacInkButton;
class MacKeyboardReturns;
class MacMenuPicker;
class MacSwitch;

// The event pop-up: edits one occurrence of a calendar event (or makes a new event on a day)
// in a pop-up sheet, writes only the fields the person changed, and for a repeating event asks
// whether a change holds for this event only or for all future events.
class MacEventEditor : public QWidget {
    Q_OBJECT
public:
    enum class Field { title, location, startTime, endTime, link, notes };

    struct Inputs {
        std::optional<CalendarEvent> event;           // none: a new event
        std::optional<CalendarStoreEvent> storeEvent; // the occurrence as the store holds it
        Date openedOn;
        std::optional<MacKeptEventWords> kept;
        MacEventEditorActions* actions = nullptr;
        std::function<void()> onClose;
        std::vector<CalendarInfo> calendars;          // every calendar, in title order
        std::optional<QString> defaultCalendarId;
        MacEventAlert::Defaults defaultAlerts;        // the stored defaults; used for a new event
        std::function<void()> beep;                   // the system beep by default
        const Clock* clock = nullptr;                 // Clock::current() by default
    };

    explicit MacEventEditor(Inputs inputs, QWidget* parent = nullptr);
    ~MacEventEditor() override;

    static constexpr double width = 580;

    MacEditorSheet* sheet() const { return m_sheet; }
    const MacEventDraft& draft() const { return m_draft; }
    const std::optional<MacEventDraft>& original() const { return m_original; }
    bool isNew() const { return !m_inputs.event; }
    QString startTimeText() const;
    QString endTimeText() const;
    std::optional<Field> focusedField() const;
    QWidget* fieldWidget(Field field) const;
    MacEditorFoot* foot() const { return m_foot; }
    // The repeating-event question while it is shown.
    QMessageBox* spanQuestion() const { return m_spanQuestion; }
    bool isCompleted() const { return m_completed; }

    // ---- Derived values
    MacEventTimeFieldsRule::Reading readTimes() const;
    MacEventDraft currentDraft() const;
    bool readsUnchanged() const;
    bool holdsUnsavedWords() const;
    MacKeptEventWords keptWords() const;
    bool canOpenInCalendar() const;
    QString inviteesText() const;
    std::optional<QString> calendarColor() const;
    // (identifier, label): a title shared by two calendars gains its account in brackets.
    static std::vector<std::pair<QString, QString>> calendarMenuTitles(const std::vector<CalendarInfo>& calendars);
    static QString inviteeNames(const std::vector<CalendarAttendee>& attendees);
    // The start of a new event opened on a day.
    static Date defaultStart(Date openedOn, const Calendar& calendar, Date now);

    // ---- Acts
    bool commitTimes();
    void addEvent();
    void saveChanges();
    void save(bool futureEvents);
    void deleteEvent();
    void submitField();
    void setAllDay(bool allDay);
    void changeDates(const std::function<MacEventDraft(const MacEventDraft&)>& transform);
    void settleTimes();
    void pickStartDay(Date day);
    void pickEndDay(Date day);
    void openInCalendar();
    void toggleCompleted();

signals:
    void draftChanged();

private:
    void buildForm(QBoxLayout* column);
    void buildReadOnlyFace(QBoxLayout* column);
    QWidget* buildDetailRows();
    QWidget* dayChip(bool start);
    void openDayPopover(bool start);
    void rebuildAlertMenu();
    void setDraftAndTexts(const MacEventDraft& draft, const QString& start, const QString& end);
    void showDraft();
    void refresh();
    void refreshFoot();
    void focusField(std::optional<Field> field);
    void beep() const;
    Date now() const;
    void fieldFocusChanged(QWidget* old, QWidget* now);

    Inputs m_inputs;
    std::vector<CalendarInfo> m_calendars; // the writable ones
    MacEventDraft m_draft;
    std::optional<MacEventDraft> m_original;
    std::optional<MacEventAlert::Defaults> m_defaultAlerts;
    std::map<bool, MacEventAlert> m_alertsLeft;
    bool m_completed = false;
    bool m_showingStartDay = false;
    bool m_showingEndDay = false;
    bool m_askingSpan = false;
    bool m_writing = false;
    bool m_committing = false;

    MacEditorSheet* m_sheet = nullptr;
    MacEditorFoot* m_foot = nullptr;
    MacKeyboardReturns* m_returns = nullptr;
    MacEditorTitleField* m_title = nullptr;
    MacEditorFactField* m_location = nullptr;
    MacEditorFactField* m_link = nullptr;
    MacEditorNotesPad* m_notes = nullptr;
    MacSwitch* m_allDay = nullptr;
    MacEditorChip* m_startChip = nullptr;
    MacEditorChip* m_endChip = nullptr;
    MacEditorTimeField* m_startTime = nullptr;
    MacEditorTimeField* m_endTime = nullptr;
    MacMenuPicker* m_repeatMenu = nullptr;
    MacMenuPicker* m_calendarMenu = nullptr;
    QWidget* m_calendarDot = nullptr;
    QBoxLayout* m_alertHolder = nullptr;
    MacMenuPicker* m_alertMenu = nullptr;
    MacInkButton* m_invitees = nullptr;
    QPointer<QMessageBox> m_spanQuestion;
    struct LastReading {
        MacEventDraft draft;
        MacEventTimeFieldsRule::Texts texts;
        MacEventTimeFieldsRule::Reading reading;
    };
    mutable std::optional<LastReading> m_lastReading;
};

} // namespace tev
