// The loopback test backend as a program, for end-to-end runs beside the application:
//   tev-test-backend --port 8443 --data <folder> --ca-out <file.pem> [--faults <file>]
// It prints "listening on <port>" once ready and runs until terminated; its state is
// written after every request, so ending it at any time loses nothing. Lines appended to
// the fault file switch faults on while it runs (see Fault::parse; "clear" ends them all);
// each is echoed as "fault <line>" once in force.

#include "TestBackend.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFile>
#include <QTextStream>
#include <QTimer>

#include <memory>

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
    const QCommandLineOption faults(QStringLiteral("faults"), QStringLiteral("A file whose new lines switch faults on."),
                                    QStringLiteral("file"));
    parser.addOptions({port, data, caOut, faults});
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
    QObject::connect(&backend, &tev::testbackend::TestBackend::stalled, &app, [](const QString& path) {
        QTextStream(stdout) << "stalled " << path << "\n" << Qt::flush;
    });
    if (parser.isSet(faults)) {
        const QString path = parser.value(faults);
        auto* poll = new QTimer(&app);
        auto offset = std::make_shared<qint64>(0);
        QObject::connect(poll, &QTimer::timeout, &app, [path, offset, &backend] {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly) || file.size() <= *offset)
                return;
            file.seek(*offset);
            const QByteArray fresh = file.readAll();
            const qsizetype end = fresh.lastIndexOf('\n');
            if (end < 0)
                return; // no whole line yet
            *offset += end + 1;
            for (const QByteArray& raw : fresh.left(end).split('\n')) {
                const QString line = QString::fromUtf8(raw).trimmed();
                if (line.isEmpty())
                    continue;
                if (line == u"clear") {
                    backend.clearFaults();
                } else if (const auto fault = tev::testbackend::Fault::parse(line)) {
                    backend.injectFault(*fault);
                } else {
                    QTextStream(stdout) << "fault not understood: " << line << "\n" << Qt::flush;
                    continue;
                }
                QTextStream(stdout) << "fault " << line << "\n" << Qt::flush;
            }
        });
        poll->start(100);
    }
    return app.exec();
}
