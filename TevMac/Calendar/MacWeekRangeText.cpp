#include "TevMac/Calendar/MacWeekRangeText.h"

#include "Platform/Foundation/DateFormatting.h"

#include <QTextBoundaryFinder>
#include <unicode/uchar.h>

namespace tev {

bool containsLetter(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (start < text.size()) {
        const qsizetype next = finder.toNextBoundary();
        const char32_t first = text.at(start).isHighSurrogate() && start + 1 < text.size()
                                   ? QChar::surrogateToUcs4(text.at(start), text.at(start + 1))
                                   : char32_t(text.at(start).unicode());
        if (u_hasBinaryProperty(UChar32(first), UCHAR_ALPHABETIC))
            return true;
        if (next <= start)
            break;
        start = next;
    }
    return false;
}

QString weekRangeText(Date start, Date end, Date reference, const Calendar& calendar, const Locale& locale)
{
    const bool sameMonth = calendar.isDate(start, end, CalendarComponent::month);
    const bool inReferenceYear = calendar.isDate(start, reference, CalendarComponent::year)
                              && calendar.isDate(end, reference, CalendarComponent::year);
    const QString year = inReferenceYear ? QString() : QStringLiteral("yyyy");
    const QString text = formatDateInterval(start, end, (sameMonth ? QStringLiteral("MMMMd") : QStringLiteral("MMMd")) + year,
                                            locale, calendar.timeZone());
    if (containsLetter(text))
        return text;
    return formatDateInterval(start, end, QStringLiteral("MMMMd") + year, locale, calendar.timeZone());
}

} // namespace tev
