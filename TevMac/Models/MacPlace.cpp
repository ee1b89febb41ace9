#include "TevMac/Models/MacPlace.h"

#include "TevMac/Models/ModelText.h"

namespace tev {

namespace {

struct MacPlaceRow {
    MacPlace place;
    const char* raw;
    std::optional<MacRailItem> item;
    const char* title;
};

const MacPlaceRow placeRows[] = {
    { MacPlace::calendarToday, "calendar.today", MacRailItem::calendar, "Day" },
    { MacPlace::calendarWeek, "calendar.week", MacRailItem::calendar, "Week" },
    { MacPlace::calendarMonth, "calendar.month", MacRailItem::calendar, "Month" },
    { MacPlace::calendarTimeline, "calendar.timeline", MacRailItem::calendar, "Timeline" },
    { MacPlace::habitsToday, "habits.today", MacRailItem::habits, "Habits" },
    { MacPlace::habitsArchived, "habits.archived", MacRailItem::habits, "Archived" },
    { MacPlace::goals, "goals.active", MacRailItem::goals, "Goals" },
    { MacPlace::goalsCompleted, "goals.completed", MacRailItem::goals, "History" },
    { MacPlace::countdowns, "countdowns.active", MacRailItem::goals, "Countdowns" },
    { MacPlace::countdownsPast, "countdowns.past", MacRailItem::goals, "Past countdowns" },
    { MacPlace::notes, "notes.active", MacRailItem::notes, "Notes" },
    { MacPlace::notesArchived, "notes.archived", MacRailItem::notes, "Archived" },
    { MacPlace::notesDeleted, "notes.deleted", MacRailItem::notes, "Recently Deleted" },
    { MacPlace::journalToday, "journal.today", MacRailItem::journal, "Journal" },
    { MacPlace::journalTimeline, "journal.timeline", MacRailItem::journal, "Rewind" },
    { MacPlace::journalMonth, "journal.month", MacRailItem::journal, "Month" },
    { MacPlace::settings, "settings", std::nullopt, "Settings" },
};

const MacPlaceRow& placeRow(MacPlace place) { return placeRows[int(place)]; }

} // namespace

namespace MacPlaces {

const QList<MacPlace>& all()
{
    static const QList<MacPlace> list = [] {
        QList<MacPlace> l;
        for (const MacPlaceRow& row : placeRows)
            l.append(row.place);
        return l;
    }();
    return list;
}

QString rawValue(MacPlace place) { return QString::fromLatin1(placeRow(place).raw); }

std::optional<MacPlace> fromRawValue(const QString& raw)
{
    for (const MacPlaceRow& row : placeRows)
        if (raw == QLatin1String(row.raw))
            return row.place;
    return std::nullopt;
}

QString title(MacPlace place) { return ModelText::localized(QString::fromUtf8(placeRow(place).title)); }

QString railTitle(MacPlace place)
{
    if (const auto item = railItem(place))
        return MacRailItems::title(*item);
    return ModelText::localized(QStringLiteral("Settings"));
}

std::optional<MacRailItem> railItem(MacPlace place) { return placeRow(place).item; }

bool isRailItemHome(MacPlace place)
{
    const auto item = railItem(place);
    return item && MacRailItems::places(*item).constFirst() == place;
}

bool isCalendarPlace(MacPlace place) { return railItem(place) == MacRailItem::calendar; }

bool isNotesPlace(MacPlace place) { return railItem(place) == MacRailItem::notes; }

MacPlace folded(MacPlace place)
{
    switch (place) {
    case MacPlace::countdowns: return MacPlace::goals;
    case MacPlace::countdownsPast: return MacPlace::goalsCompleted;
    case MacPlace::journalTimeline:
    case MacPlace::journalMonth: return MacPlace::journalToday;
    default: return place;
    }
}

MacPlace restored(const std::optional<QString>& raw, MacPlace current)
{
    if (!raw)
        return current;
    const auto saved = fromRawValue(*raw);
    if (!saved || folded(*saved) != current)
        return current;
    return *saved;
}

std::optional<MacNewItemKind> newItemKind(MacPlace place, bool countdownsInFront)
{
    switch (place) {
    case MacPlace::calendarToday:
    case MacPlace::calendarWeek:
    case MacPlace::calendarMonth:
    case MacPlace::calendarTimeline: return MacNewItemKind::todo;
    case MacPlace::habitsToday:
    case MacPlace::habitsArchived: return MacNewItemKind::habit;
    case MacPlace::goals:
    case MacPlace::goalsCompleted:
    case MacPlace::countdowns:
    case MacPlace::countdownsPast: return countdownsInFront ? MacNewItemKind::countdown : MacNewItemKind::goal;
    case MacPlace::notes:
    case MacPlace::notesArchived:
    case MacPlace::notesDeleted: return MacNewItemKind::note;
    case MacPlace::journalToday:
    case MacPlace::journalTimeline:
    case MacPlace::journalMonth: return MacNewItemKind::journalEntry;
    case MacPlace::settings: return std::nullopt;
    }
    return std::nullopt;
}

} // namespace MacPlaces

namespace MacRailItems {

const QList<MacRailItem>& all()
{
    static const QList<MacRailItem> list { MacRailItem::calendar, MacRailItem::habits, MacRailItem::goals,
                                          MacRailItem::notes, MacRailItem::journal };
    return list;
}

QString title(MacRailItem item)
{
    static const char* titles[] = { "Calendar", "Habits", "Goals", "Notes", "Journal" };
    return ModelText::localized(QString::fromLatin1(titles[int(item)]));
}

const QList<MacPlace>& places(MacRailItem item)
{
    static const QList<MacPlace> lists[] = {
        { MacPlace::calendarToday, MacPlace::calendarWeek, MacPlace::calendarMonth, MacPlace::calendarTimeline },
        { MacPlace::habitsToday, MacPlace::habitsArchived },
        { MacPlace::goals, MacPlace::goalsCompleted },
        { MacPlace::notes, MacPlace::notesArchived, MacPlace::notesDeleted },
        { MacPlace::journalToday },
    };
    return lists[int(item)];
}

MacPlace landingPlace(MacRailItem item, const MacRememberedPlaces& remembered)
{
    const auto it = remembered.constFind(item);
    if (it == remembered.cend() || MacPlaces::railItem(it.value()) != item)
        return places(item).constFirst();
    return MacPlaces::folded(it.value());
}

int index(MacRailItem item) { return int(item); }

} // namespace MacRailItems

} // namespace tev
