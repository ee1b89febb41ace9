#pragma once

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Locale.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <set>
#include <vector>

namespace tev {

// Reads a day typed in words ("tomorrow", "fri", "next week", "in 3 days", "Oct 4", a full
// date) into the start of one calendar day, or nothing. Stateless; safe on any thread.
namespace MacTypedDateRule {

// The counted-days words of one language, folded.
struct RelativeWords {
    std::set<QString> before;
    std::set<QString> days;
    std::set<QString> weeks;

    static const RelativeWords& english();
    // English first, then the locale's language when the table has it.
    static std::vector<const RelativeWords*> words(const Locale& locale);
};

// "Today", "Tomorrow", "Yesterday" in the current language.
QStringList dayLabels();

std::optional<Date> day(const QString& text, Date today, const Calendar& calendar, const Locale& locale,
                        const QStringList& relativeWords, std::optional<Date> firstSelectable,
                        std::optional<Date> lastSelectable, int firstWeekday);

QString normalized(const QString& text, const Locale& locale);
std::optional<int> weekday(const QString& phrase, const Calendar& calendar, const Locale& locale);
std::optional<int> labelPrefixOffset(const QString& phrase, const Calendar& calendar, const Locale& locale,
                                     const QStringList& relativeWords);
std::optional<Date> countedDay(const QString& phrase, Date today, const Calendar& calendar, const Locale& locale);
std::optional<Date> fullDate(const QString& text, const Calendar& calendar, const Locale& locale);
std::optional<Date> monthDay(const QString& text, Date today, const Calendar& calendar, const Locale& locale,
                             std::optional<Date> anchor);
bool showsYear(const QString& text, int year);

} // namespace MacTypedDateRule

} // namespace tev
