#pragma once

#include <QString>

namespace tev {

// A store service was used without the wiring that the app's services install (a hook, a
// back-fill pass, a shared instance). That is a programming error, never a state to fall
// back from quietly: debug builds stop here; release builds send an error event to the
// crash reporter (fingerprint "store-wiring-missing" and what is missing) and go on.
void reportMissingWiring(const QString& what);

} // namespace tev
