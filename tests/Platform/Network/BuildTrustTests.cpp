#include "Platform/Network/BuildTrust.h"

#include "TestCertificateAuthority.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace BuildTrustTests {
using namespace tev;

// Only a readable file holding PEM certificates adds trust; anything else adds nothing
// (and never everything).
TEST(BuildTrust, ReadsOnlyCertificatesFromTheNamedFile)
{
    QTemporaryDir folder;
    const auto authority = testbackend::TestCertificateAuthority::create();
    const QString ca = folder.filePath(QStringLiteral("ca.pem"));
    ASSERT_TRUE(authority.writeCaCertificate(ca));
    const QString garbage = folder.filePath(QStringLiteral("garbage.pem"));
    QFile file(garbage);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("-----BEGIN CERTIFICATE-----\nnot base64\n-----END CERTIFICATE-----\n");
    file.close();

    EXPECT_TRUE(readExtraCACertificates(QString()).isEmpty());
    EXPECT_TRUE(readExtraCACertificates(folder.filePath(QStringLiteral("missing.pem"))).isEmpty());
    EXPECT_TRUE(readExtraCACertificates(garbage).isEmpty());
    const auto read = readExtraCACertificates(ca);
    ASSERT_EQ(read.size(), 1);
    EXPECT_EQ(read.first(), authority.caCertificate());
}

} // namespace BuildTrustTests
