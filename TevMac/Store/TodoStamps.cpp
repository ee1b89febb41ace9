#include "TevMac/Store/TodoStamps.h"

#include "Platform/Foundation/Iso8601.h"

namespace tev {

Date wireForm(Date instant)
{
    const auto parsed = Iso8601::parse(Iso8601::stringWithFractionalSeconds(instant));
    return parsed ? parsed.value() : instant;
}

Date nextWireStamp(Date instant)
{
    return wireForm(instant).addingSeconds(0.001);
}

bool isLaterAtWirePrecision(Date a, Date b)
{
    return wireForm(a) > wireForm(b);
}

bool hasUntouchedStamps(const CDTodo& row)
{
    const auto modified = row.lastModified();
    const auto created = row.createdAt();
    return row.isRecurrenceCopy() && modified && created && *modified <= *created;
}

bool isUntouchedCopy(const CDTodo& row)
{
    return row.repeatSeries().has_value() && hasUntouchedStamps(row);
}

void stampEdited(CDTodo& row, Date now)
{
    const auto created = row.createdAt();
    const auto previous = row.lastModified();
    if (!row.isRecurrenceCopy() || !created || now > *created) {
        // Last-writer-wins needs a clock that only moves forward: an edit never stamps a row
        // earlier than, or equal to, the stamp it already carries.
        if (previous && wireForm(now) <= wireForm(*previous))
            row.setLastModified(nextWireStamp(*previous));
        else
            row.setLastModified(now);
        return;
    }
    const Date floor = nextWireStamp(nextWireStamp(*created));
    if (!previous) {
        row.setLastModified(floor);
        return;
    }
    const Date next = nextWireStamp(*previous);
    row.setLastModified(next > floor ? next : floor);
}

void nudgeLastModified(CDTodo& row, Date fallback)
{
    row.setLastModified(nextWireStamp(row.lastModified().value_or(fallback)));
}

} // namespace tev
