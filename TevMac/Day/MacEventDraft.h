#pragma once

#include "Platform/Calendar/CalendarStore.h"
#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Date.h"
#include "TevMac/Day/MacEventChoices.h"

#include <QSet>
#include <QString>
#include <QUrl>
#include <optional>
#include <vector>

namespace tev {

// The fields a draft can change on an event; a set of them is what a save writes.
namespace MacEventDraftRule {
enum class Field { title, hours, calendar, location, link, notes, repeats, alert };
inline size_t qHash(Field field, size_t seed = 0) noexcept { return ::qHash(int(field), seed); }
using Fields = QSet<Field>;
} // namespace MacEventDraftRule

// Line breaks of every kind (CR LF, CR, U+2028, U+2029, U+0085) as single line feeds.
QString normalizingLineBreaks(const QString& text);

// The editable copy of one event occurrence. A field the person did not change is never
// written, so rules and alarms the menus cannot show survive a save.
struct MacEventDraft {
    QString title;
    bool isAllDay = false;
    Date start;
    Date end;
    std::optional<QString> calendarId;
    MacEventRepeat repeats = MacEventRepeat::never;
    MacEventAlert alert = MacEventAlert::none();
    QString location;
    QString link;
    QString notes;

    bool operator==(const MacEventDraft&) const = default;

    // Read from the store's occurrence; the rule's weekday, day and month are read in `calendar`.
    static MacEventDraft of(const CalendarStoreEvent& event, const Calendar& calendar = Calendar::current());

    // Trimmed, every line break one space.
    QString normalisedTitle() const;
    bool isSavable(const std::optional<MacEventDraft>& original) const;
    std::optional<QUrl> linkURL() const;
    bool hasUnusableLink(const std::optional<MacEventDraft>& original) const;
    MacEventDraftRule::Fields changedFields(const std::optional<MacEventDraft>& original, CalendarSpan span,
                                            const Calendar& calendar = Calendar::current()) const;
    // Writes the changed fields onto `fields` (a new event's, or an occurrence's own fields).
    // The calendar is taken only from `calendars`; an unknown id leaves it as it was.
    void apply(CalendarEventFields& fields, const std::optional<MacEventDraft>& original, CalendarSpan span,
               const std::vector<CalendarInfo>& calendars, bool writesRepeat,
               const Calendar& calendar = Calendar::current()) const;

    // The repeat a stored rule reads as (none: never).
    static MacEventRepeat repeatOf(const std::optional<QString>& rule, Date start, const Calendar& calendar);
    // The rule a plain repeat writes; none for never (custom writes nothing and is never asked).
    static std::optional<QString> ruleText(MacEventRepeat repeat);
};

} // namespace tev
