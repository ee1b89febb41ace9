#pragma once

#include "Platform/Foundation/Result.h"

#include <QHash>
#include <QString>

namespace tev {

// Sends one error event to the crash reporter for a store read that failed: fingerprint
// "store-read-failed" and the read's name, the error in the extras.
void reportFailedRead(const QString& read, const Error& error);

// The failed reads one owner (a store, the coordinator) has reported, so each cause is
// reported once: a read that fails again for the same reason stays quiet until it has
// succeeded in between. The owner keeps its last good values while a read fails.
class FailedReads {
public:
    // Reports the failure unless this read already failed for the same reason; whether it did.
    bool failed(const QString& read, const Error& error);
    // The read succeeded: its next failure is reported again.
    void succeeded(const QString& read) { m_reported.remove(read); }
    // Whether the read is failing now.
    bool isFailing(const QString& read) const { return m_reported.contains(read); }

    // Whether the read succeeded; a failure is reported once per cause.
    template <class T>
    bool check(const QString& read, const Result<T>& result)
    {
        if (result) {
            succeeded(read);
            return true;
        }
        failed(read, result.error());
        return false;
    }

private:
    QHash<QString, Error> m_reported;
};

} // namespace tev
