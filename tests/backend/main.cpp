// The loopback test backend as a program, for end-to-end runs beside the application:
//   tev-test-backend --port 8443 --data <folder> --ca-out <file.pem>
// It prints "listening on <port>" once ready and runs until terminated; its state is
// written after every request, so ending it at any time loses nothing.

#include "TestBackend.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Loopback TLS backend for Tev's end-to-end tests"));
    parser.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1 (0 picks one)."),
                                  QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption data(QStringLiteral("data"), QStringLiteral("Folder that keeps the backend's state."),
                                  QStringLiteral("folder"));
    const QCommandLineOption caOut(QStringLiteral("ca-out"), QStringLiteral("Where to write the CA certificate (PEM)."),
                                   QStringLiteral("file"));
    parser.addOptions({port, data, caOut});
    parser.process(app);

    tev::testbackend::TestBackend::Options options;
    options.port = static_cast<quint16>(parser.value(port).toUInt());
    if (parser.isSet(data)) {
        options.dataFolder = parser.value(data);
        QDir().mkpath(options.dataFolder);
    }
    auto authority = tev::testbackend::TestCertificateAuthority::create();
    if (parser.isSet(caOut) && !authority.writeCaCertificate(parser.value(caOut))) {
        QTextStream(stderr) << "cannot write " << parser.value(caOut) << "\n";
        return 2;
    }
    tev::testbackend::TestBackend backend(std::move(authority), options);
    if (!backend.listen()) {
        QTextStream(stderr) << "cannot listen on port " << options.port << "\n";
        return 1;
    }
    QTextStream(stdout) << "listening on " << backend.port() << "\n" << Qt::flush;
    // What a scenario waits on: every push message sent ("push <user> <kind>").
    QObject::connect(&backend, &tev::testbackend::TestBackend::pushed, &app, [](const QString& userId, const QByteArray& message) {
        const QString kind = QJsonDocument::fromJson(message).object().value(QStringLiteral("kind")).toString();
        QTextStream(stdout) << "push " << userId << ' ' << kind << "\n" << Qt::flush;
    });
    return app.exec();
}
