#include "BackendTestSupport.h"

#include <QProcess>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTest>

using namespace tev;
using namespace tev::testing;

namespace {

// Starts the program and waits for its "listening on <port>" line; 0 when it did not start.
quint16 startProgram(QProcess& process, const QString& folder)
{
    process.start(QStringLiteral(TEV_TEST_BACKEND_PROGRAM),
                  {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"),
                   folder + QStringLiteral("/data"), QStringLiteral("--ca-out"), folder + QStringLiteral("/ca.pem")});
    if (!QTest::qWaitFor([&] { return process.canReadLine() || process.state() == QProcess::NotRunning; }, 20000))
        return 0;
    const QByteArray line = process.readLine().trimmed();
    if (!line.startsWith("listening on "))
        return 0;
    // This test process trusts the program's authority; the program trusts nothing.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificates(folder + QStringLiteral("/ca.pem"));
    QSslConfiguration::setDefaultConfiguration(configuration);
    return static_cast<quint16>(line.mid(13).toUInt());
}

void stopProgram(QProcess& process)
{
    process.terminate();
    process.waitForFinished(10000);
}

} // namespace

TEST(TestBackendProgram, ServesOverTlsAndKeepsItsStateAcrossRuns)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    NetworkSession network;
    auto clientFor = [&](quint16 port) {
        BackendClient::Configuration c;
        c.baseURL = QUrl(QStringLiteral("https://127.0.0.1:%1").arg(port));
        c.session = &network;
        c.sleeper = [](quint64, CancellationToken) -> QCoro::Task<bool> { co_return true; };
        return std::make_unique<BackendClient>(c);
    };

    QProcess first;
    const quint16 port = startProgram(first, folder.path());
    ASSERT_NE(port, 0);
    auto client = clientFor(port);
    auto session = blockingWait(client->signUpAnonymous({}));
    ASSERT_TRUE(session) << session.error().caseName().toStdString();
    stopProgram(first);

    QProcess second;
    const quint16 again = startProgram(second, folder.path());
    ASSERT_NE(again, 0);
    auto restarted = clientFor(again);
    auto refreshed = blockingWait(restarted->refreshSession(session->refreshToken));
    ASSERT_TRUE(refreshed) << refreshed.error().caseName().toStdString() << " "
                           << refreshed.error().localizedDescription().value_or(QString()).toStdString();
    EXPECT_EQ(refreshed->userId, session->userId);
    stopProgram(second);
}
