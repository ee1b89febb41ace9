#pragma once

#include "Platform/Foundation/Date.h"
#include "TevMac/Store/CoreDataModels.h"

namespace tev {

// The last-writer-wins clock of to-do rows, at the precision the wire carries (milliseconds).

// An instant as it reads back after a trip through the wire's ISO-8601 text.
Date wireForm(Date instant);
// One millisecond past the wire form.
Date nextWireStamp(Date instant);
// Later than `b` once both travel the wire.
bool isLaterAtWirePrecision(Date a, Date b);

// A laid-down occurrence nobody has edited: in a series, a recurrence copy, both stamps
// present and lastModified not later than createdAt.
bool isUntouchedCopy(const CDTodo& row);
// The same test without the series condition.
bool hasUntouchedStamps(const CDTodo& row);

// Stamps a person's edit at `now`. The stamp never moves backwards: a row whose previous
// stamp lies at or after `now` (a clock that lagged or a stamp from a faster device) gets
// one millisecond past it, and a recurrence copy edited no later than its creation is
// stamped past createdAt so it no longer reads as untouched.
void stampEdited(CDTodo& row, Date now);

// A write the store makes on its own account: one millisecond past the row's stamp, or past
// `fallback` when the row has none.
void nudgeLastModified(CDTodo& row, Date fallback);

} // namespace tev
