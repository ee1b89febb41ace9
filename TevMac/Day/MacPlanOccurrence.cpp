#include "TevMac/Day/MacPlanOccurrence.h"

#include "Platform/Foundation/Json.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace tev {

namespace {

// A signed base-10 integer, nothing else around it. Pasted ids are outside input: a value
// beyond 32 bits is refused rather than wrapped into a calendar component.
std::optional<int> occurrenceInteger(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    qsizetype i = 0;
    bool negative = false;
    if (text[0] == u'+' || text[0] == u'-') {
        negative = text[0] == u'-';
        i = 1;
    }
    if (i == text.size())
        return std::nullopt;
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
        if (value > qint64(std::numeric_limits<int>::max()) + 1)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(value);
}

// A plain decimal double (sign, digits, fraction, exponent); none for anything else and for
// values that are not finite ("nan", "inf", "1e400").
std::optional<double> occurrenceSeconds(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    const QByteArray bytes = text.toLatin1();
    char* end = nullptr;
    const double value = std::strtod(bytes.constData(), &end);
    if (end != bytes.constData() + bytes.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

MacPlanOccurrence MacPlanOccurrence::of(const DayItem& item, Date day)
{
    MacPlanOccurrence occurrence;
    occurrence.itemId = item.id();
    occurrence.day = Calendar::current().startOfDay(day);
    if (const auto* event = item.asEvent())
        occurrence.event = EventOccurrenceRef::of(event->event);
    return occurrence;
}

QString MacPlanOccurrence::occurrenceId(const Calendar& calendar) const
{
    const auto parts = calendar.dateComponents({CalendarComponent::year, CalendarComponent::month, CalendarComponent::day}, day);
    QString text = QString::asprintf("%04d-%02d-%02d", parts.year.value_or(0), parts.month.value_or(0),
                                     parts.day.value_or(0));
    if (event) {
        text += u'@' + Json::doubleDescription(event->start.secondsSince2001()) + u'@'
                + (event->isDetached ? u'1' : u'0');
    }
    return text + u'#' + itemId;
}

std::optional<MacPlanOccurrence> MacPlanOccurrence::fromId(const QString& text, const Calendar& calendar)
{
    const qsizetype hash = text.indexOf(u'#');
    if (hash < 0)
        return std::nullopt;
    const QString key = text.mid(hash + 1);
    const QStringList head = text.left(hash).split(u'@');
    const QStringList date = head.first().split(u'-');
    if (date.size() != 3)
        return std::nullopt;
    const auto year = occurrenceInteger(date[0]);
    const auto month = occurrenceInteger(date[1]);
    const auto dayOfMonth = occurrenceInteger(date[2]);
    if (!year || !month || !dayOfMonth || key.isEmpty())
        return std::nullopt;
    const auto when = calendar.date(*year, *month, *dayOfMonth);
    if (!when)
        return std::nullopt;

    MacPlanOccurrence occurrence;
    occurrence.itemId = key;
    occurrence.day = calendar.startOfDay(*when);
    if (head.size() == 3) {
        if (!key.startsWith(QStringLiteral("event-")))
            return std::nullopt;
        const auto seconds = occurrenceSeconds(head[1]);
        const auto flag = occurrenceInteger(head[2]);
        if (!seconds || !flag || (*flag != 0 && *flag != 1))
            return std::nullopt;
        occurrence.event = EventOccurrenceRef{eventIdentifier(key), Date::fromSecondsSince2001(*seconds), *flag == 1};
    } else if (head.size() != 1) {
        return std::nullopt;
    }
    return occurrence;
}

QString MacPlanOccurrence::eventIdentifier(const QString& itemKey)
{
    static const QRegularExpression suffix(QStringLiteral("^-?[0-9]+(-d)?(#[0-9]+)?$"));
    QString rest = itemKey.startsWith(QStringLiteral("event-")) ? itemKey.mid(6) : itemKey;
    const qsizetype at = rest.lastIndexOf(u'@');
    if (at >= 0 && suffix.match(QStringView(rest).mid(at + 1)).hasMatch())
        return rest.left(at);
    return rest;
}

bool MacPlanOccurrence::matches(const DayItem& item) const
{
    if (item.id() != itemId)
        return false;
    if (!event)
        return true;
    const auto* own = item.asEvent();
    return own && EventOccurrenceRef::of(own->event) == *event;
}

std::optional<MacPlanOccurrence> MacPlanOccurrence::neighbour(const MacPlanOccurrence& of,
                                                             const std::vector<MacPlanOccurrence>& list)
{
    const auto at = std::find(list.begin(), list.end(), of);
    if (at == list.end())
        return std::nullopt;
    if (at + 1 != list.end())
        return *(at + 1);
    if (at != list.begin())
        return *(at - 1);
    return std::nullopt;
}

size_t qHash(const MacPlanOccurrence& occurrence, size_t seed) noexcept
{
    seed = qHashMulti(seed, occurrence.itemId, occurrence.day.secondsSince2001(), occurrence.event.has_value());
    return occurrence.event ? qHash(*occurrence.event, seed) : seed;
}

} // namespace tev
