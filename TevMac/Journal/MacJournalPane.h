#pragma once

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Uuid.h"
#include "TevMac/Day/MacItemActions.h"
#include "TevMac/Journal/MacJournalAnswerEditor.h"
#include "TevMac/Journal/MacJournalDayRecord.h"
#include "TevMac/Journal/MacJournalFormModel.h"
#include "TevMac/Journal/MacJournalQuestionList.h"
#include "TevMac/Kit/MacRewindFindActions.h"
#include "TevMac/Kit/MacWordsCrossFade.h"
#include "TevMac/Kit/PlannerTrail.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <set>
#include <vector>

class QStackedLayout;
class QVBoxLayout;

namespace tev {

class CoreDataManager;
class JournalEntryRepository;
class JournalStore;
class MacJournalAnswerEditor;
class MacJournalFormModel;
class MacJournalQuestionList;
class MacGoToTodayPill;
class MacAnalyticsScreenReporter;
class MacAnimatedValue;
class MacJournalRewindResults;
class TabFactsReporter;
class MacOpenDayClock;
class MacRewindFigures;
class MacRewindPanel;
class MacRewindWheel;
class MacPageHeader;
class MacPageListSource;
class MacSheet;
class SleepClock;
class UndoManager;

// Whether tonight's page is written, for the form's day: what the page watches to tell when
// the writer completed it here.
struct MacJournalWrittenState {
    std::optional<Date> day;
    bool written = false;
    bool operator==(const MacJournalWrittenState&) const = default;
};

// The Journal page's hooks over the navigation model: the write request (a new journal entry
// from the menu, the palette or the dock) and the day request.
struct MacJournalPaneNav {
    std::function<bool()> writeJournalEntryRequested;
    std::function<void()> clearWriteRequest;
    std::function<std::optional<Date>()> journalDayRequest;
    std::function<void()> clearDayRequest;
};

// The facts of the day the wheel last came to rest on, for the tab's analytics.
struct MacJournalRestedFacts {
    bool onTonight = true;
    bool dayIsEmpty = false;
    bool operator==(const MacJournalRestedFacts&) const = default;
};

// The title of a day on the Journal page: "Today" for the open day, else how far back it lies
// ("Yesterday", "A week ago"); empty for a later day.
QString journalDayTitle(Date day, Date openDay, const Calendar& calendar);
// The sentence under tonight's date: "Your day stays open to write until 5 AM."; none while
// the day turns at midnight.
std::optional<QString> journalOpenDaySentence(int boundaryHour);

// The page the shell shows for every journal place: tonight's questions under the head, the
// answer card raised over the window for one question at a time. The page owns tonight's form
// model and replaces it when the open day turns (or the store was replaced); the answers are
// written by the form.
class MacJournalPane : public QWidget {
    Q_OBJECT
public:
    struct Dependencies {
        JournalStore* store = nullptr;
        JournalEntryRepository* entries = nullptr;
        CoreDataManager* manager = nullptr;
        // A local change wants a sync.
        std::function<void()> scheduleSync;
        // An answer became an entry (its kind).
        std::function<void(const QString&)> entryCreated;
        // Presents a card over `host` through the quit guard; `onDismiss` runs once it has gone.
        std::function<void(QWidget* host, MacSheet* sheet, std::function<void()> onDismiss)> presentSheet;
        // The analytics screen of the answer card (opened, the question's kind), and its end.
        std::function<void(const QString& screen, const std::optional<QString>& kind)> trackScreen;
        std::function<bool(const QWidget*)> windowHoldsSheet;
        std::function<void()> beep;
        std::function<void(const QString&)> announce;
        SleepClock* sleepClock = nullptr;      // null: the process's clock
        MacOpenDayClock* openDayClock = nullptr; // null: the shared clock
        // The first-run front door ("page" or "tour"); unset: the page.
        std::function<QString()> frontDoor;
        // The dismissed journal tip; unset: kept in the application's settings.
        std::function<bool()> tipDismissed;
        std::function<void()> dismissTip;
        // The clock of the open day; unset: the current open day.
        std::function<Date()> openDay;
        std::function<Date()> now;
        std::function<int()> boundaryHour;
        // Where a deletion's undo goes (none: a deletion cannot be undone).
        UndoManager* undo = nullptr;
        // Asks "Delete entry?" with the message; true for Delete. Unset: a window-modal box.
        std::function<bool(QWidget* parent, const QString& message)> confirmDelete;
        // The first look back at an earlier day (the wheel off tonight, or a search).
        std::function<void()> rewindViewed;
        // The tab's facts and the search screen go to the trail once the first content is in.
        PlannerTrail* trail = nullptr;
        std::function<bool()> hasLoadedInitialData;
    };

    MacJournalPane(Dependencies deps, MacJournalPaneNav nav, QWidget* parent = nullptr);
    ~MacJournalPane() override;

    // ---- State
    MacJournalFormModel* form() const { return m_form; }
    const std::optional<QString>& selected() const { return m_selected; }
    bool listHasKeys() const;
    bool tipDismissed() const;
    bool cardIsUp() const { return m_cardIsUp; }
    const std::optional<QString>& cardKind() const { return m_cardKind; }
    MacJournalFormModel* cardForm() const { return m_cardForm; }
    Date openDay() const { return m_openDay; }
    // The form's day, else the open day.
    Date tonightDay() const;
    // The days the page pages through, oldest first, the open day last; the one shown.
    const std::vector<Date>& days() const { return m_days; }
    int selection() const { return m_selection; }
    bool isOnTonight() const;
    Date selectedDay() const;
    Date shownDay() const;
    const std::set<Date>& writtenDays() const { return m_writtenDays; }
    // What the day column shows.
    enum class DayContent { tonight, answers, empty, firstRun };
    DayContent dayContent() const;
    MacJournalDayAnswers* record() const { return m_record; }
    MacJournalQuestionList* list() const { return m_list; }
    MacJournalAnswerEditor* card() const { return m_card; }
    MacPageHeader* header() const { return m_header; }
    MacRewindWheel* wheel() const { return m_wheel; }
    MacRewindFigures* figures() const { return m_figures; }
    MacRewindPanel* rewindPanel() const { return m_panel; }
    MacGoToTodayPill* todayPill() const { return m_todayPill; }
    // What the page tells the notices at its foot: the day column's width and its strip.
    MacPageListSource* noticeStrip() const { return m_noticeStrip; }
    // The width of the strip over the day column that the foot notices span.
    static constexpr double noticeStripWidth = 632;
    // The days the wheel marks: the written closed days, and the open day once tonight has words.
    std::set<Date> markedDays() const;
    // What the wheel speaks: the day's title, then its date.
    QString wheelAccessibilityDay() const;
    QString headTitle() const;
    // The nine titles the head keeps room for.
    static QStringList reservedDayTitles(Date openDay, const Calendar& calendar);
    QString headLine() const;
    std::optional<QString> headLineNote() const;

    // ---- Operations
    MacJournalFormModel* ensureTonightForm();
    void pageAppeared();
    void pageDisappeared();
    void storeChanged();
    void openDayChanged();
    void handleWriteRequest();
    void handleDayRequest();
    void refreshDays();
    void goToDay(Date day);
    void previousDay();
    void nextDay();
    void backToTonight();
    // The wheel takes the keyboard.
    void focusWheel();
    MacDayNavigationActions dayNavigation();
    void selectFirstOpenQuestion(bool focusList);
    std::optional<QString> openDaySentence() const;
    void raiseCard(const QString& kind);
    void lowerCard();
    void cardClosed();
    void followFocus(const std::optional<QString>& kind);
    void recheckSelectedQuestion();
    void pageWrittenChanged(const MacJournalWrittenState& from, const MacJournalWrittenState& to);
    MacItemActions selectedQuestionItemActions() const;

    // ---- The Rewind's search
    QString query() const;
    void setQuery(const QString& query);
    bool searchIsActive() const;
    const std::vector<JournalEntryListItem>& results() const { return m_results; }
    const std::optional<Uuid>& chosenResult() const { return m_chosenResult; }
    MacJournalRewindResults* resultsList() const { return m_resultsList; }
    bool lookedBack() const { return m_lookedBack; }
    void refreshResults();
    // Down or Return in the field: the first result shows and the list takes the keyboard.
    void moveIntoResults();
    // Escape in the field or the list, or going to a result: no query, no choice, the wheel keyed.
    void leaveSearch();
    void showResult(const JournalEntryListItem& entry);
    void stepResult(int step);
    void focusSearchField();
    MacRewindFindActions findActions();
    // The keys of the results list (true: handled).
    bool resultsKey(QKeyEvent* event);

    // ---- Analytics
    const MacJournalRestedFacts& restedFacts() const { return m_restedFacts; }
    void updateRestedFacts();
    void setWheelTurning(bool turning);
    std::optional<TabFacts> tabFacts() const;
    std::optional<MacJournalQuestionActions> questionActions();
    // Asks to delete an answer's entry: the confirmation follows on the next turn (none when
    // the store lists no such entry).
    void requestDelete(const Uuid& id);
    const std::optional<JournalEntryListItem>& entryToDelete() const { return m_entryToDelete; }
    // The confirmed deletion: the entry goes with undo, the keyboard returns to the list.
    void confirmDelete(const JournalEntryListItem& item);
    // A Go-menu question command: a beep while a sheet is up, else its action.
    void runQuestionCommand(bool next);
    void setSelected(const std::optional<QString>& kind);
    MacJournalWrittenState writtenState() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    Date currentOpenDay() const;
    void configureHeader(const std::optional<MacWordsChange>& change = std::nullopt);
    std::optional<MacWordsChange> headChange() const;
    void installForm(MacJournalFormModel* form);
    void rebuildList();
    void publish();
    void withdraw();
    void watchWritten();
    void later(std::function<void()> step);
    void giveListKeys();
    void setSelection(int selection);
    void showDayContent();
    void giveDayKeys();
    void announce(const QString& text);
    void buildRewind();
    void refreshRewind();
    void refreshFigures();
    void wheelSelected(Date day);
    void escapeFromWheel();
    void selectionChanged();
    void queryChanged();
    void revealAnswer(std::optional<int> position);
    void dayRecordEscape();
    void crossFadeDay(const QPixmap& before);

    Dependencies m_deps;
    MacJournalPaneNav m_nav;
    Date m_openDay;
    QPointer<MacJournalFormModel> m_form;
    std::optional<QString> m_selected;
    bool m_cardIsUp = false;
    std::optional<QString> m_cardKind;
    QPointer<MacJournalFormModel> m_cardForm;
    std::function<void()> m_afterCardCloses;
    std::optional<JournalEntryListItem> m_entryToDelete;
    std::vector<Date> m_days;
    std::set<Date> m_writtenDays;
    int m_selection = 0;
    QPointer<QWidget> m_dayView;
    QPointer<MacJournalDayAnswers> m_record;
    MacJournalWrittenState m_written;
    bool m_appeared = false;
    bool m_appearing = false;
    bool m_shown = false;

    QVBoxLayout* m_layout = nullptr;
    MacPageHeader* m_header = nullptr;
    QWidget* m_dayColumn = nullptr;
    QVBoxLayout* m_dayLayout = nullptr;
    QPointer<MacJournalQuestionList> m_list;
    QPointer<MacJournalAnswerEditor> m_card;
    MacRewindPanel* m_panel = nullptr;
    MacRewindFigures* m_figures = nullptr;
    MacRewindWheel* m_wheel = nullptr;
    MacGoToTodayPill* m_todayPill = nullptr;
    bool m_figuresPending = false;
    MacJournalRewindResults* m_resultsList = nullptr;
    std::vector<JournalEntryListItem> m_results;
    std::optional<Uuid> m_chosenResult;
    QString m_resultsQuery;
    bool m_lookedBack = false;
    bool m_revealsCard = false;
    bool m_wheelTurning = false;
    MacJournalRestedFacts m_restedFacts;
    TabFactsReporter* m_tabFacts = nullptr;
    MacAnalyticsScreenReporter* m_searchScreen = nullptr;
    QPointer<MacAnimatedValue> m_dayScroll;
    MacPageListSource* m_noticeStrip = nullptr;
    std::optional<DayContent> m_shownContent;
    QList<QMetaObject::Connection> m_formConnections;
    NotificationCenter::Token m_syncObserver {};
};

} // namespace tev
