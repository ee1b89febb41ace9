#pragma once

#include "TevMac/Store/StoreWiring.h"

#include <QString>

namespace tev {

// The shared instance of a navigation service, which the app's services register. Used before
// they exist, it reports the missing wiring and stops, never falling back to a second instance.
template <class T>
T& macRequireShared(T* instance, const char* accessor)
{
    if (!instance) {
        reportMissingWiring(QString::fromLatin1(accessor) + QStringLiteral(" before the app's services were built"));
        qFatal("%s used before the app's services were built", accessor);
    }
    return *instance;
}

} // namespace tev
