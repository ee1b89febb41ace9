#include "TevMac/Store/TodoRepeatBookkeeping.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/UserDefaults.h"
#include "TevCore/TodoRepeatDayCalendar.h"
#include "TevMac/Store/LateCheckoutHour.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <limits>

namespace tev {

namespace {
std::function<std::optional<Uuid>()>& profileIdProvider()
{
    static std::function<std::optional<Uuid>()> provider;
    return provider;
}

bool isNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

qint64 int64Of(const QVariant& v)
{
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
        const double d = v.toDouble();
        if (!(d >= -9.2e18 && d <= 9.2e18))
            return d > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
        return qint64(d);
    }
    return v.toLongLong();
}

QVariantMap spentMapVariant(const SpentRepeatIds& ids)
{
    QVariantMap map;
    for (auto it = ids.begin(); it != ids.end(); ++it)
        map.insert(it.key().uuidString(), it.value());
    return map;
}

QVariantMap clearedMapVariant(const ClearedRepeatDays& days)
{
    QVariantMap map;
    for (auto it = days.begin(); it != days.end(); ++it) {
        QVariantMap inner;
        for (const auto& [day, stamp] : it.value())
            inner.insert(day.text(), QVariant(qlonglong(stamp)));
        map.insert(it.key().uuidString(), inner);
    }
    return map;
}
} // namespace

void setTodoRepeatProfileIdProvider(std::function<std::optional<Uuid>()> provider)
{
    profileIdProvider() = std::move(provider);
}

QString todoRepeatBookkeepingKey(const QString& prefix, const std::optional<Uuid>& profileId)
{
    std::optional<Uuid> id = profileId;
    if (!id && profileIdProvider())
        id = profileIdProvider()();
    return prefix + QLatin1Char('.') + (id ? id->uuidString() : QStringLiteral("_unattributed"));
}

// One entry of the wrong shape is skipped on its own: emptying the whole map would let
// every spent occurrence come back at the next write.
SpentRepeatIds spentRepeatIds(const QString& key, UserDefaults& defaults)
{
    SpentRepeatIds result;
    const auto dict = defaults.dictionary(key);
    if (!dict)
        return result;
    for (auto it = dict->begin(); it != dict->end(); ++it) {
        if (it.value().typeId() != QMetaType::QString)
            continue;
        if (auto id = Uuid::fromString(it.key()))
            result.insert(*id, it.value().toString());
    }
    return result;
}

void writeSpentRepeatIds(const SpentRepeatIds& ids, const QString& key, UserDefaults& defaults)
{
    if (ids.isEmpty())
        defaults.removeObject(key);
    else
        defaults.set(key, spentMapVariant(ids));
}

void pruneSpentRepeatIds(const TodoRepeatDay& before, UserDefaults& defaults)
{
    const QString key = todoRepeatBookkeepingKey(TodoRepeatBookkeeping::spentIdsPrefix);
    const SpentRepeatIds ids = spentRepeatIds(key, defaults);
    SpentRepeatIds kept;
    for (auto it = ids.begin(); it != ids.end(); ++it) {
        const auto day = TodoRepeatDay::fromString(it.value());
        if (day && *day >= before)
            kept.insert(it.key(), it.value());
    }
    if (kept.size() != ids.size())
        writeSpentRepeatIds(kept, key, defaults);
}

// As with spent ids, a malformed series or day entry is skipped alone.
ClearedRepeatDays clearedRepeatDays(const QString& key, UserDefaults& defaults)
{
    ClearedRepeatDays result;
    const auto dict = defaults.dictionary(key);
    if (!dict)
        return result;
    for (auto it = dict->begin(); it != dict->end(); ++it) {
        const auto series = Uuid::fromString(it.key());
        if (!series || it.value().typeId() != QMetaType::QVariantMap)
            continue;
        const QVariantMap inner = it.value().toMap();
        std::map<TodoRepeatDay, qint64> days;
        for (auto d = inner.begin(); d != inner.end(); ++d) {
            const auto day = TodoRepeatDay::fromString(d.key());
            if (day && isNumber(d.value()))
                days[*day] = int64Of(d.value());
        }
        if (!days.empty())
            result.insert(*series, days);
    }
    return result;
}

void writeClearedRepeatDays(const ClearedRepeatDays& days, const QString& key, UserDefaults& defaults)
{
    if (days.isEmpty())
        defaults.removeObject(key);
    else
        defaults.set(key, clearedMapVariant(days));
}

void pruneClearedRepeatDays(const TodoRepeatDay& before, UserDefaults& defaults)
{
    const QString key = todoRepeatBookkeepingKey(TodoRepeatBookkeeping::clearedDaysPrefix);
    const ClearedRepeatDays days = clearedRepeatDays(key, defaults);
    ClearedRepeatDays kept;
    for (auto it = days.begin(); it != days.end(); ++it) {
        std::map<TodoRepeatDay, qint64> inner;
        for (const auto& [day, stamp] : it.value())
            if (day >= before)
                inner[day] = stamp;
        if (!inner.empty())
            kept.insert(it.key(), inner);
    }
    if (kept != days)
        writeClearedRepeatDays(kept, key, defaults);
}

QSet<Uuid> takeSeriesThatLostATodo(UserDefaults& defaults)
{
    const QString key = todoRepeatBookkeepingKey(TodoRepeatBookkeeping::lostSeriesPrefix);
    const auto list = defaults.stringArray(key);
    QSet<Uuid> result;
    if (!list || list->isEmpty())
        return result;
    defaults.removeObject(key);
    for (const QString& text : *list)
        if (auto id = Uuid::fromString(text))
            result.insert(*id);
    return result;
}

qint64 millisecondsSince1970Rounded(Date date)
{
    return qint64(std::llround(date.secondsSince1970() * 1000.0));
}

qint64 todoRepeatWindowBuildSince(Date now, UserDefaults& defaults)
{
    const QVariant stored = defaults.object(TodoRepeatBookkeeping::windowBuildSinceKey);
    if (isNumber(stored))
        return int64Of(stored);
    const qint64 ms = millisecondsSince1970Rounded(now);
    defaults.set(TodoRepeatBookkeeping::windowBuildSinceKey, QVariant(qlonglong(ms)));
    return ms;
}

void moveTodoRepeatBookkeeping(const std::optional<Uuid>& from, const Uuid& to, UserDefaults& defaults)
{
    using namespace TodoRepeatBookkeeping;
    if (todoRepeatBookkeepingKey(spentIdsPrefix, from) == todoRepeatBookkeepingKey(spentIdsPrefix, to))
        return;
    const auto mergeDictionaries = [&](const QString& prefix) {
        const QString source = todoRepeatBookkeepingKey(prefix, from);
        const QString destination = todoRepeatBookkeepingKey(prefix, to);
        const auto sourceDict = defaults.dictionary(source);
        if (!sourceDict)
            return;
        QVariantMap merged = defaults.dictionary(destination).value_or(QVariantMap());
        for (auto it = sourceDict->begin(); it != sourceDict->end(); ++it)
            if (!merged.contains(it.key()))
                merged.insert(it.key(), it.value());
        defaults.set(destination, merged);
        defaults.removeObject(source);
    };
    mergeDictionaries(spentIdsPrefix);
    {
        const QString source = todoRepeatBookkeepingKey(lostSeriesPrefix, from);
        const QString destination = todoRepeatBookkeepingKey(lostSeriesPrefix, to);
        if (const auto sourceList = defaults.stringArray(source)) {
            QStringList joined = defaults.stringArray(destination).value_or(QStringList());
            joined += *sourceList;
            joined.removeDuplicates();
            std::sort(joined.begin(), joined.end());
            defaults.set(destination, joined);
            defaults.removeObject(source);
        }
    }
    mergeDictionaries(clearedDaysPrefix);
}

void clearTodoRepeatBookkeeping(UserDefaults& defaults)
{
    using namespace TodoRepeatBookkeeping;
    const QVariantMap all = defaults.dictionaryRepresentation();
    for (auto it = all.begin(); it != all.end(); ++it) {
        for (const QString& prefix : {spentIdsPrefix, lostSeriesPrefix, clearedDaysPrefix}) {
            if (it.key().startsWith(prefix + QLatin1Char('.'))) {
                defaults.removeObject(it.key());
                break;
            }
        }
    }
}

void recordSpentId(const Uuid& id, const TodoRepeatDay& day, UserDefaults& defaults)
{
    const QString key = todoRepeatBookkeepingKey(TodoRepeatBookkeeping::spentIdsPrefix);
    SpentRepeatIds ids = spentRepeatIds(key, defaults);
    if (ids.value(id) == day.text() && ids.contains(id))
        return;
    ids.insert(id, day.text());
    writeSpentRepeatIds(ids, key, defaults);
}

void recordClearedDay(const Uuid& series, const TodoRepeatDay& day, Date at, UserDefaults& defaults)
{
    const QString key = todoRepeatBookkeepingKey(TodoRepeatBookkeeping::clearedDaysPrefix);
    ClearedRepeatDays days = clearedRepeatDays(key, defaults);
    auto& inner = days[series];
    const auto found = inner.find(day);
    const qint64 old = found == inner.end() ? std::numeric_limits<qint64>::min() : found->second;
    inner[day] = std::max(old, millisecondsSince1970Rounded(at));
    writeClearedRepeatDays(days, key, defaults);
}

void noteSeriesLostATodo(const Uuid& series, UserDefaults& defaults)
{
    const QString key = todoRepeatBookkeepingKey(TodoRepeatBookkeeping::lostSeriesPrefix);
    QStringList list = defaults.stringArray(key).value_or(QStringList());
    if (list.contains(series.uuidString()))
        return;
    list.append(series.uuidString());
    defaults.set(key, list);
}

std::optional<TodoRepeatDay> todoRepeatDayOf(Date date, const Calendar& calendar)
{
    return todoRepeatDay(date, calendar);
}

std::optional<TodoRepeatDay> civilDayInCurrentZone(Date date)
{
    // The current calendar is the Gregorian one in the current zone: building another ICU
    // calendar per call cost more than the rows it was asked for.
    return todoRepeatDay(date, Calendar::current());
}

std::optional<Date> startDateOfDay(const TodoRepeatDay& day, const Calendar& calendar)
{
    return startDate(day, calendar);
}

std::optional<TodoRepeatDay> plannerToday(const Calendar& calendar)
{
    const Date now = Clock::current().now();
    const Calendar current = Calendar::current();
    const int hourBoundary = cachedLateCheckoutHour();
    const Date start = current.startOfDay(now);
    const int hour = current.component(CalendarComponent::hour, now);
    Date base = start;
    if (hour < hourBoundary)
        base = current.date(CalendarComponent::day, -1, start).value_or(start);
    Calendar gregorian;
    gregorian.setTimeZone(calendar.timeZone());
    return todoRepeatDay(base, gregorian);
}

Date plannerStartOfDay(Date instant)
{
    const Calendar current = Calendar::current();
    Date start = current.startOfDay(instant);
    if (current.component(CalendarComponent::hour, instant) < cachedLateCheckoutHour())
        start = current.date(CalendarComponent::day, -1, start).value_or(start);
    return current.startOfDay(start);
}

} // namespace tev
