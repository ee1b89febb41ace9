#pragma once

#include "BackendClient/JSONValue.h"

namespace tev {

// Members of server documents that this build does not model, carried across rewrites.
// Both merges skip members whose value in `a` is null, and match array elements by their
// string "id" member (the first element per id).

// `fresh` with the parts of `raw` that `known` lacks carried in wherever `fresh` lacks them.
// A member that `known` has and `fresh` leaves out stays out. Arrays keep `fresh`'s
// elements and order. Any other combination of cases gives `fresh`.
JSONValue mergeRawJSON(const JSONValue& raw, const JSONValue& known, const JSONValue& fresh);

// `current` in which every member that `newKnown` has and `oldKnown` lacks takes
// `newKnown`'s value (added or overwritten): members the build that stored a document did
// not model, now modelled. Recurses through members present in all three as objects and
// array elements whose id all three share.
JSONValue adoptNewlyKnownFields(const JSONValue& newKnown, const JSONValue& oldKnown, const JSONValue& current);

} // namespace tev
