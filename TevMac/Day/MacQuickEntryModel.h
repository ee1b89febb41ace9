#pragma once

#include "TevMac/Day/MacQuickEntryRule.h"

#include <QObject>
#include <QStringList>
#include <functional>

namespace tev {

// The state the Quick Entry panel's view and its controller share. One per controller, kept
// for the process: the typed text survives a dismissal. Setters tell observers only of a
// change. Main thread.
class MacQuickEntryModel final : public QObject {
    Q_OBJECT
public:
    explicit MacQuickEntryModel(QObject* parent = nullptr);

    const QString& text() const { return m_text; }
    void setText(const QString& text);
    Date day() const { return m_day; }
    void setDay(Date day);
    Date openDay() const { return m_openDay; }
    void setOpenDay(Date day);
    bool showingDatePopover() const { return m_showingDatePopover; }
    void setShowingDatePopover(bool showing);
    // Set just before the popover is closed by a pick or by Escape in it; not observed.
    bool popoverClosingFromInside = false;

    std::function<void()> onCommit = [] {};
    std::function<void()> onCancel = [] {};
    std::function<void(const QStringList&)> onLines = [](const QStringList&) {};
    std::function<void(bool fromInside)> onDatePopoverClosed = [](bool) {};

    // The day grammar and the week start the reading uses; defaults: the typed-day rule
    // and the planner's week-start setting.
    MacQuickEntryDayReader readDay;
    std::function<int()> firstWeekday;

    // `text` read against `openDay` in the current calendar and locale.
    MacQuickEntryRule::Reading reading() const;
    MacQuickEntryRule::Reading read(const QString& entry) const;
    // The word for the day a to-do would go to now.
    QString dayWord() const;
    // A day picked in the popover: the typed phrase leaves the field, the day is kept and the
    // popover closes from inside.
    void chooseDay(Date day);
    // The panel went away: the text stays, the popover flags drop.
    void reset();

signals:
    void textChanged(const QString& text);
    void dayChanged();
    void openDayChanged();
    void showingDatePopoverChanged(bool showing);

private:
    QString m_text;
    Date m_day;
    Date m_openDay;
    bool m_showingDatePopover = false;
};

} // namespace tev
