#include "TevCore/TodoRepeat.h"

#include "Platform/Foundation/Json.h"

#include <QJsonArray>

namespace tev {

namespace {

const QString keyEvery = QStringLiteral("every");
const QString keyWeekdays = QStringLiteral("weekdays");
const QString keyDayOfMonth = QStringLiteral("dayOfMonth");
const QString keyDay = QStringLiteral("day");
const QString keySet = QStringLiteral("set");
const QString keyFrom = QStringLiteral("from");

// The longest gap between two days of a weekly or monthly rule is 31 days; twice that is
// ample and keeps a rule that falls on no day from searching for ever.
constexpr int searchLimitDays = 62;

Error readError(const QString& key, const QString& why)
{
    return Error{QStringLiteral("repeat_rule_unreadable"),
                 QStringLiteral("The repeat rule's \"%1\" %2.").arg(key, why)};
}

} // namespace

const QSet<QString>& TodoRepeat::knownKeys()
{
    static const QSet<QString> keys{keyEvery, keyWeekdays, keyDayOfMonth, keyDay, keySet};
    return keys;
}

TodoRepeat TodoRepeat::make(QString every, std::optional<std::vector<std::int64_t>> weekdays,
                            std::optional<std::int64_t> dayOfMonth, QString day,
                            std::optional<std::int64_t> setAt)
{
    TodoRepeat rule;
    rule.every = std::move(every);
    rule.weekdays = std::move(weekdays);
    rule.dayOfMonth = dayOfMonth;
    rule.day = std::move(day);
    rule.setAt = setAt;
    return rule;
}

TodoRepeat TodoRepeat::weekly(const std::vector<std::int64_t>& weekdays, const TodoRepeatDay& startDay)
{
    std::vector<std::int64_t> days;
    for (std::int64_t d : weekdays)
        if (d >= 1 && d <= 7)
            days.push_back(d);
    std::sort(days.begin(), days.end());
    days.erase(std::unique(days.begin(), days.end()), days.end());
    return make(kindWeek, std::move(days), std::nullopt, startDay.text(), std::nullopt);
}

TodoRepeat TodoRepeat::monthly(std::int64_t dayOfMonth, const TodoRepeatDay& startDay)
{
    return make(kindMonth, std::nullopt, std::clamp<std::int64_t>(dayOfMonth, 1, 31), startDay.text(),
                std::nullopt);
}

TodoRepeat TodoRepeat::never(const TodoRepeatDay& ruleDay, std::optional<std::int64_t> setAt,
                             std::optional<TodoRepeatDay> from)
{
    TodoRepeat rule = make(kindNever, std::nullopt, std::nullopt, ruleDay.text(), setAt);
    if (from)
        rule.extras.emplace(keyFrom, JSONValue::fromString(from->text()));
    return rule;
}

TodoRepeat TodoRepeat::restarting(const TodoRepeatDay& newDay, std::optional<std::int64_t> stamp) const
{
    return make(every, weekdays, dayOfMonth, newDay.text(), stamp);
}

TodoRepeat TodoRepeat::withDay(const TodoRepeatDay& newDay) const
{
    TodoRepeat copy = *this;
    copy.day = newDay.text();
    return copy;
}

std::optional<TodoRepeatDay> TodoRepeat::stoppedFrom() const
{
    if (!isNever())
        return std::nullopt;
    const auto it = extras.find(keyFrom);
    if (it == extras.end())
        return std::nullopt;
    const auto text = it->second.stringValue();
    return text ? TodoRepeatDay::fromString(*text) : std::nullopt;
}

bool TodoRepeat::fallsOn(std::int64_t y, std::int64_t m, std::int64_t d) const
{
    if (every == kindWeek) {
        if (!weekdays)
            return false;
        const auto civil = TodoRepeatDay::make(y, m, d);
        if (!civil)
            return false;
        const std::int64_t wd = civil->weekday();
        return std::find(weekdays->begin(), weekdays->end(), wd) != weekdays->end();
    }
    if (every == kindMonth) {
        if (!dayOfMonth || *dayOfMonth < 1 || *dayOfMonth > 31)
            return false;
        return d == std::min(*dayOfMonth, TodoRepeatDay::daysInMonth(y, m));
    }
    return false;
}

std::optional<TodoRepeatDay> TodoRepeat::nextOccurrence(const TodoRepeatDay& after) const
{
    std::optional<TodoRepeatDay> candidate = after;
    for (int i = 0; i < searchLimitDays; ++i) {
        candidate = candidate->adding(1);
        if (!candidate)
            return std::nullopt;
        if (fallsOn(*candidate))
            return candidate;
    }
    return std::nullopt;
}

std::optional<TodoRepeatDay> TodoRepeat::firstDay(const TodoRepeatDay& onOrAfter) const
{
    const auto start = startDay();
    if (!start)
        return std::nullopt;
    const TodoRepeatDay previous = onOrAfter.adding(-1).value_or(onOrAfter);
    const TodoRepeatDay base = previous < *start ? *start : previous;
    return nextOccurrence(base);
}

bool TodoRepeat::precedes(const TodoRepeat& other) const
{
    if (setStamp() != other.setStamp())
        return setStamp() > other.setStamp();
    const auto mine = startDay();
    if (!mine)
        return false;
    const auto theirs = other.startDay();
    if (!theirs)
        return true;
    return *mine > *theirs;
}

bool TodoRepeat::hasSameSchedule(const TodoRepeat& other) const
{
    auto asSet = [](const std::optional<std::vector<std::int64_t>>& list) {
        std::vector<std::int64_t> set = list.value_or(std::vector<std::int64_t>{});
        std::sort(set.begin(), set.end());
        set.erase(std::unique(set.begin(), set.end()), set.end());
        return set;
    };
    return every == other.every && asSet(weekdays) == asSet(other.weekdays) && dayOfMonth == other.dayOfMonth;
}

std::int64_t TodoRepeat::countOccurrences(
    const std::function<std::optional<TodoRepeatRun::Occurrence>()>& next, const TodoRepeatDay& limit) const
{
    if (every != kindWeek && every != kindMonth)
        return 0;
    std::int64_t count = 0;
    std::optional<TodoRepeatDay> previous;
    bool previousCompleted = false;
    while (const auto occurrence = next()) {
        if (occurrence->day > limit || !fallsOn(occurrence->day))
            continue;
        if (previous && occurrence->day == *previous) {
            previousCompleted = previousCompleted || occurrence->isCompleted;
            continue;
        }
        if (previous) {
            if (previousCompleted)
                ++count;
            else if (*previous < limit)
                return count;
        }
        previous = occurrence->day;
        previousCompleted = occurrence->isCompleted;
    }
    if (previous && previousCompleted)
        ++count;
    return count;
}

std::int64_t TodoRepeat::countUnorderedOccurrences(std::vector<TodoRepeatRun::Occurrence> occurrences,
                                                   const TodoRepeatDay& limit) const
{
    std::stable_sort(occurrences.begin(), occurrences.end(), TodoRepeatRun::Occurrence::newestFirst);
    return countOccurrences(occurrences, limit);
}

Result<TodoRepeat> TodoRepeat::fromJson(const QJsonObject& object)
{
    TodoRepeat rule;

    const QJsonValue every = object.value(keyEvery);
    if (!every.isString())
        return readError(keyEvery, QStringLiteral("is missing or not a string"));
    rule.every = every.toString();

    const QJsonValue weekdays = object.value(keyWeekdays);
    if (!weekdays.isUndefined() && !weekdays.isNull()) {
        if (!weekdays.isArray())
            return readError(keyWeekdays, QStringLiteral("is not a list of integers"));
        std::vector<std::int64_t> days;
        for (const QJsonValue& element : weekdays.toArray()) {
            if (!Json::isInteger(element))
                return readError(keyWeekdays, QStringLiteral("is not a list of integers"));
            days.push_back(element.toInteger());
        }
        rule.weekdays = std::move(days);
    }

    const QJsonValue dayOfMonth = object.value(keyDayOfMonth);
    if (!dayOfMonth.isUndefined() && !dayOfMonth.isNull()) {
        if (!Json::isInteger(dayOfMonth))
            return readError(keyDayOfMonth, QStringLiteral("is not an integer"));
        rule.dayOfMonth = dayOfMonth.toInteger();
    }

    const QJsonValue day = object.value(keyDay);
    if (day.isString())
        rule.day = day.toString();
    else if (!day.isUndefined() && !day.isNull())
        rule.foreignDay = JSONValue::fromJson(day);

    const QJsonValue set = object.value(keySet);
    if (!set.isUndefined() && !set.isNull()) {
        if (!Json::isInteger(set))
            return readError(keySet, QStringLiteral("is not an integer"));
        rule.setAt = set.toInteger();
    }

    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!knownKeys().contains(it.key()))
            rule.extras.emplace(it.key(), JSONValue::fromJson(it.value()));
    }
    return rule;
}

Result<TodoRepeat> TodoRepeat::fromJsonText(const QByteArray& text)
{
    auto object = Json::decodeObject(text);
    if (!object)
        return object.error();
    return fromJson(*object);
}

QJsonObject TodoRepeat::toJson() const
{
    QJsonObject object;
    for (const auto& [key, value] : extras)
        if (!knownKeys().contains(key))
            object.insert(key, value.toJson());
    object.insert(keyEvery, every);
    if (weekdays) {
        QJsonArray list;
        for (std::int64_t d : *weekdays)
            list.append(QJsonValue(qint64(d)));
        object.insert(keyWeekdays, list);
    }
    if (dayOfMonth)
        object.insert(keyDayOfMonth, QJsonValue(qint64(*dayOfMonth)));
    if (!day.isEmpty())
        object.insert(keyDay, day);
    else if (foreignDay)
        object.insert(keyDay, foreignDay->toJson());
    if (setAt)
        object.insert(keySet, QJsonValue(qint64(*setAt)));
    return object;
}

} // namespace tev
