#include "Platform/Network/BuildTrust.h"

#include "Platform/Foundation/BuildConfiguration.h"

#include <QFile>
#include <QLoggingCategory>
#include <QSslConfiguration>

#include <mutex>

Q_LOGGING_CATEGORY(lcBuildTrust, "tev.network.trust")

namespace tev {

QList<QSslCertificate> readExtraCACertificates(const QString& pemFile)
{
    if (pemFile.isEmpty())
        return {};
    QFile file(pemFile);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcBuildTrust) << "Cannot read the extra CA certificate file" << pemFile;
        return {};
    }
    QList<QSslCertificate> certificates = QSslCertificate::fromData(file.readAll(), QSsl::Pem);
    if (certificates.isEmpty())
        qCWarning(lcBuildTrust) << "The extra CA certificate file holds no certificate" << pemFile;
    return certificates;
}

void installBuildTrust()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const QList<QSslCertificate> extra = readExtraCACertificates(extraCACertificateFile());
        if (extra.isEmpty())
            return;
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.addCaCertificates(extra);
        QSslConfiguration::setDefaultConfiguration(configuration);
    });
}

} // namespace tev
