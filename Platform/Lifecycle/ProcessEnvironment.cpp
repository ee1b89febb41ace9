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
    return HandOverLine::isTestHostProcess(pid, QFile::encodeName(procRoot).toStdString());
}

} // namespace tev
