#include "TevMac/Journal/MacJournalRewindRule.h"

#include "TevMac/Journal/MacJournalDayRecord.h"
#include "TevMac/Models/QueryMatchRanges.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <map>

namespace tev::MacJournalRewindRule {

std::vector<JournalEntryListItem> pastWrittenEntries(const std::vector<JournalEntryListItem>& entries, Date openDay,
                                                     const Calendar& calendar)
{
    const Date open = calendar.startOfDay(openDay);
    std::vector<JournalEntryListItem> kept;
    for (const JournalEntryListItem& item : entries) {
        if (calendar.startOfDay(item.date) < open && !item.plainText.trimmed().isEmpty())
            kept.push_back(item);
    }
    return kept;
}

std::set<Date> writtenDays(const std::vector<JournalEntryListItem>& entries, const Calendar& calendar)
{
    std::set<Date> days;
    for (const JournalEntryListItem& item : entries)
        days.insert(calendar.startOfDay(item.date));
    return days;
}

Figures figures(const std::vector<JournalEntryListItem>& entries, Date openDay, const Calendar& calendar)
{
    Figures result;
    result.entries = int(entries.size());
    const std::set<Date> days = writtenDays(entries, calendar);
    result.daysWritten = int(days.size());
    for (const Date day : days) {
        if (calendar.isDate(day, openDay, CalendarComponent::month))
            ++result.thisMonth;
    }
    return result;
}

std::vector<JournalEntryListItem> searchResults(const std::vector<JournalEntryListItem>& matches, Date openDay,
                                                const Calendar& calendar)
{
    std::map<Date, std::vector<JournalEntryListItem>> byDay;
    for (JournalEntryListItem& item : pastWrittenEntries(matches, openDay, calendar))
        byDay[calendar.startOfDay(item.date)].push_back(std::move(item));
    std::vector<JournalEntryListItem> results;
    for (auto it = byDay.rbegin(); it != byDay.rend(); ++it) {
        for (JournalEntryListItem& item : journalWrittenEntries(std::move(it->second)))
            results.push_back(std::move(item));
    }
    return results;
}

std::vector<ResultDay> resultDays(const std::vector<JournalEntryListItem>& results, const Calendar& calendar)
{
    std::vector<ResultDay> days;
    for (const JournalEntryListItem& item : results) {
        const Date day = calendar.startOfDay(item.date);
        if (days.empty() || days.back().day != day)
            days.push_back({day, {}});
        days.back().entries.push_back(item);
    }
    return days;
}

std::vector<ResultItem> resultItems(const std::vector<JournalEntryListItem>& results, const Calendar& calendar)
{
    std::vector<ResultItem> items;
    const std::vector<ResultDay> days = resultDays(results, calendar);
    for (size_t d = 0; d < days.size(); ++d) {
        for (size_t e = 0; e < days[d].entries.size(); ++e)
            items.push_back({days[d].entries[e], days[d].day, e == 0, d == 0 && e == 0});
    }
    return items;
}

AnswerPosition answerPosition(const Uuid& id, const std::vector<JournalEntryListItem>& dayEntries)
{
    const std::vector<JournalEntryListItem> written = journalWrittenEntries(dayEntries);
    const auto it = std::find_if(written.begin(), written.end(), [&](const JournalEntryListItem& item) { return item.id == id; });
    if (it == written.end())
        return {0, false};
    return {int(it - written.begin()), true};
}

Snippet snippet(const QString& text, const QString& query, const Locale& locale)
{
    const QList<TextRange> matches = queryMatchRanges(query, text, locale);
    if (matches.isEmpty())
        return {text, false};
    const qsizetype match = matches.front().location;
    // The starts of the grapheme clusters before the match: a cut never splits a pair or a
    // combining mark from its letter.
    std::vector<qsizetype> starts;
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype at = 0; at >= 0 && at < match; at = clusters.toNextBoundary())
        starts.push_back(at);
    if (starts.size() <= 60)
        return {text, false};
    qsizetype cut = starts[starts.size() - 24];
    if (!text.at(cut - 1).isSpace()) {
        qsizetype found = -1;
        for (qsizetype at = cut; at < match && found < 0; ++at)
            if (text.at(at).isSpace())
                found = at;
        for (qsizetype at = cut - 1; at >= 0 && found < 0; --at)
            if (text.at(at).isSpace())
                found = at;
        if (found < 0)
            return {text, false};
        cut = found;
    }
    while (cut < match && text.at(cut).isSpace())
        ++cut;
    return {QStringLiteral("\u2026") + text.mid(cut), true};
}

} // namespace tev::MacJournalRewindRule
