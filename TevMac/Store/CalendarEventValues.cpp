#include "TevMac/Store/CalendarEventValues.h"

#include "TevMac/Models/ModelText.h"

#include <QTextBoundaryFinder>

namespace tev {

CalendarEventSnapshot CalendarEventSnapshot::of(const CalendarStoreEvent& event, const QString& untitled)
{
    CalendarEventSnapshot snapshot;
    snapshot.identifier = event.identifier;
    snapshot.title = event.hasTitle && !event.title.isEmpty() ? event.title : untitled;
    snapshot.startDate = event.start;
    snapshot.endDate = event.end;
    snapshot.isAllDay = event.isAllDay;
    snapshot.isDetached = event.isDetached;
    snapshot.externalIdentifier = event.externalIdentifier;
    return snapshot;
}

Error EventKitError::saveFailed(const QString& detail)
{
    return {saveFailedCode, ModelText::format(QStringLiteral("Failed to save event: %@"), {detail})};
}

Error EventKitError::deleteFailed(const QString& detail)
{
    return {deleteFailedCode, ModelText::format(QStringLiteral("Failed to delete event: %@"), {detail})};
}

Error EventKitError::accessDenied()
{
    return {accessDeniedCode, ModelText::localized(QStringLiteral("Calendar access is required to manage events."))};
}

Error EventKitError::eventNotFound()
{
    return {eventNotFoundCode, ModelText::localized(QStringLiteral("The event could not be found."))};
}

qsizetype graphemeCount(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

namespace {

bool allDayIsSpaceOrTab(QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; }

QString allDayTrimmedSpacesAndTabs(const QString& text)
{
    qsizetype start = 0, end = text.size();
    while (start < end && allDayIsSpaceOrTab(text[start]))
        ++start;
    while (end > start && allDayIsSpaceOrTab(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

QString normalisedAllDayTitle(const QString& title)
{
    static const QSet<QString> holidaySuffixes = {QStringLiteral("observed"), QStringLiteral("substitute"),
                                                  QStringLiteral("substitute day"), QStringLiteral("in lieu"),
                                                  QStringLiteral("day in lieu")};
    QString text = title.trimmed();
    for (char16_t c : {u'\u2019', u'\u2018', u'\u201B', u'\u0060', u'\u00B4', u'\u02BC'})
        text.replace(QChar(c), QLatin1Char('\''));
    for (char16_t c : {u'\u201C', u'\u201D', u'\u201E', u'\u201F'})
        text.replace(QChar(c), QLatin1Char('"'));
    for (char16_t c : {u'\u2013', u'\u2014', u'\u2012', u'\u2015', u'\u2212'})
        text.replace(QChar(c), QLatin1Char('-'));
    text = text.toLower();
    if (text.endsWith(QLatin1Char(')'))) {
        const qsizetype open = text.lastIndexOf(QLatin1Char('('));
        if (open >= 0) {
            const QString inner = allDayTrimmedSpacesAndTabs(text.mid(open + 1, text.size() - open - 2));
            if (holidaySuffixes.contains(inner)) {
                const QString before = allDayTrimmedSpacesAndTabs(text.left(open));
                if (!before.isEmpty())
                    return before;
            }
        }
    }
    return text;
}

} // namespace

QString allDayDuplicateKey(const QString& title, Date startDate)
{
    const Date day = Calendar::current().startOfDay(startDate);
    return normalisedAllDayTitle(title) + QLatin1Char('|') + QString::number(day.wholeSecondsSince1970());
}

std::optional<size_t> EventOccurrenceResolver::pick(const EventOccurrenceRef& ref,
                                                    const std::vector<Candidate>& candidates, const Calendar& calendar)
{
    std::vector<size_t> same;
    for (size_t i = 0; i < candidates.size(); ++i)
        if (candidates[i].identifier == ref.identifier)
            same.push_back(i);
    std::vector<size_t> exact;
    for (size_t i : same)
        if (candidates[i].start == ref.start)
            exact.push_back(i);
    if (!exact.empty()) {
        for (size_t i : exact)
            if (candidates[i].isDetached == ref.isDetached)
                return i;
        return exact.front();
    }
    std::optional<size_t> onDay;
    for (size_t i : same) {
        if (!calendar.isDate(candidates[i].start, ref.start))
            continue;
        if (onDay)
            return std::nullopt;
        onDay = i;
    }
    return onDay;
}

} // namespace tev
