#include "TevMac/Kit/MacListKeys.h"

#include "Platform/Foundation/TextFolding.h"

namespace tev {

namespace MacTypeToSelect {

namespace {

QString listKeysTrimmed(const QString& text)
{
    qsizetype start = 0, end = text.size();
    while (start < end && (text[start] == u' ' || text[start] == u'\t'))
        ++start;
    while (end > start && (text[end - 1] == u' ' || text[end - 1] == u'\t'))
        --end;
    return text.mid(start, end - start);
}

} // namespace

bool takesPart(const QString& characters, Qt::KeyboardModifiers modifiers)
{
    if (characters.isEmpty() || (modifiers & (Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier)))
        return false;
    // Scalar by scalar: spaces type; control and format characters (a zero-width joiner too),
    // unassigned code points and lone surrogates, line breaks and the function-key codes
    // (arrows, F-keys, Home, End, Page Up/Down) do not.
    for (qsizetype i = 0; i < characters.size(); ++i) {
        char32_t u = characters[i].unicode();
        if (QChar::isHighSurrogate(u) && i + 1 < characters.size() && characters[i + 1].isLowSurrogate()) {
            u = QChar::surrogateToUcs4(characters[i].unicode(), characters[i + 1].unicode());
            ++i;
        } else if (QChar::isSurrogate(u))
            return false; // a lone half of a pair is no character
        if (u == U' ')
            continue;
        const QChar::Category category = QChar::category(u);
        if (category == QChar::Other_Control || category == QChar::Other_Format || category == QChar::Other_NotAssigned
            || QChar::isNonCharacter(u) || u == U'\n' || u == U'\r' || u == 0x85 || u == 0x2028 || u == 0x2029
            || (u >= 0xF700 && u <= 0xF8FF))
            return false;
    }
    return true;
}

bool isFresh(const std::optional<MacTypeToSelectBuffer>& buffer, Date now)
{
    return buffer && now.secondsSince(buffer->lastTypedAt) <= freshness;
}

QString foldedTitle(const QString& title) { return foldedForComparison(listKeysTrimmed(title), allFoldingOptions, Locale::current()); }

namespace {

template <class FoldedAt>
Outcome listKeysType(std::optional<MacTypeToSelectBuffer>& buffer, const QString& characters, Date now,
                     qsizetype count, FoldedAt foldedAt)
{
    const QString typed = (isFresh(buffer, now) ? buffer->prefix : QString()) + characters;
    const QString trimmed = listKeysTrimmed(typed);
    if (trimmed.isEmpty())
        return {};
    buffer = MacTypeToSelectBuffer { typed, now };
    Outcome outcome { true, std::nullopt };
    const QString needle = foldedForComparison(trimmed, allFoldingOptions, Locale::current());
    for (qsizetype i = 0; i < count; ++i) {
        if (foldedAt(i).startsWith(needle)) {
            outcome.selection = int(i);
            break;
        }
    }
    return outcome;
}

} // namespace

Outcome typeFolded(std::optional<MacTypeToSelectBuffer>& buffer, const QString& characters, Date now,
                   const QStringList& foldedTitles)
{
    return listKeysType(buffer, characters, now, foldedTitles.size(), [&](qsizetype i) { return foldedTitles[i]; });
}

Outcome type(std::optional<MacTypeToSelectBuffer>& buffer, const QString& characters, Date now,
             const QStringList& titles)
{
    return listKeysType(buffer, characters, now, titles.size(), [&](qsizetype i) { return foldedTitle(titles[i]); });
}

} // namespace MacTypeToSelect

namespace MacMonthGridKeyboardRule {

namespace {

bool gridWithin(Date day, std::optional<Date> first, std::optional<Date> last, const Calendar& calendar)
{
    const Date start = calendar.startOfDay(day);
    if (first && start < calendar.startOfDay(*first))
        return false;
    if (last && start > calendar.startOfDay(*last))
        return false;
    return true;
}

std::optional<Date> gridMonthStart(Date date, const Calendar& calendar)
{
    return calendar.date(calendar.component(CalendarComponent::year, date),
                         calendar.component(CalendarComponent::month, date), 1);
}

} // namespace

std::optional<Date> landingDay(std::optional<Date> selected, Date visibleMonth, std::optional<Date> first,
                               std::optional<Date> last, const Calendar& calendar)
{
    if (selected && calendar.isDate(*selected, visibleMonth, CalendarComponent::month)
        && gridWithin(*selected, first, last, calendar))
        return calendar.startOfDay(*selected);
    const auto monthStart = gridMonthStart(visibleMonth, calendar);
    if (!monthStart)
        return std::nullopt;
    const auto nextMonth = calendar.date(CalendarComponent::month, 1, *monthStart);
    const auto lastDay = nextMonth ? calendar.date(CalendarComponent::day, -1, *nextMonth) : std::nullopt;
    if (!lastDay)
        return std::nullopt;
    auto accepted = [&](Date candidate) {
        return calendar.isDate(candidate, visibleMonth, CalendarComponent::month)
            && gridWithin(candidate, first, last, calendar);
    };
    Date candidate = *monthStart;
    if (first && candidate < calendar.startOfDay(*first))
        candidate = calendar.startOfDay(*first);
    if (accepted(candidate))
        return candidate;
    candidate = calendar.startOfDay(*lastDay);
    if (last && candidate > calendar.startOfDay(*last))
        candidate = calendar.startOfDay(*last);
    if (accepted(candidate))
        return candidate;
    return std::nullopt;
}

std::optional<Date> reseat(std::optional<Date> cursor, std::optional<Date> selected, Date visibleMonth,
                           std::optional<Date> first, std::optional<Date> last, const Calendar& calendar)
{
    if (cursor && calendar.isDate(*cursor, visibleMonth, CalendarComponent::month)
        && gridWithin(*cursor, first, last, calendar))
        return cursor;
    return landingDay(selected, visibleMonth, first, last, calendar);
}

std::optional<Move> move(std::optional<Date> cursor, std::optional<Date> selected, int byDays, Date visibleMonth,
                         std::optional<Date> first, std::optional<Date> last, const Calendar& calendar)
{
    const std::optional<Date> start = cursor ? cursor : landingDay(selected, visibleMonth, first, last, calendar);
    if (!start)
        return std::nullopt;
    const auto next = calendar.date(CalendarComponent::day, byDays, calendar.startOfDay(*start));
    if (!next)
        return std::nullopt;
    const Date day = calendar.startOfDay(*next);
    if (!gridWithin(day, first, last, calendar))
        return std::nullopt;
    int delta = 0;
    const auto from = gridMonthStart(visibleMonth, calendar);
    const auto to = gridMonthStart(day, calendar);
    if (from && to)
        delta = calendar.dateComponents({ CalendarComponent::month }, *from, *to).month.value_or(0);
    return Move { day, delta };
}

int stepOf(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Left: return -1;
    case Qt::Key_Right: return 1;
    case Qt::Key_Up: return -7;
    case Qt::Key_Down: return 7;
    default: return 0;
    }
}

} // namespace MacMonthGridKeyboardRule

} // namespace tev
