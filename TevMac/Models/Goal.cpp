#include "TevMac/Models/Goal.h"

#include "Platform/Foundation/DateFormatting.h"
#include "Platform/Foundation/NumberFormatting.h"
#include "TevMac/Models/ModelText.h"

#include <QJsonArray>
#include <algorithm>

namespace tev {

QString goalKindString(GoalKind kind)
{
    return kind == GoalKind::countdown ? QStringLiteral("countdown") : QStringLiteral("goal");
}

int calendarDaysBetween(Date from, Date to, const Calendar& calendar)
{
    return calendar.numberOfDaysBetween(from, to);
}

std::pair<GoalKind, std::optional<QString>> Goal::kindFromString(const std::optional<QString>& text)
{
    if (!text || *text == u"goal")
        return {GoalKind::goal, std::nullopt};
    if (*text == u"countdown")
        return {GoalKind::countdown, std::nullopt};
    return {GoalKind::goal, *text};
}

Result<Goal> Goal::fromJson(const QJsonObject& object, Json::DateEncoding dates)
{
    Goal goal;
    TEV_JSON_TAKE(goal.id, Json::required<Uuid>(object, u"id"));
    TEV_JSON_TAKE(goal.title, Json::required<QString>(object, u"title"));
    TEV_JSON_TAKE(goal.eventDate, Json::requiredDate(object, u"eventDate", dates));
    TEV_JSON_TAKE(goal.createdAt, Json::requiredDate(object, u"createdAt", dates));
    TEV_JSON_TAKE(goal.lastModified, Json::requiredDate(object, u"lastModified", dates));
    TEV_JSON_TAKE(goal.isCompleted, Json::required<bool>(object, u"isCompleted"));
    TEV_JSON_TAKE(goal.completedAt, Json::optionalDate(object, u"completedAt", dates));
    std::optional<QString> kind;
    TEV_JSON_TAKE(kind, Json::optional<QString>(object, u"kind"));
    std::tie(goal.kind, goal.unknownKind) = kindFromString(kind);
    const QJsonValue updates = object.value(u"updates");
    if (!updates.isUndefined() && !updates.isNull()) {
        Result<std::vector<HabitNote>> notes = HabitNote::listFromJson(updates, dates);
        if (!notes)
            return Json::memberError(u"updates", notes.error());
        goal.updates = std::move(notes).value();
    }
    return goal;
}

QJsonObject Goal::toJson(Json::DateEncoding dates) const
{
    QJsonObject object;
    object.insert(u"id", id.uuidString());
    object.insert(u"title", title);
    object.insert(u"eventDate", Json::dateValue(eventDate, dates));
    object.insert(u"createdAt", Json::dateValue(createdAt, dates));
    object.insert(u"lastModified", Json::dateValue(lastModified, dates));
    object.insert(u"isCompleted", isCompleted);
    if (completedAt)
        object.insert(u"completedAt", Json::dateValue(*completedAt, dates));
    object.insert(u"kind", unknownKind ? *unknownKind : goalKindString(kind));
    if (updates)
        object.insert(u"updates", HabitNote::listToJson(*updates, dates));
    return object;
}

bool Goal::operator==(const Goal& o) const
{
    return id == o.id && title == o.title && eventDate == o.eventDate && isCompleted == o.isCompleted
        && completedAt == o.completedAt && lastModified == o.lastModified && kind == o.kind && updates == o.updates;
}

QString Goal::displayTitle() const
{
    if (!title.isEmpty())
        return title;
    return ModelText::localized(kind == GoalKind::countdown ? QStringLiteral("Untitled countdown")
                                                            : QStringLiteral("Untitled goal"));
}

QString Goal::completedAgoLabel(Date today, const Calendar& calendar) const
{
    const int n = calendarDaysBetween(completedAt.value_or(eventDate), today, calendar);
    if (n <= 0)
        return ModelText::localized(QStringLiteral("Today"));
    if (n == 1)
        return ModelText::localized(QStringLiteral("Yesterday"));
    return ModelText::plural(QStringLiteral("%lld days ago"), n);
}

QString Goal::relativeDateLabelForExport(Date now, int lateCheckoutHour, const Calendar& calendar) const
{
    Date open = calendar.startOfDay(now);
    if (calendar.component(CalendarComponent::hour, now) < lateCheckoutHour) {
        DateComponents back;
        back.day = -1;
        if (const std::optional<Date> earlier = calendar.date(back, open))
            open = *earlier;
    }
    const int n = calendarDaysBetween(open, eventDate, calendar);
    if (n == 0)
        return ModelText::localized(QStringLiteral("Today"));
    if (n == 1)
        return ModelText::localized(QStringLiteral("Tomorrow"));
    if (n >= 2)
        return ModelText::plural(QStringLiteral("%lld days"), n);
    return ModelText::localized(QStringLiteral("Past"));
}

namespace {

// Fixed words of the program, not the calendar's month symbols.
const QStringList& rowMonthLabels()
{
    static const QStringList labels = [] {
        QStringList out;
        for (const char* word : {"Jan", "Feb", "March", "April", "May", "June", "July", "Aug", "Sept", "Oct", "Nov", "Dec"})
            out << ModelText::localized(QString::fromLatin1(word));
        return out;
    }();
    return labels;
}

const QStringList& tileMonthLabels()
{
    static const QStringList labels = [] {
        QStringList out;
        for (const char* word :
             {"JAN", "FEB", "MARCH", "APRIL", "MAY", "JUNE", "JULY", "AUG", "SEPT", "OCT", "NOV", "DEC"})
            out << ModelText::localized(QString::fromLatin1(word));
        return out;
    }();
    return labels;
}

} // namespace

QString Goal::shortDateLabel(Date today, const Calendar& calendar) const
{
    const int month = calendar.component(CalendarComponent::month, eventDate);
    if (month < 1 || month > 12)
        return {};
    const QString word = rowMonthLabels().at(month - 1);
    const QString day = QString::number(calendar.component(CalendarComponent::day, eventDate));
    const int year = calendar.component(CalendarComponent::year, eventDate);
    if (year == calendar.component(CalendarComponent::year, today))
        return ModelText::format(QStringLiteral("%@ %lld"), {word, day});
    // Written without grouping: 2028, never 2,028.
    return ModelText::format(QStringLiteral("%@ %lld, %@"), {word, day, QString::number(year)});
}

QString Goal::tileMonthLabel(Date date, const Calendar& calendar)
{
    const int month = calendar.component(CalendarComponent::month, date);
    if (month < 1 || month > 12)
        return {};
    return tileMonthLabels().at(month - 1);
}

QString Goal::formattedDate(Date today, const Calendar& calendar) const
{
    const bool sameYear =
        calendar.component(CalendarComponent::year, eventDate) == calendar.component(CalendarComponent::year, today);
    QString pattern;
    if (kind == GoalKind::countdown)
        pattern = sameYear ? QStringLiteral("EEEEMMMMd") : QStringLiteral("yEEEEMMMMd");
    else
        pattern = sameYear ? QStringLiteral("MMMMd") : QStringLiteral("yMMMMd");
    return DateFormatter::withTemplate(pattern, Locale::current(), calendar.timeZone()).string(eventDate);
}

QString Goal::dayCountUnitLabels(int count) const
{
    if (kind == GoalKind::countdown)
        return ModelText::localized(count == 1 ? QStringLiteral("day") : QStringLiteral("days"));
    return ModelText::localized(count == 1 ? QStringLiteral("day to go") : QStringLiteral("days to go"));
}

QString Goal::dayCountUnit(int count)
{
    return ModelText::localized(count == 1 ? QStringLiteral("day") : QStringLiteral("days"));
}

GoalCardFigure Goal::cardFigure(Date today, const Calendar& calendar) const
{
    GoalCardFigure figure;
    figure.kind = kind;
    const int n = calendarDaysBetween(today, eventDate, calendar);
    figure.count = n >= 1 ? GoalDayCount::count(n) : (n == 0 ? GoalDayCount::today() : GoalDayCount::past());
    if (kind == GoalKind::countdown) {
        if (n < 1) {
            figure.progress = 1.0;
        } else {
            const int total = calendarDaysBetween(createdAt, eventDate, calendar);
            if (total < 1)
                figure.progress = 0.0;
            else
                figure.progress = std::clamp(double(calendarDaysBetween(createdAt, today, calendar)) / total, 0.0, 1.0);
        }
    }
    return figure;
}

QString Goal::accessibilitySummary(Date today, const Calendar& calendar) const
{
    const GoalDayCount count = cardFigure(today, calendar).count;
    QString relative;
    switch (count.kind) {
    case GoalDayCount::Case::today: relative = ModelText::localized(QStringLiteral("Today")); break;
    case GoalDayCount::Case::past: relative = ModelText::localized(QStringLiteral("Past")); break;
    case GoalDayCount::Case::days:
        relative = count.days == 1 ? ModelText::localized(QStringLiteral("Tomorrow"))
                                   : ModelText::plural(QStringLiteral("%lld days"), count.days);
        break;
    }
    return QStringList{displayTitle(), relative, formattedDate(today, calendar)}.join(QStringLiteral(", "));
}

} // namespace tev
