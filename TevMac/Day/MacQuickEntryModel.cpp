#include "TevMac/Day/MacQuickEntryModel.h"

#include "TevMac/Store/OpenDay.h"
#include "TevMac/Day/MacDatePopover.h"
#include "TevMac/Day/MacTypedDateRule.h"
#include "TevMac/Models/CapitalizingFirstLetter.h"
#include "TevMac/Models/DayHelpers.h"
#include "TevMac/Models/WeekStart.h"

namespace tev {

MacQuickEntryModel::MacQuickEntryModel(QObject* parent)
    : QObject(parent)
    , m_day(currentOpenDay())
    , m_openDay(m_day)
{
    readDay = [](const QString& phrase, Date today, const Calendar& calendar, const Locale& locale, int weekStart) {
        return MacTypedDateRule::day(phrase, today, calendar, locale, MacTypedDateRule::dayLabels(), std::nullopt,
                                     std::nullopt, weekStart);
    };
    firstWeekday = [] { return WeekStarts::firstWeekday(WeekStarts::current()); };
}

void MacQuickEntryModel::setText(const QString& text)
{
    if (m_text == text)
        return;
    m_text = text;
    emit textChanged(m_text);
}

void MacQuickEntryModel::setDay(Date day)
{
    if (m_day == day)
        return;
    m_day = day;
    emit dayChanged();
}

void MacQuickEntryModel::setOpenDay(Date day)
{
    if (m_openDay == day)
        return;
    m_openDay = day;
    emit openDayChanged();
}

void MacQuickEntryModel::setShowingDatePopover(bool showing)
{
    if (m_showingDatePopover == showing)
        return;
    m_showingDatePopover = showing;
    emit showingDatePopoverChanged(showing);
}

MacQuickEntryRule::Reading MacQuickEntryModel::read(const QString& entry) const
{
    return MacQuickEntryRule::read(entry, m_openDay, Calendar::current(), Locale::current(), firstWeekday(), readDay);
}

MacQuickEntryRule::Reading MacQuickEntryModel::reading() const { return read(m_text); }

QString MacQuickEntryModel::dayWord() const
{
    const Calendar calendar = Calendar::current();
    const auto current = reading();
    const Date shown = current.day.value_or(m_day);
    QString word = quickEntryDayWord(shown, m_openDay, calendar, firstWeekday());
    if (current.day) {
        const Date open = calendar.startOfDay(m_openDay);
        const auto next = calendar.date(CalendarComponent::day, 1, open);
        const bool nearby = calendar.isDate(shown, open) || (next && calendar.isDate(shown, *next));
        // A typed weekday or date is spelled out so the person sees which one was read.
        if (!nearby)
            word = localizedDateString(shown, calendar.isDate(shown, open, CalendarComponent::year)
                                                  ? QStringLiteral("EEEEMMMMd")
                                                  : QStringLiteral("yEEEEMMMMd"));
    }
    return capitalizingFirstLetter(word, Locale::current());
}

void MacQuickEntryModel::chooseDay(Date day)
{
    const auto current = reading();
    if (current.day)
        setText(current.title);
    setDay(day);
    popoverClosingFromInside = true;
    setShowingDatePopover(false);
}

void MacQuickEntryModel::reset()
{
    setShowingDatePopover(false);
    popoverClosingFromInside = false;
}

} // namespace tev
