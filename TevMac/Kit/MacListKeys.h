#pragma once

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Date.h"

#include <QString>
#include <QStringList>
#include <Qt>
#include <optional>

namespace tev {

// The letters typed so far into a list, and when the last one came.
struct MacTypeToSelectBuffer {
    QString prefix;
    Date lastTypedAt;
};

// Type-to-select: typing the first letters of a row's title selects the first row whose title
// starts with them, while the letters come at most a second apart.
namespace MacTypeToSelect {

inline constexpr double freshness = 1.0;

// Whether a key press may take part: characters present, no Ctrl/Meta/Alt, and no control or
// format character (Cc, Cf), unassigned or illegal code point, line break or function-key code
// (U+F700…U+F8FF). Spaces may. Qt gives arrows and function keys no text at all, so they fail
// on the first test. Every type-to-select list asks this one test.
bool takesPart(const QString& characters, Qt::KeyboardModifiers modifiers);
// Whether the buffer is at most a second old at `now`.
bool isFresh(const std::optional<MacTypeToSelectBuffer>& buffer, Date now);

struct Outcome {
    bool handled = false;
    std::optional<int> selection; // the row to select, when one matches
};

// One key press: updates `buffer` and answers which row to select among `titles`.
Outcome type(std::optional<MacTypeToSelectBuffer>& buffer, const QString& characters, Date now,
             const QStringList& titles);
// The same over titles already folded and trimmed (`foldedTitle`), for long lists.
Outcome typeFolded(std::optional<MacTypeToSelectBuffer>& buffer, const QString& characters, Date now,
                   const QStringList& foldedTitles);
QString foldedTitle(const QString& title);

} // namespace MacTypeToSelect

// The keyboard cursor of a small month grid.
namespace MacMonthGridKeyboardRule {

struct Move {
    Date cursor;
    int monthDelta = 0;
    bool operator==(const Move&) const = default;
};

std::optional<Date> landingDay(std::optional<Date> selected, Date visibleMonth, std::optional<Date> first,
                               std::optional<Date> last, const Calendar& calendar);
// The cursor kept when the grid takes the keyboard, else the landing day.
std::optional<Date> reseat(std::optional<Date> cursor, std::optional<Date> selected, Date visibleMonth,
                           std::optional<Date> first, std::optional<Date> last, const Calendar& calendar);
std::optional<Move> move(std::optional<Date> cursor, std::optional<Date> selected, int byDays, Date visibleMonth,
                         std::optional<Date> first, std::optional<Date> last, const Calendar& calendar);
// The step of an arrow key (Left -1, Right +1, Up -7, Down +7); 0 for other keys.
int stepOf(int qtKey);

} // namespace MacMonthGridKeyboardRule

} // namespace tev
