#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace tev {

// The items of the sidebar rail, in rail order.
enum class MacRailItem { calendar, habits, goals, notes, journal };

// Every place the main window can show. Raw values are the persisted form.
enum class MacPlace {
    calendarToday,
    calendarWeek,
    calendarMonth,
    calendarTimeline,
    habitsToday,
    habitsArchived,
    goals,
    goalsCompleted,
    countdowns,
    countdownsPast,
    notes,
    notesArchived,
    notesDeleted,
    journalToday,
    journalTimeline,
    journalMonth,
    settings,
};

inline size_t qHash(MacPlace place, size_t seed = 0) { return ::qHash(int(place), seed); }
inline size_t qHash(MacRailItem item, size_t seed = 0) { return ::qHash(int(item), seed); }

// What Ctrl+N makes: the kind of item of the page that is showing.
enum class MacNewItemKind { todo, habit, goal, countdown, note, journalEntry };

using MacRememberedPlaces = QHash<MacRailItem, MacPlace>;

namespace MacPlaces {

// All seventeen places, in declaration order.
const QList<MacPlace>& all();
QString rawValue(MacPlace place);
// Exact, case-sensitive match of a raw value.
std::optional<MacPlace> fromRawValue(const QString& raw);
// The page-tab title.
QString title(MacPlace place);
// The title of the place's rail item; "Settings" for settings. The main window's title.
QString railTitle(MacPlace place);
std::optional<MacRailItem> railItem(MacPlace place);
bool isRailItemHome(MacPlace place);
bool isCalendarPlace(MacPlace place);
bool isNotesPlace(MacPlace place);
// The tab a place is shown under.
MacPlace folded(MacPlace place);
// What Ctrl+N makes on a place; none on Settings. On the goal places the front column alone
// decides: a countdown while the countdowns are in front, else a goal.
std::optional<MacNewItemKind> newItemKind(MacPlace place, bool countdownsInFront);
// The place to show at launch, given an optional saved raw value and the place already
// chosen: a saved place survives only when it folds to the current choice.
MacPlace restored(const std::optional<QString>& rawValue, MacPlace current);

} // namespace MacPlaces

namespace MacRailItems {

const QList<MacRailItem>& all();
QString title(MacRailItem item);
// The tabs of the item in order; the first is its home.
const QList<MacPlace>& places(MacRailItem item);
// The place the item opens on, given the remembered place per item.
MacPlace landingPlace(MacRailItem item, const MacRememberedPlaces& remembered);
// Position among the items (calendar 0 ... journal 4).
int index(MacRailItem item);

} // namespace MacRailItems

} // namespace tev
