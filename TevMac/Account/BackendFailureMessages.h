#pragma once

#include "BackendClient/BackendError.h"

#include <QString>

namespace tev {

// The one sentence an account screen shows when a backend call failed.
QString backendErrorMessage(const AnyError& error);
QString backendErrorText(const BackendError& error);
QString connectionErrorText(const NetworkError& error);

} // namespace tev
