#pragma once

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Uuid.h"
#include "TevCore/TodoRepeatDay.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <functional>
#include <map>
#include <optional>

namespace tev {

class UserDefaults;

// Per-profile bookkeeping of the repeat engine in the user defaults: spent occurrence ids,
// cleared days of a series, series that lost a to-do to the cloud; and the installation's
// first window build time.
namespace TodoRepeatBookkeeping {
inline const QString spentIdsPrefix = QStringLiteral("TodoRepeat.spentIds");
inline const QString clearedDaysPrefix = QStringLiteral("TodoRepeat.clearedDays");
inline const QString lostSeriesPrefix = QStringLiteral("TodoRepeat.seriesThatLostAToDoToTheCloud");
inline const QString windowBuildSinceKey = QStringLiteral("TodoRepeat.windowBuildSince");
} // namespace TodoRepeatBookkeeping

using SpentRepeatIds = QHash<Uuid, QString>;
using ClearedRepeatDays = QHash<Uuid, std::map<TodoRepeatDay, qint64>>;

// Supplies the current profile's id for keys built without one (the store's user profile).
void setTodoRepeatProfileIdProvider(std::function<std::optional<Uuid>()> provider);

// "<prefix>.<profile id>" or "<prefix>._unattributed".
QString todoRepeatBookkeepingKey(const QString& prefix, const std::optional<Uuid>& profileId = std::nullopt);

SpentRepeatIds spentRepeatIds(const QString& key, UserDefaults& defaults);
void writeSpentRepeatIds(const SpentRepeatIds& ids, const QString& key, UserDefaults& defaults);
void pruneSpentRepeatIds(const TodoRepeatDay& before, UserDefaults& defaults);

ClearedRepeatDays clearedRepeatDays(const QString& key, UserDefaults& defaults);
void writeClearedRepeatDays(const ClearedRepeatDays& days, const QString& key, UserDefaults& defaults);
void pruneClearedRepeatDays(const TodoRepeatDay& before, UserDefaults& defaults);

QSet<Uuid> takeSeriesThatLostATodo(UserDefaults& defaults);
qint64 todoRepeatWindowBuildSince(Date now, UserDefaults& defaults);
void moveTodoRepeatBookkeeping(const std::optional<Uuid>& from, const Uuid& to, UserDefaults& defaults);
void clearTodoRepeatBookkeeping(UserDefaults& defaults);

// Writers used when occurrences leave their day.
void recordSpentId(const Uuid& id, const TodoRepeatDay& day, UserDefaults& defaults);
void recordClearedDay(const Uuid& series, const TodoRepeatDay& day, Date at, UserDefaults& defaults);
void noteSeriesLostATodo(const Uuid& series, UserDefaults& defaults);

// The civil day of `date` in `calendar`.
std::optional<TodoRepeatDay> todoRepeatDayOf(Date date, const Calendar& calendar);
// The civil day of `date` in a Gregorian calendar with the current calendar's zone.
std::optional<TodoRepeatDay> civilDayInCurrentZone(Date date);
// The start of `day` in a Gregorian calendar with `calendar`'s zone.
std::optional<Date> startDateOfDay(const TodoRepeatDay& day, const Calendar& calendar);

// The planner's today: before the late-checkout hour it is still yesterday.
std::optional<TodoRepeatDay> plannerToday(const Calendar& calendar = Calendar::current());
// The start of the planner's day holding `instant` (current calendar).
Date plannerStartOfDay(Date instant);

// Milliseconds since 1970, rounded half away from zero.
qint64 millisecondsSince1970Rounded(Date date);

} // namespace tev
