#pragma once

#include "Platform/Foundation/Uuid.h"
#include "TevCore/TodoRepeatDay.h"

#include <cstdint>

namespace tev {

namespace TodoRepeatSeries {

// The id of the occurrence a series lays down on a day: a name-based (version 5 layout) UUID
// from SHA-256 of "tev.todo.repeat|<series, lower case>|<YYYY-MM-DD>|<set stamp>". Every
// device laying the same occurrence down makes the same id, so independent copies meet as one.
Uuid occurrenceId(const Uuid& series, const TodoRepeatDay& day, std::int64_t setAt);

} // namespace TodoRepeatSeries
} // namespace tev
