#include "Platform/Lifecycle/ProcessEnvironment.h"

#include "Platform/Lifecycle/HandOverLine.h"

#include <QFile>

namespace tev {

bool hasTestHostMarker(const QByteArray& environment)
{
    return HandOverLine::hasTestHostMarker(std::string_view(environment.constData(), std::size_t(environment.size())));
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
