#pragma once

#include "TevCore/JSONValue.h"

namespace tev {

// One raw JSON value of a repeat rule or quit record that this build does not model, kept so
// that it is written back unchanged. An integer and a double are different values even when
// numerically equal; texts compare by canonical equivalence.
using TodoRepeatExtra = JSONValue;

} // namespace tev
