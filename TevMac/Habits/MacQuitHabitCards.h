#pragma once

#include "Platform/Foundation/Date.h"
#include "TevMac/Day/MacDatePopover.h"
#include "TevMac/Kit/MacPlainButton.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

namespace tev {

class MacEditorChip;
class MacEditorTimeField;
class MacEditorCardRow;
class MacSymbolView;

// The two rows of a quit-habit card's when choice ("Now" or "Just now", then "Earlier"); the
// chosen one wears a checkmark (both keep their width). Holds no moment of its own.
class MacQuitWhenChoice : public QWidget {
    Q_OBJECT
public:
    MacQuitWhenChoice(const QString& firstTitle, bool isEarlier, std::function<void(bool)> onChoose,
                      QWidget* parent = nullptr);
    void setEarlier(bool earlier);
    bool isEarlier() const { return m_earlier; }
    QAbstractButton* firstRow() const;
    QAbstractButton* earlierRow() const;
    // The checkmark's opacity on a row (1 chosen, 0 not).
    double checkOpacity(int row) const;

private:
    class Row;
    Row* m_first;
    Row* m_second;
    bool m_earlier;
    std::function<void(bool)> m_set;
};

// An earlier moment's day and time: the label, a day chip opening the date popover (no day
// after today, none before `firstDay`) and the typed time field, whose Return commits. The
// owner keeps day and time and reads them.
class MacQuitMomentRow : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        QString label;
        Date day;
        QString time;
        std::optional<Date> firstDay;
        std::function<void(Date)> onPickDay;
        std::function<void()> onCommitTime;
        std::function<void(const QString&)> onTimeEdited;
        // The open day and the current moment (unset: the current ones).
        std::function<Date()> openDay;
        std::function<Date()> now;
    };
    explicit MacQuitMomentRow(Inputs inputs, QWidget* parent = nullptr);

    void setDay(Date day);
    void setTime(const QString& time);
    void setFirstDay(std::optional<Date> firstDay) { m_in.firstDay = firstDay; }
    MacEditorChip* chip() const { return m_chip; }
    MacEditorTimeField* timeField() const { return m_time; }
    MacDatePopover* popover() const { return m_popover; }
    bool showingDay() const { return m_popover != nullptr; }
    void openDayPopover();

    // The chip's words: weekday, month and day, with the year when not the open day's year.
    static QString dayWord(Date day, Date openDay);

private:
    Inputs m_in;
    MacEditorChip* m_chip;
    MacEditorTimeField* m_time;
    QPointer<MacDatePopover> m_popover;
};

} // namespace tev
