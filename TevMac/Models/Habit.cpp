#include "TevMac/Models/Habit.h"

#include "Platform/Foundation/DateFormatting.h"
#include "TevMac/Models/ModelText.h"

#include <QJsonArray>
#include <algorithm>
#include <set>

namespace tev {

Result<Habit> Habit::fromJson(const QJsonObject& object, Json::DateEncoding dates)
{
    Habit habit;
    TEV_JSON_TAKE(habit.id, Json::required<Uuid>(object, u"id"));
    TEV_JSON_TAKE(habit.title, Json::required<QString>(object, u"title"));
    TEV_JSON_TAKE(habit.createdAt, Json::requiredDate(object, u"createdAt", dates));
    TEV_JSON_TAKE(habit.lastModified, Json::requiredDate(object, u"lastModified", dates));
    TEV_JSON_TAKE(habit.isArchived, Json::required<bool>(object, u"isArchived"));
    TEV_JSON_TAKE(habit.archivedAt, Json::optionalDate(object, u"archivedAt", dates));
    TEV_JSON_TAKE(habit.sortOrder, Json::required<int>(object, u"sortOrder"));
    TEV_JSON_TAKE(habit.targetDays, Json::optional<qint64>(object, u"targetDays"));

    const QJsonValue weekdays = object.value(u"scheduledWeekdays");
    if (!weekdays.isUndefined() && !weekdays.isNull()) {
        Result<QJsonArray> array = Json::as<QJsonArray>(weekdays);
        if (!array)
            return Json::memberError(u"scheduledWeekdays", array.error());
        std::vector<int> list;
        for (const QJsonValue& element : *array) {
            Result<int> day = Json::as<int>(element);
            if (!day)
                return Json::memberError(u"scheduledWeekdays", day.error());
            list.push_back(*day);
        }
        habit.scheduledWeekdays = list;
    }

    const QJsonValue notes = object.value(u"notes");
    if (!notes.isUndefined() && !notes.isNull()) {
        Result<std::vector<HabitNote>> list = HabitNote::listFromJson(notes, dates);
        if (!list)
            return Json::memberError(u"notes", list.error());
        habit.notes = std::move(list).value();
    }

    const QJsonValue slipDays = object.value(u"slipDays");
    if (!slipDays.isUndefined() && !slipDays.isNull()) {
        Result<QJsonArray> array = Json::as<QJsonArray>(slipDays);
        if (!array)
            return Json::memberError(u"slipDays", array.error());
        std::vector<HabitSlipDay> list;
        for (const QJsonValue& element : *array)
            list.push_back(HabitSlipDay::fromJson(element, dates));
        habit.slipDays = list;
    }

    const QJsonValue quit = object.value(u"quit");
    if (!quit.isUndefined() && !quit.isNull()) {
        if (Result<QuitRecord> record = QuitRecord::fromJson(quit))
            habit.quit = std::move(record).value();
        else
            habit.unreadableQuit = JSONValue::fromJson(quit);
    }

    const QJsonValue series = object.value(u"calendarSeries");
    if (series.isString())
        habit.calendarSeries = Uuid::fromString(series.toString());
    return habit;
}

QJsonObject Habit::toJson(Json::DateEncoding dates) const
{
    QJsonObject object;
    object.insert(u"id", id.uuidString());
    object.insert(u"title", title);
    object.insert(u"createdAt", Json::dateValue(createdAt, dates));
    object.insert(u"lastModified", Json::dateValue(lastModified, dates));
    object.insert(u"isArchived", isArchived);
    object.insert(u"sortOrder", qint64(sortOrder));
    if (archivedAt)
        object.insert(u"archivedAt", Json::dateValue(*archivedAt, dates));
    if (scheduledWeekdays) {
        QJsonArray array;
        for (int day : *scheduledWeekdays)
            array.append(qint64(day));
        object.insert(u"scheduledWeekdays", array);
    }
    if (targetDays)
        object.insert(u"targetDays", qint64(*targetDays));
    if (notes)
        object.insert(u"notes", HabitNote::listToJson(*notes, dates));
    if (slipDays) {
        QJsonArray array;
        for (const HabitSlipDay& day : *slipDays)
            array.append(day.toJson(dates));
        object.insert(u"slipDays", array);
    }
    if (quit)
        object.insert(u"quit", quit->toJson());
    else if (unreadableQuit)
        object.insert(u"quit", unreadableQuit->toJson());
    if (calendarSeries)
        object.insert(u"calendarSeries", calendarSeries->uuidString());
    return object;
}

bool Habit::operator==(const Habit& o) const
{
    return id == o.id && title == o.title && isArchived == o.isArchived && archivedAt == o.archivedAt
        && sortOrder == o.sortOrder && lastModified == o.lastModified && scheduledWeekdays == o.scheduledWeekdays
        && targetDays == o.targetDays && notes == o.notes && slipDays == o.slipDays && quit == o.quit
        && unreadableQuit == o.unreadableQuit && calendarSeries == o.calendarSeries;
}

std::optional<QuitState> Habit::quitState() const
{
    if (quit)
        return QuitState::record(*quit);
    if (unreadableQuit)
        return QuitState::unreadable(*unreadableQuit);
    return std::nullopt;
}

std::optional<std::vector<int>> Habit::normalizedWeekdays(const std::optional<std::vector<int>>& weekdays)
{
    if (!weekdays)
        return std::nullopt;
    std::set<int> days;
    for (int day : *weekdays)
        if (day >= 1 && day <= 7)
            days.insert(day);
    if (days.empty() || days.size() == 7)
        return std::nullopt;
    return std::vector<int>(days.begin(), days.end());
}

std::optional<std::vector<int>> Habit::weekdays(const std::optional<QString>& column)
{
    if (!column || column->isEmpty())
        return std::nullopt;
    std::vector<int> numbers;
    for (const QString& part : column->split(u',', Qt::SkipEmptyParts)) {
        qsizetype i = 0;
        if (part.startsWith(u'+') || part.startsWith(u'-'))
            i = 1;
        if (i >= part.size())
            continue;
        bool digits = true;
        for (qsizetype k = i; k < part.size(); ++k)
            if (part[k] < u'0' || part[k] > u'9')
                digits = false;
        if (!digits)
            continue;
        bool ok = false;
        const qlonglong value = part.toLongLong(&ok);
        if (!ok || value < INT32_MIN || value > INT32_MAX)
            continue;
        numbers.push_back(int(value));
    }
    return normalizedWeekdays(numbers);
}

std::optional<QString> Habit::weekdaysColumnText(const std::optional<std::vector<int>>& weekdays)
{
    const std::optional<std::vector<int>> days = normalizedWeekdays(weekdays);
    if (!days)
        return std::nullopt;
    QStringList parts;
    for (int day : *days)
        parts << QString::number(day);
    return parts.join(u',');
}

int Habit::weekdayPlace(int weekday, int firstWeekday)
{
    const int o = (((firstWeekday - 1) % 7) + 7) % 7;
    return (((weekday - o + 6) % 7) + 7) % 7;
}

QString pluralWeekdayName(int weekday)
{
    static const QString names[] = {QStringLiteral("Sundays"),   QStringLiteral("Mondays"), QStringLiteral("Tuesdays"),
                                    QStringLiteral("Wednesdays"), QStringLiteral("Thursdays"), QStringLiteral("Fridays"),
                                    QStringLiteral("Saturdays")};
    if (weekday < 1 || weekday > 7)
        weekday = 7;
    return ModelText::localized(names[weekday - 1]);
}

QString Habit::scheduleSentence(const std::optional<std::vector<int>>& weekdays, int firstWeekday)
{
    const std::optional<std::vector<int>> days = normalizedWeekdays(weekdays);
    if (!days)
        return ModelText::localized(QStringLiteral("Every day"));
    if (*days == std::vector<int>{2, 3, 4, 5, 6})
        return ModelText::localized(QStringLiteral("On weekdays"));
    if (*days == std::vector<int>{1, 7})
        return ModelText::localized(QStringLiteral("On weekends"));
    std::vector<int> ordered = *days;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [&](int a, int b) { return weekdayPlace(a, firstWeekday) < weekdayPlace(b, firstWeekday); });
    QStringList names;
    for (int day : ordered)
        names << pluralWeekdayName(day);
    return ModelText::format(QStringLiteral("On %@"), {formatList(names, Locale::current())});
}

} // namespace tev
