#pragma once

#include "TevMac/Day/MacPlanEditorHost.h"
#include "TevMac/Day/MacTodoEditorState.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QLabel;
class QVBoxLayout;

namespace tev {

class MacEditorDayStrip;
class MacEditorFoot;
class MacEditorNotesPad;
class MacEditorSheet;
class MacEditorTitleField;
class MacKeyboardReturns;
class MacOpenDayClock;
class MacTipCard;
class SleepClock;
class MacTodoRepeatControl;
enum class MacTodoRepeatDeleteScope;

// The to-do pop-up: the card in which a new to-do is written (several in a row: Return makes
// one and stays) or an existing one is renamed, moved, given notes, saved, deleted, completed
// or reopened. Every write goes through the plan actions; every act that ends it calls
// `onClose`.
class MacTodoEditor final : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        std::optional<Todo> todo;
        Date openedOn;
        std::optional<MacKeptTodoWords> kept;
        bool picksDays = false;
        std::function<void()> onClose;
        // The stored to-do by id (none: gone); default: none, so an open to-do never follows.
        std::function<std::optional<Todo>(const Uuid&)> findTodo;
        // The choice of the rule in force for a to-do's series; default: the store's.
        std::function<TodoRepeatChoice(const Todo&)> storedChoice;
        // Default: the plan actions' announcement.
        std::function<void(const QString&)> announce;
        // Default: the planner's open day.
        std::function<Date()> openDay;
        // Followed while open (the boundary hour, a day change, a wake); none: not followed.
        MacOpenDayClock* openDayClock = nullptr;
        SleepClock* sleepClock = nullptr; // none: the process's
        // How many to-dos the person has made (the rapid-entry tip shows from 9); default: the
        // store's count.
        std::function<qint64()> todosMade;
        // "tip_shown"; default: the plan actions' trail.
        std::function<void(const QString& tip)> trackTip;
    };
    // The standard defaults key that remembers the rapid-entry tip was dismissed or used.
    static inline const QString rapidEntryTipKey = QStringLiteral("TevTipCard.dismissed.rapidEntry");

    MacTodoEditor(Inputs inputs, MacPlanActions& actions, QWidget* parent = nullptr);
    ~MacTodoEditor() override;

    // The pop-up of an editor host's to-do or new-to-do request; none for an event request.
    // `services` carries what the program supplies (the stored to-dos, clocks, counts, trail);
    // the request's own fields are taken from the request.
    static MacTodoEditor* forRequest(const MacPlanEditorPresentation& presentation, MacPlanActions& actions,
                                     std::function<void()> close, Inputs services);
    static MacTodoEditor* forRequest(const MacPlanEditorPresentation& presentation, MacPlanActions& actions,
                                     std::function<void()> close);

    const MacTodoEditorState& state() const { return m_state; }
    MacEditorTitleField* nameField() const { return m_name; }
    MacEditorNotesPad* notesPad() const { return m_notes; }
    MacEditorDayStrip* dayStrip() const { return m_strip; }
    MacTodoRepeatControl* repeatControl() const { return m_repeat; }
    // The repeat delete question while it is up.
    QWidget* repeatDeleteQuestion() const { return m_question; }
    MacEditorFoot* foot() const { return m_foot; }
    MacEditorSheet* sheet() const { return m_sheet; }
    QWidget* sittingList() const { return m_sittingList; }
    bool showsRapidEntryTip() const;
    MacTipCard* tipCard() const { return m_tip; }
    MacKeyboardReturns* keyboardReturns() const { return m_returns; }
    void dismissTip();

    // ---- Acts
    void submitName();
    void takeLines(const QStringList& lines);
    void confirmNew();
    void createAndClose();
    void saveChanges();
    void deleteTapped();
    void deleteRepeating(MacTodoRepeatDeleteScope scope);
    void toggleCompleted();
    void setDay(Date day);
    // The stored to-dos changed: follow the to-do or close when it is gone.
    void storeChanged();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void commitName();
    void makeTodo();
    void makeTodos(const QStringList& lines);
    void addSittingRows(const std::vector<Todo>& made);
    void resetRepeat(bool applied);
    void refreshTip();
    void openDayChanged();
    void refresh();
    void close();

    Inputs m_in;
    MacPlanActions& m_actions;
    MacTodoEditorState m_state;
    MacEditorTitleField* m_name = nullptr;
    QWidget* m_sittingList = nullptr;
    QVBoxLayout* m_sittingRows = nullptr;
    QLabel* m_dayLine = nullptr;
    MacEditorDayStrip* m_strip = nullptr;
    MacEditorNotesPad* m_notes = nullptr;
    MacTodoRepeatControl* m_repeat = nullptr;
    QPointer<QWidget> m_question;
    MacTipCard* m_tip = nullptr;
    MacKeyboardReturns* m_returns = nullptr;
    bool m_tipDecided = false;
    bool m_tipIsDue = false;
    bool m_tipShowing = false;
    QLabel* m_finishedLine = nullptr;
    MacEditorFoot* m_foot = nullptr;
    MacEditorSheet* m_sheet = nullptr;
    bool m_closed = false;
};

} // namespace tev
