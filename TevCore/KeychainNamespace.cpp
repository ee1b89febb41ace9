#include "TevCore/KeychainNamespace.h"

#include "Platform/Foundation/AppDefaults.h"

#include <QSet>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <csignal>
#include <memory>
#include <unistd.h>

namespace tev::KeychainNamespace {

namespace {

const QString tempRecoverySuffix = QStringLiteral("_TempRecovery");
const QString installMarkerSuffix = QStringLiteral("_InstallMarker");

std::shared_ptr<KeychainStore>* g_exitStore = nullptr;
QString* g_exitService = nullptr;

void deleteTestItemsAtExit()
{
    if (!g_exitStore || !*g_exitStore)
        return;
    KeychainStore& store = **g_exitStore;
    (void)store.removeAll(*g_exitService);
    (void)store.removeAll(*g_exitService + tempRecoverySuffix);
    (void)store.removeAll(*g_exitService + installMarkerSuffix);
}

QString computeService()
{
    if (!isRunningUnitTests())
        return QStringLiteral("Tev");
    const QString name = testServicePrefix + QString::number(qint64(::getpid()));
    auto store = KeychainStore::shared();
    (void)purgeStaleTestNamespaces(*store);
    // Kept alive on purpose: the handler runs during exit, after ordinary statics may be gone.
    g_exitStore = new std::shared_ptr<KeychainStore>(store);
    g_exitService = new QString(name);
    std::atexit(deleteTestItemsAtExit);
    return name;
}

} // namespace

bool isRunningUnitTests()
{
    return underUnitTestsAtLaunch();
}

QString service()
{
    static const QString value = computeService();
    return value;
}

QString tempRecoveryService()
{
    return service() + tempRecoverySuffix;
}

QString installMarkerService()
{
    return service() + installMarkerSuffix;
}

bool isProcessGone(qint64 pid)
{
    if (pid < 1)
        return true;
    if (::kill(pid_t(pid), 0) == 0)
        return false;
    return errno != EPERM;
}

int purgeStaleTestNamespaces(KeychainStore& store)
{
    const auto listed = store.items();
    if (!listed.ok() || listed.value.isEmpty())
        return 0;
    QSet<QString> services;
    for (const auto& key : listed.value)
        services.insert(key.service);

    int deleted = 0;
    for (const QString& name : services) {
        if (!name.startsWith(testServicePrefix))
            continue;
        QString rest = name.mid(testServicePrefix.size());
        if (rest.endsWith(tempRecoverySuffix))
            rest.chop(tempRecoverySuffix.size());
        else if (rest.endsWith(installMarkerSuffix))
            rest.chop(installMarkerSuffix.size());
        if (rest.isEmpty())
            continue;
        bool allDigits = true;
        for (QChar c : rest)
            allDigits = allDigits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        bool ok = false;
        const int pid = allDigits ? rest.toInt(&ok) : 0;
        if (!allDigits || !ok)
            continue;
        if (isProcessGone(pid) && store.removeAll(name) == KeychainStatusCode::success)
            ++deleted;
    }
    return deleted;
}

} // namespace tev::KeychainNamespace
