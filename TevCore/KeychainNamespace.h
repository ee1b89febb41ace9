#pragma once

#include "Platform/Security/KeychainStore.h"

#include <QString>

namespace tev {

// The keychain services of every item of the program. Unit-test runs get a service of their
// own per process, emptied at normal exit; services of test processes that are gone are
// purged on first use.
namespace KeychainNamespace {
inline const QString testServicePrefix = QStringLiteral("Tev_Test_");

bool isRunningUnitTests();
QString service();
QString tempRecoveryService();
QString installMarkerService();

// Deletes the items of test services whose process has ended; returns how many deletions
// succeeded. Services of live processes, and names that do not read as a process id, stay.
int purgeStaleTestNamespaces(KeychainStore& store);
// Gone: below 1, or the null signal fails for a reason other than lack of permission.
bool isProcessGone(qint64 pid);
} // namespace KeychainNamespace

} // namespace tev
