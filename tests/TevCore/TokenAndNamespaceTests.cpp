#include "Platform/Security/InMemoryKeychainStore.h"
#include "TevCore/JWTUtils.h"
#include "TevCore/KeychainNamespace.h"

#include <QCoreApplication>
#include <QProcess>
#include <gtest/gtest.h>

using namespace tev;

namespace {
QString token(const QByteArray& payloadJson)
{
    return "eyJhbGciOiJIUzI1NiJ9." + QString::fromLatin1(payloadJson.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)) + ".sig";
}
} // namespace

TEST(JWTUtils, ExpirationDate)
{
    EXPECT_DOUBLE_EQ(JWTUtils::expirationDate(token(R"({"exp":100.5})"))->secondsSince1970(), 100.5);
    const struct {
        QString token;
        QString code;
    } failures[] = {
        { "a..c", JWTParseError::invalidJSONCode },
        { "a.b.c.d", JWTParseError::invalidFormatCode },
        { "abc", JWTParseError::invalidFormatCode },
        { "a.e J9.c", JWTParseError::invalidBase64Code },
        { token(R"({"exp":"100"})"), JWTParseError::missingExpCode },
        { token(R"([100])"), JWTParseError::missingExpCode },
        { token("not json"), JWTParseError::invalidJSONCode },
    };
    for (const auto& f : failures)
        EXPECT_EQ(JWTUtils::expirationDate(f.token).error().code, f.code) << f.token.toStdString();
    EXPECT_EQ(JWTParseError::missingExp().message, "Token payload has no `exp` claim.");
}

TEST(JWTUtils, LifetimeAndSessionClaims)
{
    EXPECT_EQ(JWTUtils::lifetime(token(R"({"exp":400,"iat":100})")), 300.0);
    EXPECT_FALSE(JWTUtils::lifetime(token(R"({"exp":100,"iat":100})")).has_value());
    EXPECT_FALSE(JWTUtils::lifetime(token(R"({"exp":400})")).has_value());
    EXPECT_FALSE(JWTUtils::lifetime("garbage").has_value());

    EXPECT_EQ(JWTUtils::isAnonymous(token(R"({"anon":1,"sub":7})")), JWTUtils::SessionClaims {});
    EXPECT_EQ(JWTUtils::isAnonymous(token(R"({"anon":false,"sub":"u-1"})")), (JWTUtils::SessionClaims { QString("u-1"), false }));
    EXPECT_EQ(JWTUtils::isAnonymous(token(R"({"anon":true})")).isAnonymous, true);
    EXPECT_EQ(JWTUtils::isAnonymous("x.y"), JWTUtils::SessionClaims {});
}

TEST(KeychainNamespace, UnitTestRunsGetAServicePerProcess)
{
    ASSERT_TRUE(KeychainNamespace::isRunningUnitTests());
    const QString expected = "Tev_Test_" + QString::number(QCoreApplication::applicationPid());
    EXPECT_EQ(KeychainNamespace::service(), expected);
    EXPECT_EQ(KeychainNamespace::tempRecoveryService(), expected + "_TempRecovery");
    EXPECT_EQ(KeychainNamespace::installMarkerService(), expected + "_InstallMarker");
}

TEST(KeychainNamespace, PurgeEmptiesOnlyServicesOfEndedTestProcesses)
{
    // A child that has ended and been reaped: its id names no process now.
    QProcess child;
    child.start("sh", { "-c", "exit 0" });
    ASSERT_TRUE(child.waitForStarted());
    const qint64 deadPid = child.processId();
    ASSERT_TRUE(child.waitForFinished());

    InMemoryKeychainStore store;
    const QString live = "Tev_Test_" + QString::number(QCoreApplication::applicationPid());
    const QString dead = "Tev_Test_" + QString::number(deadPid);
    const QStringList kept { "Tev", "Tev_Test_1_TempRecovery", "Tev_Test_abc", "Tev_Test_", "Tev_Test_99999999999", live };
    for (const QString& service : kept + QStringList { dead, dead + "_TempRecovery", "Tev_Test_0_InstallMarker" })
        ASSERT_EQ(store.add({ service, "a" }, "x", KeychainAccessibility::afterFirstUnlockThisDeviceOnly), 0);

    EXPECT_EQ(KeychainNamespace::purgeStaleTestNamespaces(store), 3);
    QStringList remaining;
    for (const auto& item : store.items().value)
        remaining.append(item.service);
    remaining.sort();
    QStringList expected = kept;
    expected.sort();
    EXPECT_EQ(remaining, expected);
}
