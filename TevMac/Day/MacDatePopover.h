#pragma once

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Locale.h"
#include "TevMac/Kit/MacDayPagingControls.h"
#include "TevMac/Kit/MacPageDateLine.h"

#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;

namespace tev {

class MacMonthGrid;

// The month head: the month's title beside previous, Today and next controls, on one line
// when the widest title of the year at 80 % fits beside the controls, else stacked.
class MacDatePopoverMonthHead final : public QWidget {
    Q_OBJECT
public:
    MacDatePopoverMonthHead(QWidget* controls, QWidget* parent = nullptr);
    void setTitles(const QString& name, const QStringList& names);
    bool isOneLine() const { return m_oneLine; }
    // Whether the one-line arrangement fits `width` for these titles.
    static bool fitsOneLine(const QStringList& names, double size, double controlsWidth, double width);
    QLabel* titleLabel() const { return m_title; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange();

    QLabel* m_title;
    QWidget* m_controls;
    QStringList m_names;
    bool m_oneLine = true;
};

// The lower half of the date popover: the month head over a small month grid. It turns picks,
// keyboard paging and the head's controls into a new visible month or a pick.
class MacDayPickerMonth final : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        Date selectedDay;
        std::optional<Date> firstSelectableDay;
        std::optional<Date> lastSelectableDay;
        Date today;
        bool holdsSixWeeks = false;
        double cellHeight = 30;
    };

    explicit MacDayPickerMonth(const Calendar& calendar, QWidget* parent = nullptr);

    void setInputs(Inputs inputs);
    void setVisibleMonth(Date month);
    Date visibleMonth() const { return m_visibleMonth; }
    void setOnPick(std::function<void(Date)> onPick) { m_onPick = std::move(onPick); }
    void setOnLeaveGrid(std::function<void()> onLeave);

    bool todayIsSelectable() const;
    void page(int months);
    void goToToday();
    QStringList monthTitlesOfYear() const;
    QString todayHelp() const;
    bool isOnToday() const;

    MacMonthGrid* grid() const { return m_grid; }
    MacDatePopoverMonthHead* head() const { return m_head; }
    MacDayPagingControls* pagingControls() const { return m_paging; }
    MacPagingWord* todayButton() const { return m_paging->word(); }

signals:
    void visibleMonthChanged(Date month);

private:
    void refresh();
    void remakePagingControls();

    Calendar m_calendar;
    Inputs m_inputs;
    Date m_visibleMonth;
    std::function<void(Date)> m_onPick;
    std::function<void()> m_onLeave;
    MacDatePopoverMonthHead* m_head;
    QWidget* m_controls = nullptr;
    MacDayPagingControls* m_paging = nullptr;
    QString m_pagingHelp;
    bool m_pagingOnToday = false;
    MacMonthGrid* m_grid;
};

// The one day chooser: a day typed as a phrase or picked from the month below. It reports
// picks through onPick and never closes itself; Escape in the field is the owner's.
class MacDatePopover final : public QWidget {
    Q_OBJECT
public:
    enum class Surface { paper, ink };
    enum class FocusTarget { field, grid };
    // The width of what the popover holds (the field row, the month), inside its inset.
    static constexpr int contentWidth = 272;

    // Reads a typed phrase as the start of a day (nothing: no day, or outside the bounds).
    struct DayQuery {
        QString text;
        Date today;
        Calendar calendar;
        Locale locale;
        std::optional<Date> firstSelectableDay;
        std::optional<Date> lastSelectableDay;
        int firstWeekday = 1;
    };
    using DayReader = std::function<std::optional<Date>(const DayQuery&)>;

    struct Inputs {
        Date selected;
        Surface surface = Surface::paper;
        std::optional<QString> title;
        std::optional<Date> firstSelectableDay;
        std::optional<Date> lastSelectableDay;
        Date today;
        bool returnPicksSelection = false;
        std::function<void(Date)> onPick;
        std::function<void()> onEscape; // the owner's Escape in the field; unset: close
        std::function<void()> beep;     // unset: the system beep
        DayReader readDay;              // unset: macReadTypedDay
    };

    static inline const char* fieldPrompt = "Type a day, like Friday or Oct 4";

    explicit MacDatePopover(Inputs inputs, QWidget* parent = nullptr);

    // The caption beside words that name no day: the long text, the short one, or none, as
    // the typed words leave room on the field's line.
    static std::optional<QString> noMatchCaption(const QString& typed);

    Date visibleMonth() const;
    std::optional<Date> typedDay() const { return m_typedDay; }
    std::optional<Date> cursor() const;
    bool noDayMatches() const { return m_noDayMatches; }
    std::optional<FocusTarget> focusTarget() const { return m_focus; }
    void setFocusTarget(FocusTarget target);

    QLineEdit* field() const { return m_field; }
    QLabel* caption() const { return m_caption; }
    MacDayPickerMonth* picker() const { return m_picker; }

    void submit();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void readTyped(const QString& text);
    void followTypedDay(std::optional<Date> day);
    void refreshPicker();
    void refreshCaption();

    Inputs m_in;
    Calendar m_calendar;
    std::optional<Date> m_typedDay;
    bool m_noDayMatches = false;
    std::optional<FocusTarget> m_focus;
    QLineEdit* m_field;
    QLabel* m_caption;
    MacDayPickerMonth* m_picker;
};

// A small reader of day phrases: "today", "tomorrow", "yesterday", weekday names (the next
// such day, or a unique prefix of two letters or more) and a month with a day ("Oct 4").
std::optional<Date> macReadTypedDay(const MacDatePopover::DayQuery& query);

// The date popover behind a head's date line: opens on the line's day and bounds, today by the
// current clock; a pick goes back to the line as a calendar day.
MacDatePopoverFactory macDayDatePopoverFactory();

} // namespace tev
