#pragma once

#include "TevMac/Kit/MacAnimatedValue.h"
#include "TevMac/Kit/MacPlainButton.h"
#include "TevMac/Models/MacHabitDaysPreset.h"

#include <QWidget>
#include <functional>
#include <optional>
#include <set>
#include <vector>

namespace tev {

class MacPillWord;

// The keyboard cursor of the weekday picker: an index into the seven day items, and the pill
// it stands on while in the presets row. Pure: tested apart from the widgets.
struct MacHabitDaysCursor {
    int day = 0;
    std::optional<int> preset;

    static constexpr int dayCount = 7;
    static constexpr int presetCount = 3;

    // Up from a day: positions 0–2 to the first pill, 3–4 the second, 5–6 the third.
    void up();
    void down();
    void left();
    void right();
    bool operator==(const MacHabitDaysCursor&) const = default;
};

// A weekday chip of the picker: the day's letter on a rounded face, filled with the brand
// colour when chosen. It never takes the keyboard; its picker draws the cursor's halo.
class MacHabitDayChip final : public MacPlainButton {
    Q_OBJECT
public:
    MacHabitDayChip(int weekday, const QString& letter, const QString& name, double height, QWidget* parent = nullptr);

    int weekday() const { return m_weekday; }
    const QString& letter() const { return m_letter; }
    bool isChosen() const { return m_chosen; }
    void setChosen(bool chosen);
    // 0 → 1 as the chosen look comes in.
    double chosenProgress() const { return m_chosenMotion.value(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    QPainterPath hitShape() const override;
    static constexpr double cornerRadius = 8;

protected:
    void paintFace(QPainter& painter) override;

private:
    int m_weekday;
    QString m_letter;
    double m_height;
    bool m_chosen = false;
    MacAnimatedValue m_chosenMotion;
};

// Chooses a set of weekdays (1 = Sunday … 7 = Saturday): three preset pills over seven weekday
// chips in week-start order. A chip click toggles its day; a pill replaces the set with its
// days (writing nothing when they are the set already). One hidden key catcher takes the
// keyboard: arrows move a cursor between chips and pills without wrapping, Space toggles or
// applies, Return applies a pill (in the weekday row it goes on to the owner). The set lives
// with the owner: `read` gives it, `write` takes every change.
class MacHabitDaysPicker final : public QWidget {
    Q_OBJECT
public:
    struct Binding {
        std::function<std::set<int>()> read;
        std::function<void(const std::set<int>&)> write;
    };
    struct Options {
        double measure = 432;
        double chipHeight = 36;
        bool picksLead = true;
    };

    MacHabitDaysPicker(Binding binding, Options options, QWidget* parent = nullptr);

    // Reads the set and the week start again and redraws.
    void refresh();

    std::set<int> selectedWeekdays() const;
    bool isFocused() const;
    const MacHabitDaysCursor& cursor() const { return m_cursor; }
    QWidget* keyCatcher() const { return m_catcher; }
    QWidget* presetsRow() const { return m_presetsRow; }
    QWidget* daysRow() const { return m_daysRow; }
    const std::vector<MacPillWord*>& pills() const { return m_pills; }
    // In day-item order (week start first).
    const std::vector<MacHabitDayChip*>& chips() const { return m_chips; }
    // The spoken label: the schedule sentence of the set, "Which days?" when empty.
    QString accessibleLabel() const;

    void toggle(int weekday);
    void applyPreset(MacHabitDaysPreset preset, int index);
    void moveCursor(int index);
    // A key press given to the catcher; false when it goes on to the owner.
    bool handleKey(int key, bool isAutoRepeat);

    // The seven (weekday, letter) items from a first weekday (1 = Sunday, 2 = Monday).
    struct DayItem {
        int weekday;
        QString letter;
    };
    static std::vector<DayItem> dayItems(int firstWeekday);

signals:
    void cursorChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuildChips();
    void setCursor(const MacHabitDaysCursor& cursor);

    Binding m_binding;
    Options m_options;
    MacHabitDaysCursor m_cursor;
    int m_firstWeekday = 0;
    QWidget* m_catcher = nullptr;
    QWidget* m_presetsRow = nullptr;
    QWidget* m_daysRow = nullptr;
    std::vector<MacPillWord*> m_pills;
    std::vector<MacHabitDayChip*> m_chips;
};

} // namespace tev
