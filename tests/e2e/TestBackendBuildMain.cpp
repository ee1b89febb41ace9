// Tev built against the loopback test backend: the same libraries as the shipped program,
// with a configuration of its own (backend host 127.0.0.1:<port>, the test CA trusted beside
// the system's, its own bundle identifier so it never opens a person's store). Test-only
// arguments, which the shipped program does not have:
//   --probe-backend   one GET of the backend's base URL through the program's network
//                     session; status 0 when a TLS answer came (any HTTP status).
//   --test-sign-up <email> <password>
//   --test-sign-in <email> <password>
//                     once the program is set up, creates that account on the backend (the
//                     way account creation does: the MEK wrapped by the password and by a
//                     recovery key) and signs in, or only signs in; prints "signed in <id>"
//                     or "sign-in failed: <why>" on standard output. There is no sign-in
//                     screen yet; the password on the command line is a loopback test's.
//   --test-control <fifo>
//                     commands from a named pipe (TestBackendBuildControl.h).

#include <QSize> // before TevMacApp.h, which uses it without including it

#include "Platform/Foundation/BuildConfiguration.h"
#include "Platform/Network/NetworkSession.h"
#include "TevCore/EncryptionManager.h"
#include "TevMac/Account/AccountSession.h"
#include "TevMac/App/AppServices.h"
#include "TevMac/App/TevMacApp.h"
#include "TevMac/App/TevMacEntry.h"
#include "tests/e2e/TestBackendBuildControl.h"

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <variant>

namespace {

// A free coroutine: its argument lives in the coroutine's frame, not in a closure the timer
// throws away once called.
QCoro::Task<> probeOnce()
{
    tev::HttpRequest request;
    request.url = tev::backendBaseURL();
    request.timeoutSeconds = 10;
    const tev::HttpOutcome outcome = co_await tev::sharedNetworkSession().send(request);
    if (const auto* response = std::get_if<tev::HttpResponse>(&outcome)) {
        std::printf("backend answered %d\n", response->statusCode);
        QCoreApplication::exit(0);
    } else {
        std::fprintf(stderr, "backend unreachable: %s\n", qPrintable(std::get<tev::NetworkError>(outcome).description));
        QCoreApplication::exit(1);
    }
}

int probeBackend(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTimer::singleShot(0, &app, [] { probeOnce(); });
    return QCoreApplication::exec();
}

void reportSignIn(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

QCoro::Task<> testSignIn(tev::AccountSession* session, QString email, QString password, bool signUp)
{
    using tev::EncryptionManager;
    if (signUp) {
        const tev::SecureBytes mek = EncryptionManager::generateMEK();
        const QByteArray salt = EncryptionManager::makeSalt(16);
        const auto passwordKey = EncryptionManager::deriveKey(password, salt);
        const auto prepared = EncryptionManager::prepareRecoveryKeyRotation();
        if (!passwordKey || !prepared) {
            reportSignIn(QStringLiteral("sign-in failed: no keys"));
            co_return;
        }
        const auto rotation = EncryptionManager::completeRecoveryKeyRotation(*prepared, mek.view());
        const auto wrapped = EncryptionManager::wrapMEK(mek.view(), EncryptionManager::deriveWrapKey(passwordKey->view()).view());
        if (!rotation || !wrapped) {
            reportSignIn(QStringLiteral("sign-in failed: no wrapped key"));
            co_return;
        }
        const auto request = tev::FullSignupRequest::make(
            email, EncryptionManager::deriveAuthKey(passwordKey->view()).toByteArray(), salt, *wrapped,
            rotation->recoveryWrappedMek, rotation->recoverySalt, rotation->recoveryKeyHash);
        const auto created = co_await session->client().signUp(request);
        if (!created.ok()) {
            reportSignIn(QStringLiteral("sign-in failed: sign-up refused"));
            co_return;
        }
    }
    const auto signedIn = co_await session->signInAndCommit(email, password, {});
    if (signedIn.ok())
        reportSignIn(QStringLiteral("signed in ") + signedIn.value().lowercaseString());
    else
        reportSignIn(QStringLiteral("sign-in failed: ") + signedIn.error().localizedDescription());
}

} // namespace

int main(int argc, char** argv)
{
    std::function<void(tev::TevMacApp&)> afterInit;
    QString controlPipe;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--probe-backend") == 0)
            return probeBackend(argc, argv);
        if (std::strcmp(argv[i], "--test-control") == 0 && i + 1 < argc)
            controlPipe = QString::fromLocal8Bit(argv[i + 1]);
        const bool signUp = std::strcmp(argv[i], "--test-sign-up") == 0;
        if ((signUp || std::strcmp(argv[i], "--test-sign-in") == 0) && i + 2 < argc) {
            const QString email = QString::fromLocal8Bit(argv[i + 1]);
            const QString password = QString::fromLocal8Bit(argv[i + 2]);
            afterInit = [email, password, signUp](tev::TevMacApp& app) {
                tev::AccountSession* session = &app.services().account();
                QTimer::singleShot(0, [session, email, password, signUp] { testSignIn(session, email, password, signUp); });
            };
        }
    }
    return tev::TevMacEntry::main(argc, argv, [afterInit, controlPipe](tev::TevMacApp& app) {
        if (!controlPipe.isEmpty())
            tev::openTestControl(app, controlPipe);
        if (afterInit)
            afterInit(app);
    });
}
