#pragma once

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Uuid.h"
#include "Platform/Foundation/Locale.h"
#include "TevMac/Models/JournalEntry.h"

#include <QString>

#include <set>
#include <vector>

namespace tev {

// The rules behind the Journal's Rewind: which past answers count as written, the days the
// wheel marks, the figures over the wheel, and the order and grouping of search results. Plain
// functions of the store's entries, the open day and a calendar.
namespace MacJournalRewindRule {

struct Figures {
    int entries = 0;     // every entry listed
    int daysWritten = 0; // the distinct days holding an entry
    int thisMonth = 0;   // of those days, the ones in the open day's month
    bool operator==(const Figures&) const = default;
};

struct ResultDay {
    Date day;
    std::vector<JournalEntryListItem> entries;
    bool operator==(const ResultDay&) const = default;
};

struct ResultItem {
    JournalEntryListItem entry;
    Date day;
    bool opensDay = false;  // the first result of its day: the heading goes above it
    bool opensList = false; // the first result of the list
    bool operator==(const ResultItem&) const = default;
};

struct AnswerPosition {
    int index = 0;
    bool found = false;
    bool operator==(const AnswerPosition&) const = default;
};

// The entries of days before the open day whose words are more than white space, in their order.
std::vector<JournalEntryListItem> pastWrittenEntries(const std::vector<JournalEntryListItem>& entries, Date openDay,
                                                     const Calendar& calendar);
// The starts of the entries' days.
std::set<Date> writtenDays(const std::vector<JournalEntryListItem>& entries, const Calendar& calendar);
// The figures of every entry the store lists, the open day's and blank ones included.
Figures figures(const std::vector<JournalEntryListItem>& entries, Date openDay, const Calendar& calendar);
// Search matches as the results list shows them: past written entries only, newest day first,
// each day's answers in question order.
std::vector<JournalEntryListItem> searchResults(const std::vector<JournalEntryListItem>& matches, Date openDay,
                                                const Calendar& calendar);
std::vector<ResultDay> resultDays(const std::vector<JournalEntryListItem>& results, const Calendar& calendar);
std::vector<ResultItem> resultItems(const std::vector<JournalEntryListItem>& results, const Calendar& calendar);
// Where an answer sits among its day's record cards; index 0 and not found when it is not there.
AnswerPosition answerPosition(const Uuid& id, const std::vector<JournalEntryListItem>& dayEntries);

// What a result row shows of an answer: the whole text while the first match comes within 60
// characters (grapheme clusters) of its start; else from a word about 24 characters before
// the match, after "…". The whole text too when no white space offers a cut.
struct Snippet {
    QString text;
    bool cut = false;
    bool operator==(const Snippet&) const = default;
};
Snippet snippet(const QString& text, const QString& query, const Locale& locale = Locale::current());

} // namespace MacJournalRewindRule

} // namespace tev
