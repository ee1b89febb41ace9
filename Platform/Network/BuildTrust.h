#pragma once

#include <QList>
#include <QSslCertificate>
#include <QString>

namespace tev {

// The CA certificates this build trusts beside the system's: read from the PEM file the
// build configuration names ("TevExtraCACertificate"), and nothing when it names none.
// Only the build decides; no environment variable adds to it.
QList<QSslCertificate> readExtraCACertificates(const QString& pemFile);

// Adds the build's extra CA certificates to the process's default TLS configuration, once;
// HTTP requests and the push channel's socket both start from it. A named file that cannot
// be read or holds no certificate is logged and adds nothing.
void installBuildTrust();

} // namespace tev
