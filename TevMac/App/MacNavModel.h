#pragma once

#include "Platform/Foundation/Date.h"
#include "TevMac/Models/MacPlace.h"
#include "TevMac/Models/Goal.h"
#include "TevMac/Store/LockSettings.h"

#include <QObject>
#include <QUrl>
#include <QUuid>
#include <functional>
#include <optional>

namespace tev {

class MacWindowColumns;

// The day a one-day pane shows and its open day across the late-checkout boundary.
struct MacOneDayLensDay {
    Date day;
    Date openDay;
    bool operator==(const MacOneDayLensDay&) const = default;
};

enum class MacNotesScope { active, archived, deleted };

// What the navigation model reads of the rest of the app: the lock, the coordinator, the notes
// library and the settings pages. The app wires the real services; tests fake them. The
// defaults describe an unlocked, onboarded app with nothing else attached.
class MacNavContext {
public:
    virtual ~MacNavContext() = default;
    virtual bool isAppLocked() const { return false; }
    virtual bool isTabLocked(LockableTab) const { return false; }
    virtual bool hasCompletedOnboarding() const { return true; }
    virtual bool isLoadingPostAuthContent() const { return false; }
    // The coordinator's selected rail tab (calendar 0 ... journal 4).
    virtual void setSelectedTab(int) {}
    // Clears the notes library's open folder, search, selection and compared pair and shows
    // its list column.
    virtual void resetNotesForShelfChange() {}
    virtual std::optional<QUuid> openFolderId() const { return std::nullopt; }
    // Starts naming a new folder under `parent` (none: the top level).
    virtual void beginNewFolderNaming(std::optional<QUuid>) {}
    virtual bool isSettingsSection(const QString& raw) const;
    virtual int lateCheckoutHour() const;
};

// Where the main window is and the one-shot requests that menus, the palette, the dock, the
// rail and links leave for the page that owns them. One per process; main thread only.
// Every setter notifies `changed` only when the value differs; `go` moves the window.
class MacNavModel : public QObject {
    Q_OBJECT
public:
    enum class Field {
        place, previousPlace, movedAt, goToDateTick, hasMovedSinceLaunch, remembered, placeBeforeSettings,
        settingsSection, settingsSectionChosen, settingsPageRequested, quickAddTodoRequested, newEventRequested,
        calendarDayRequest, calendarSelectionRequest, journalDayRequest, goalSelectionRequest,
        goalsColumnRequest, goalsFrontColumn, habitSelectionRequest, habitsShowOldHabits,
        quickAddHabitRequested, quickAddGoalRequested, quickAddCountdownRequested, createNoteRequested,
        writeJournalEntryRequested, focusNotesSearchRequested, pendingFeedbackOpen, pendingOpenNoteId,
        pendingOpenFolderId, heldOpenNoteId, pendingFocusTitleNoteId, shellIsUp,
    };
    Q_ENUM(Field)

    static inline const QString generalSection = QStringLiteral("general");
    static inline const QString sendNoteSection = QStringLiteral("sendNote");

    // The app's model, set by the composition root; tests make their own.
    static MacNavModel& shared();
    static void setShared(MacNavModel* model);

    explicit MacNavModel(MacNavContext* context = nullptr, QObject* parent = nullptr);
    ~MacNavModel() override;

    MacNavContext& context() const { return *m_context; }
    void setContext(MacNavContext* context);
    // The main window's columns, whose note list "Search Notes" shows.
    void setWindowColumns(MacWindowColumns* columns) { m_columns = columns; }

#define TEV_NAV_FIELD(Type, name, Setter)                                                                    \
public:                                                                                                      \
    const Type& name() const { return m_##name; }                                                            \
    void Setter(const Type& value) { assign(m_##name, value, Field::name); }                                 \
                                                                                                             \
private:                                                                                                     \
    Type m_##name {};

    TEV_NAV_FIELD(std::optional<MacPlace>, previousPlace, setPreviousPlace)
    TEV_NAV_FIELD(std::optional<Date>, movedAt, setMovedAt)
    TEV_NAV_FIELD(bool, hasMovedSinceLaunch, setHasMovedSinceLaunch)
    TEV_NAV_FIELD(std::optional<MacPlace>, placeBeforeSettings, setPlaceBeforeSettings)
    TEV_NAV_FIELD(bool, settingsSectionChosen, setSettingsSectionChosen)
    TEV_NAV_FIELD(bool, settingsPageRequested, setSettingsPageRequested)
    TEV_NAV_FIELD(bool, quickAddTodoRequested, setQuickAddTodoRequested)
    TEV_NAV_FIELD(bool, newEventRequested, setNewEventRequested)
    TEV_NAV_FIELD(std::optional<Date>, calendarDayRequest, setCalendarDayRequest)
    TEV_NAV_FIELD(std::optional<QUuid>, calendarSelectionRequest, setCalendarSelectionRequest)
    TEV_NAV_FIELD(std::optional<Date>, journalDayRequest, setJournalDayRequest)
    TEV_NAV_FIELD(std::optional<QUuid>, goalSelectionRequest, setGoalSelectionRequest)
    TEV_NAV_FIELD(std::optional<GoalKind>, goalsColumnRequest, setGoalsColumnRequest)
    TEV_NAV_FIELD(std::optional<QUuid>, habitSelectionRequest, setHabitSelectionRequest)
    TEV_NAV_FIELD(bool, habitsShowOldHabits, setHabitsShowOldHabits)
    TEV_NAV_FIELD(bool, quickAddHabitRequested, setQuickAddHabitRequested)
    TEV_NAV_FIELD(bool, quickAddGoalRequested, setQuickAddGoalRequested)
    TEV_NAV_FIELD(bool, quickAddCountdownRequested, setQuickAddCountdownRequested)
    TEV_NAV_FIELD(bool, createNoteRequested, setCreateNoteRequested)
    TEV_NAV_FIELD(bool, writeJournalEntryRequested, setWriteJournalEntryRequested)
    TEV_NAV_FIELD(bool, focusNotesSearchRequested, setFocusNotesSearchRequested)
    TEV_NAV_FIELD(bool, pendingFeedbackOpen, setPendingFeedbackOpen)
    TEV_NAV_FIELD(std::optional<QUuid>, pendingOpenNoteId, setPendingOpenNoteId)
    TEV_NAV_FIELD(std::optional<QUuid>, pendingOpenFolderId, setPendingOpenFolderId)
    TEV_NAV_FIELD(std::optional<QUuid>, heldOpenNoteId, setHeldOpenNoteId)
    TEV_NAV_FIELD(std::optional<QUuid>, pendingFocusTitleNoteId, setPendingFocusTitleNoteId)
    TEV_NAV_FIELD(bool, shellIsUp, setShellIsUp)
#undef TEV_NAV_FIELD

public:
    MacPlace place() const { return m_place; }
    int goToDateTick() const { return m_goToDateTick; }
    const MacRememberedPlaces& remembered() const { return m_remembered; }
    void setRemembered(const MacRememberedPlaces& remembered) { assign(m_remembered, remembered, Field::remembered); }
    const QString& settingsSection() const { return m_settingsSection; }
    void setSettingsSection(const QString& section) { assign(m_settingsSection, section, Field::settingsSection); }
    GoalKind goalsFrontColumn() const { return m_goalsFrontColumn; }
    void setGoalsFrontColumn(GoalKind kind) { assign(m_goalsFrontColumn, kind, Field::goalsFrontColumn); }

    // Not observed: written by the Day and Timeline panes, and left by a move between them.
    std::optional<MacOneDayLensDay> oneDayLensDay;
    std::optional<MacOneDayLensDay> oneDayHandoff;
    // Not observed: whether the main window is busy with a sheet. Defaults to asking the main
    // window's holder.
    std::function<bool()> mainWindowHoldsSheet;

    // ---- Moves ------------------------------------------------------------------------
    // The only way the window moves.
    void go(MacPlace wanted);
    void leaveSettings();
    // The place left less than half a second ago within `item`, by Clock::current().
    std::optional<MacPlace> placeJustLeft(MacRailItem item) const;
    MacNotesScope notesScope() const;
    // A fresh navigation state after sign-out.
    void reset();

    // ---- Gate and requests -------------------------------------------------------------
    bool shellCommandsAreLive() const;
    // Commands are live and the main window holds no sheet.
    bool windowIsOpen() const;

    void requestNewTodo();
    void requestNewEvent();
    void requestNewNote();
    void requestNewFolder();
    void requestJournalEntry();
    void requestNewHabit();
    void requestNewGoal();
    void requestNewCountdown();
    void requestGoToDate();
    void requestNotesSearch();
    void openCalendarDay(Date day, std::optional<QUuid> selecting = std::nullopt);
    void openJournalDay(Date day);
    void openNote(const QUuid& noteId, bool archived);
    void requestFeedback();

    void goToRailItem(MacRailItem item, const std::function<void()>& reselect = {});
    void openRailItem(MacRailItem item);

    void requestSettings(const QString& section);
    void settingsRequestConsumed();
    void restoreSettingsSection(const std::optional<QString>& rawValue);

    void restoreHeldNote(LockableTab unlockedTab);
    void clearRequests(MacRailItem item);

signals:
    void changed(tev::MacNavModel::Field field);

private:
    template <class T>
    void assign(T& member, const T& value, Field field)
    {
        if (member == value)
            return;
        member = value;
        emit changed(field);
    }
    void calendarRequest(void (MacNavModel::*raise)(const bool&));
    // Moves for a request when the window is open; true when the section may take it.
    bool moveForRequest(MacPlace place, LockableTab section);

    std::unique_ptr<MacNavContext> m_defaultContext;
    MacNavContext* m_context;
    MacWindowColumns* m_columns = nullptr;
    MacPlace m_place = MacPlace::calendarToday;
    int m_goToDateTick = 0;
    MacRememberedPlaces m_remembered;
    QString m_settingsSection = generalSection;
    GoalKind m_goalsFrontColumn = GoalKind::goal;
};

// Links of the app: a scheme equal to `scheme` or "tev" (case ignored) and no host or a host
// other than "update".
bool isAppNavigationURL(const QUrl& url, const QString& scheme);
// The same schemes with the host "update" (case ignored).
bool isUpdateURL(const QUrl& url, const QString& scheme);

} // namespace tev
