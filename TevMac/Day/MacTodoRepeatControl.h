#pragma once

#include "Platform/Foundation/Date.h"
#include "TevMac/Models/TodoRepeatChoice.h"

#include <QWidget>
#include <functional>
#include <set>

class QAbstractButton;
class QLabel;
class QMessageBox;

namespace tev {

class MacEditorChip;
class MacHabitDaysPicker;

// The members of `days` that are weekday numbers (1 = Sunday … 7 = Saturday).
std::set<std::int64_t> validWeekdays(const std::set<std::int64_t>& days);
// The tray's headline: a weekly choice's schedule sentence, "Which days?" for monthly and
// never, "Custom" for a rule the tray cannot show.
QString todoRepeatTrayHeadline(const TodoRepeatChoice& choice, int firstWeekday);
// The detail under the tray's "Every month": the monthly day (the choice's, else the start
// day's), with the note about shorter months from the 29th on.
QString todoRepeatMonthlyRowDetail(const TodoRepeatChoice& choice, const TodoRepeatDay& startDay);

// The to-do pop-up's Repeat row: a chip naming the schedule that opens a tray of weekdays,
// presets, "Every month" and "Never". It only edits the choice it is given and reports each
// change through `onChange`; the pop-up decides when it reaches the store.
class MacTodoRepeatControl final : public QWidget {
    Q_OBJECT
public:
    MacTodoRepeatControl(const TodoRepeatChoice& choice, Date day, bool isOpen,
                         std::function<void(const TodoRepeatChoice&)> onChange, QWidget* parent = nullptr);

    const TodoRepeatChoice& choice() const { return m_choice; }
    // From the pop-up (the store or a moved day); no report.
    void setChoice(const TodoRepeatChoice& choice);
    void setDay(Date day);
    bool isOpen() const { return m_open; }
    void toggleOpen();

    QString chipTitle() const;
    QString headline() const;
    MacEditorChip* chip() const { return m_chip; }
    // Shown only while open and the day has a civil day.
    QWidget* tray() const { return m_tray; }
    // The weekday picker (presets over days in week order from the first weekday); the rows.
    MacHabitDaysPicker* daysPicker() const { return m_picker; }
    QAbstractButton* everyMonthRow() const { return m_everyMonth; }
    QAbstractButton* neverRow() const { return m_never; }

    // ---- Tray taps
    void tapDay(std::int64_t weekday);
    void tapPreset(MacHabitDaysPreset preset);
    void tapEveryMonth();
    void tapNever();

private:
    void change(const TodoRepeatChoice& choice);
    void writeDays(const std::set<std::int64_t>& chosen);
    void placePicker();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    std::optional<TodoRepeatDay> startDay() const;
    static int firstWeekday();

    TodoRepeatChoice m_choice;
    Date m_day;
    bool m_open = false;
    std::function<void(const TodoRepeatChoice&)> m_onChange;
    MacEditorChip* m_chip = nullptr;
    QWidget* m_tray = nullptr;
    QLabel* m_headline = nullptr;
    MacHabitDaysPicker* m_picker = nullptr;
    QWidget* m_pickerPlace = nullptr;
    QAbstractButton* m_everyMonth = nullptr;
    QAbstractButton* m_never = nullptr;
};

// What the answer to "This to-do repeats." deletes.
enum class MacTodoRepeatDeleteScope { thisOne, thisAndFuture };

// The question before a repeating to-do is deleted, window-modal over `parent`: two
// destructive answers and Cancel, which Return and Escape pick. `onDelete` runs with the
// answer (never for Cancel); the box deletes itself when it closes.
QMessageBox* askTodoRepeatDelete(QWidget* parent, std::function<void(MacTodoRepeatDeleteScope)> onDelete);

} // namespace tev
