#pragma once

#include "Platform/Foundation/Date.h"
#include "TevMac/Day/MacDatedNotes.h"
#include "TevMac/Day/MacItemActions.h"
#include "TevMac/Habits/MacHabitsSheet.h"
#include "TevMac/Habits/MacOldHabitDetails.h"
#include "TevMac/Habits/MacQuitHabitDetails.h"
#include "TevMac/Habits/MacQuitStartOverUndo.h"
#include "TevMac/Kit/MacListKeys.h"
#include "TevMac/Kit/MacRowSelection.h"
#include "TevMac/Models/QuitHabitEdit.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QKeyEvent;
class QMenu;
class QScrollArea;
class QVBoxLayout;

namespace tev {

class CoreDataManager;
class HabitRepository;
class MacPageHeader;
class MacPageLayout;
class MacPageListColumn;
class MacLazyRows;
class MacTipCard;
class PlannerTrail;
class TabFactsReporter;
struct TabFacts;
class MacQuitHabitListCard;
class MacSheet;
class QuitHabitActions;
class QuitHabitRecords;
class SleepClock;
class UndoManager;

// The Habits page's hooks over the navigation model.
struct MacHabitsPaneNav {
    std::function<bool()> inArchived;                      // the place is the Archived tab
    std::function<bool()> takeQuickAdd;                    // the new-habit request, cleared as taken
    std::function<std::optional<Uuid>()> takeSelection;    // a habit to open, cleared as taken
    std::function<bool()> takeShowOldHabits;               // scroll to the old habits, cleared as taken
    std::function<void()> showOldHabits;                   // the Archived tab, at the old habits
    std::function<void()> requestNewHabit;                 // the head's "New habit"
};

// The page the shell shows for the habit places: the quit habits as cards (the Archived tab:
// archived quit habits and the old habits), a habit's pop-up on a click, and over the page at
// most one sheet (pop-up, old habit, editor, start-over card, writing card) with the pop-up
// handed over to the card it opens and back. Its handlers carry out a new habit, an edit, a
// start over and written words through the quit-habit actions; the views write nothing.
class MacHabitsPane : public QWidget {
    Q_OBJECT
public:
    struct Dependencies {
        std::function<std::vector<Habit>()> habits;
        QuitHabitRecords* records = nullptr;
        QuitHabitActions* actions = nullptr;
        // The store the undo steps write through (deleting and restoring a new habit, taking
        // a start over back); unset: no undo is registered.
        CoreDataManager* manager = nullptr;
        // Archive, unarchive, delete and restore (the repository keeps the check-ins deleted
        // with a habit for its restore).
        HabitRepository* repository = nullptr;
        // Asks the delete question; unset: a window-modal message box.
        std::function<bool(const QString& title, const QString& message)> confirmDelete;
        UndoManager* undo = nullptr;
        std::function<void(QWidget* host, MacSheet* sheet, std::function<void()> onDismiss)> presentSheet;
        std::function<void(const QString& screen, bool opened)> trackScreen;
        std::function<void(const QString& event, const QVariantMap& properties)> track;
        std::function<void()> beep;
        std::function<void(const QString&)> announce;
        // "habit_created" of a quit habit, with the seconds since its editor opened.
        std::function<void(double seconds)> habitCreated;
        std::function<void()> reload;
        std::function<void()> refreshWidgets;
        std::function<MacDatedNotes::Dependencies(const Habit&)> notes;
        MacOldHabitReaders oldHabit;
        // Puts an old habit on the Calendar; the changed habit, or none when nothing was added.
        std::function<std::optional<Habit>(const Habit&)> addToCalendar;
        std::function<bool()> oldHabitsCardDismissed;
        std::function<void()> dismissOldHabitsCard;
        // The Habits tip card's dismissal (unset: never dismissed, dismissing keeps nothing).
        std::function<bool()> tipDismissed;
        std::function<void()> dismissTip;
        // Whether this install came in through the page rather than the tour (no tip card then).
        std::function<bool()> frontDoorIsPage = [] { return true; };
        // Whether the coordinator has loaded its first content (unset: loaded).
        std::function<bool()> hasLoadedInitialData;
        // Where the tab's facts are reported while the page shows (unset: nowhere).
        PlannerTrail* trail = nullptr;
        SleepClock* sleepClock = nullptr; // the 30-second redraw (unset: the default clock)
        std::function<Date()> now;        // unset: the current clock
    };

    MacHabitsPane(Dependencies deps, MacHabitsPaneNav nav, QWidget* parent = nullptr);
    ~MacHabitsPane() override;

    // ---- State
    std::vector<Habit> habits() const;
    std::optional<Habit> habit(const Uuid& id) const;
    bool inArchived() const;
    const MacRowSelection<Uuid>& selection() const { return m_selection; }
    std::vector<Uuid> rowIds() const;
    const std::optional<MacHabitsSheet>& sheet() const { return m_sheet; }
    MacSheet* presentedSheet() const { return m_sheetWidget; }
    const std::optional<Habit>& habitCardAfterSheet() const { return m_habitCardAfterSheet; }
    Date now() const;

    // ---- Changes heard
    void habitsChanged();
    void navigationChanged();
    // The 30-second redraw: the cards take a new `now`.
    void tick();
    // Reads the list again; closes a pop-up whose habit is gone.
    void refresh();

    // ---- Clicks
    void click(MacRowClick click, const Uuid& id);
    // A row's open (the plain click's second half, a double click, the accessible press): the
    // pop-up, or beside the list the selected habit becomes the picked one.
    void openRow(const Uuid& id);
    void openCard(const Uuid& id);
    void openNewHabitEditor();

    // ---- The page beside the list (when the window is wide enough): the page of the one
    // selected habit (else the picked subject, else the first listed habit), or the page of
    // several selected habits.
    bool companionFits() const { return m_companionFits; }
    void companionFitChanged(bool fits);
    // Keeps the selection to listed habits and, while the page beside fits, one selected.
    void reconcileSelection();
    // Beside the list when it fits, else the habit's pop-up or sheet.
    void showDetails(const Uuid& id);
    void pickSubject(const Uuid& id);
    const std::optional<Uuid>& subjectId() const { return m_subjectId; }
    bool subjectPicked() const { return m_subjectPicked; }
    std::optional<Habit> subjectHabit() const;
    // "set" for several selected habits, the subject's id, or "" for an empty column.
    QString pageColumnId() const;
    QWidget* pageColumn() const { return m_besideContent; }
    MacPageLayout* pageLayout() const { return m_page; }
    MacPageListColumn* listColumn() const { return m_listColumn; }

    // ---- Tip card and tab facts
    static QString tipText();
    bool tipHidden() const;
    bool showsTip() const;
    bool showsOldHabitsCard() const;
    // What the Habits tab shows, for the trail: none on the Archived tab or before the first load.
    std::optional<TabFacts> tabFacts() const;
    void dismissTip();
    MacTipCard* tipCard() const { return m_tip; }

    // ---- Keys of the list: Return opens the lead habit, arrows move (Shift extends, Ctrl goes
    // to the end), Home and End, Escape narrows, Delete asks to delete the selection, Select All,
    // and typing selects by title. Answers whether the key was the list's.
    bool handleListKey(const QKeyEvent& event);

    // ---- Sheets
    // Presents `sheet` when none shows (answers whether it did); a request made while one
    // shows is dropped.
    bool present(const MacHabitsSheet& sheet);
    // Reopens the editor, start-over or writing card whose words the app lock kept for the
    // habits section (once; other sections' words stay where they are).
    void restoreKeptWords();
    MacSheet* sheetContent(const MacHabitsSheet& sheet);
    void closeSheet();
    // Closes the sheet of `requestId` and answers the habit it was about; none (the sheet left
    // open) when another sheet is up, and none when the habit is gone.
    std::optional<Habit> closeSheetOfHabit(const Uuid& requestId);
    void sheetClosed();
    // The page's actions for a quit habit; from the pop-up each is deferred until it closes.
    MacQuitHabitDetails::Actions actionsFor(const Uuid& habitId, bool fromPopup);
    void requestEdit(const Uuid& habitId, MacQuitEditFocus focus);
    void requestStartOver(const Uuid& habitId);
    void requestWriting(const Uuid& habitId, const MacQuitWriting& writing);

    // ---- Handlers of the cards (each acts only while its request's sheet is up)
    void startQuitHabit(const Uuid& requestId, const QuitHabitDraft& draft, Date openedAt);
    void saveQuitHabitEdit(const Uuid& requestId, const QuitHabitEdit& edit);
    void startOverChosen(const Uuid& requestId, const QuitStartOver& choice);
    void saveWriting(const Uuid& requestId, const std::optional<QString>& words);
    void addToCalendar(const Habit& habit);
    // The Undo of the start-over notice ("Undo start over"): through the undo manager while
    // its top step is that start over, else directly.
    void undoStartOverFromNotice();
    // ---- Archive, unarchive, delete (each a person's act when `recorded`: analytics and an
    // undo step, only for a change that happened; a change that found nothing beeps)
    // Each answers whether it changed the habit.
    bool archive(const Uuid& id, bool recorded, std::optional<Date> archivedAt = std::nullopt);
    bool unarchive(const Uuid& id, bool recorded);
    // After an archive or unarchive that `done` or not: the list reads back; a recorded one that
    // changed the habit is tracked as `change` and leaves the undo step `undoName`.
    bool settleArchiving(bool done, bool recorded, const QString& change, const QString& undoName,
                         std::function<void(MacHabitsPane&)> undo, std::function<void(MacHabitsPane&)> redo);
    // Registers the undo step `name` over whether the habit exists: its undo deletes the habit
    // when `undoDeletes` (a creation), else brings it back (a deletion); its redo does the other.
    void registerHabitPresenceUndo(const QString& name, const Uuid& id, bool undoDeletes);
    void askDelete(const std::vector<Uuid>& ids);
    void confirmDelete(const std::vector<Uuid>& ids);
    static QString deleteMessage(const std::vector<Habit>& habits);
    // The menu of a listed habit: "Show Details", "Archive" or "Unarchive", "Delete…".
    QStringList menuItems(const Uuid& id) const;
    void runMenuItem(const Uuid& id, const QString& item);
    // The same items as `menu`'s actions (a row's menu and its accessible actions).
    void fillMenu(const Uuid& id, QMenu* menu);

    // The Item menu's acts on the focused habit (the selection's lead), the same as its row
    // menu's: Show Details, Archive or Unarchive (quit habits only), Delete…; none without one.
    std::optional<MacItemActions> itemActions() const;

    // The start over that the page can still take back, with its habit.
    const std::optional<MacQuitStartOverUndo>& pageUndo() const { return m_pageUndo; }

    // ---- Views
    // The cards made for the part of the Habits list in reach of the view, in list order (the
    // list makes a card only for a habit in or near the view).
    std::vector<MacQuitHabitListCard*> cards() const;
    // The rows of the listed habits (the quit habits' cards on the Habits tab; the archived
    // habits, then the old habits on the Archived tab): only those in reach exist.
    std::vector<MacLazyRows*> rowLists() const;
    // The row showing the habit, or null when it is out of reach or not listed.
    QWidget* rowOf(const Uuid& id) const;
    QWidget* oldHabitsCaption() const { return m_caption; }
    QWidget* oldHabitsCard() const { return m_oldHabitsCard; }
    QWidget* emptyState() const { return m_empty; }
    QScrollArea* scrollArea() const { return m_scroll; }

signals:
    void sheetChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    // The list's frame (cards, tip, empty state, caption) for what it now shows.
    void layOutColumn(const QStringList& shape);
    MacLazyRows* makeRowList(bool cards);
    void bindRow(MacLazyRows* list, QWidget* row, int index);
    int measureRow(MacLazyRows* list, int index, int width);
    const std::vector<Habit>& habitsOf(const MacLazyRows* list) const;
    // Binds every row in reach again (the selection or the time changed).
    void rebindRows();
    // Scrolls the selection's lead into view.
    void followLead();
    void configureHeader();
    bool sheetIs(const Uuid& requestId) const;
    void focusList();
    void track(const QString& event, const QVariantMap& properties);
    void changed();
    // `byPage`: the page chose it (keeping one habit selected), not a click or a key.
    void setSelection(const MacRowSelection<Uuid>& selection, bool byPage = false);
    void showMenu(const Uuid& id, const QPoint& globalPos);
    // Runs `act` on each habit as one undo step named `name` (a group when several; none when
    // no act changed anything) and reads the list back once; answers how many acts changed.
    int actAsOneStep(const QString& name, const std::vector<Uuid>& ids, const std::function<bool(const Uuid&)>& act);
    void registerStartOverUndo(const MacQuitStartOverUndo& record);
    void updatePageColumn();
    void publishItemActions();
    void changedSoon();
    QWidget* makePageColumn(const QString& id);

    Dependencies m_deps;
    MacHabitsPaneNav m_nav;
    MacRowSelection<Uuid> m_selection;
    std::optional<MacHabitsSheet> m_sheet;
    QPointer<MacSheet> m_sheetWidget;
    std::function<void()> m_afterSheetCloses;
    std::optional<Habit> m_habitCardAfterSheet;
    std::optional<MacQuitStartOverUndo> m_pageUndo;
    std::optional<MacTypeToSelectBuffer> m_typed;
    bool m_lastArchived = false;

    QVBoxLayout* m_layout;
    MacPageHeader* m_header = nullptr;
    QScrollArea* m_scroll;
    QWidget* m_column;
    QVBoxLayout* m_columnLayout;
    MacPageListColumn* m_listColumn;
    MacPageLayout* m_page;
    QPointer<QWidget> m_besideHost;
    QPointer<QWidget> m_besideContent;
    QString m_besideId;
    bool m_companionFits = false;
    std::optional<Uuid> m_subjectId;
    bool m_subjectPicked = false;
    MacPublishedItemActions m_itemMenu;
    // While acts on a selection run, their changes are read back once at the end.
    int m_batch = 0;
    bool m_batchChanged = false;
    // Undo and redo steps (a group of them for a selection) read the list back once, on the
    // next turn.
    bool m_changeSoon = false;
    // What the list's frame was last made of (the tab, tip, old-habits card, caption, empty
    // state); the rows themselves follow the habits in place.
    QStringList m_shape;
    // The listed habits of each row list, and the `now` the cards were bound with.
    MacLazyRows* m_cardRows = nullptr;
    MacLazyRows* m_archivedRows = nullptr;
    MacLazyRows* m_oldRows = nullptr;
    std::vector<Habit> m_cardHabits;
    std::vector<Habit> m_archivedHabits;
    std::vector<Habit> m_oldHabits;
    Date m_rowsNow;
    std::unique_ptr<MacQuitHabitListCard> m_measureCard;
    std::unique_ptr<QWidget> m_measureRow;
    QWidget* m_caption = nullptr;
    QWidget* m_oldHabitsCard = nullptr;
    QWidget* m_empty = nullptr;
    MacTipCard* m_tip = nullptr;
    TabFactsReporter* m_facts = nullptr;
};

} // namespace tev
