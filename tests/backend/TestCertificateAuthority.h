#pragma once

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QString>

namespace tev::testbackend {

// A certificate authority made at run time, and a loopback server certificate it signs
// (localhost, 127.0.0.1, ::1). Nothing is trusted until a process asks for it.
class TestCertificateAuthority {
public:
    // Fresh keys (P-256) and certificates, valid from an hour ago for a week.
    static TestCertificateAuthority create();

    const QSslCertificate& caCertificate() const { return m_caCertificate; }
    const QSslCertificate& serverCertificate() const { return m_serverCertificate; }
    const QSslKey& serverKey() const { return m_serverKey; }

    // The server side of a TLS listener.
    QSslConfiguration serverConfiguration() const;
    // Adds the CA to this process's default TLS configuration, so this process alone
    // trusts the loopback server (the product has no such switch).
    void trustInThisProcess() const;
    // Writes the CA certificate as PEM (for a process that trusts it on its own terms).
    bool writeCaCertificate(const QString& path) const;

private:
    QSslCertificate m_caCertificate;
    QSslCertificate m_serverCertificate;
    QSslKey m_serverKey;
};

} // namespace tev::testbackend
