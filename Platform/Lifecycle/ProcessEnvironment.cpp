#include "Platform/Lifecycle/ProcessEnvironment.h"

#include <QFile>

#include <cstring>

namespace tev {

bool hasTestHostMarker(const QByteArray& environment)
{
    const qsizetype length = qsizetype(std::strlen(testHostMarker));
    for (qsizetype i = 0; i + length <= environment.size(); ++i) {
        if (i > 0 && environment[i - 1] != '\0')
            continue;
        if (std::memcmp(environment.constData() + i, testHostMarker, size_t(length)) == 0)
            return true;
    }
    return false;
}

bool isTestHost(pid_t pid, const QString& procRoot)
{
    if (pid <= 0)
        return false;
    QFile file(procRoot + QLatin1Char('/') + QString::number(pid) + QStringLiteral("/environ"));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return hasTestHostMarker(file.readAll());
}

} // namespace tev
