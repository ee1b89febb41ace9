#pragma once

// The raw JSON value lives with the core, which the repeat rules and quit records share.
#include "TevCore/JSONValue.h"
