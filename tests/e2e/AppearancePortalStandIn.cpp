// A stand-in for the desktop portal's appearance setting on the session bus it is started on:
// owns "org.freedesktop.portal.Desktop", answers Settings.Read("org.freedesktop.appearance",
// "color-scheme") with the scheme it holds and announces every change with SettingChanged.
// The scheme (0 no preference, 1 dark, 2 light) comes as the first argument and then one line
// at a time on standard input. Prints "ready" once it owns the name and "scheme <n>" after
// each change it announced.
#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QSocketNotifier>
#include <QTextStream>

#include <cstdio>
#include <unistd.h>

namespace {

const QString standInPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString standInGroup = QStringLiteral("org.freedesktop.appearance");
const QString standInKey = QStringLiteral("color-scheme");

class StandInSettings final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    StandInSettings(QObject* owner, uint scheme) : QDBusAbstractAdaptor(owner), m_scheme(scheme) {}

    void setScheme(uint scheme)
    {
        m_scheme = scheme;
        emit SettingChanged(standInGroup, standInKey, QDBusVariant(QVariant::fromValue(scheme)));
    }

public slots:
    // The portal answers a variant holding the value.
    QDBusVariant Read(const QString& group, const QString& key, const QDBusMessage& message)
    {
        if (group != standInGroup || key != standInKey) {
            QDBusConnection::sessionBus().send(message.createErrorReply(
                QStringLiteral("org.freedesktop.portal.Error.NotFound"), QStringLiteral("no such setting")));
            return {};
        }
        return QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant::fromValue(m_scheme))));
    }

signals:
    void SettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    uint m_scheme;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const uint first = argc > 1 ? QString::fromLocal8Bit(argv[1]).toUInt() : 0;
    QObject root;
    auto* settings = new StandInSettings(&root, first);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerObject(standInPath, &root) || !bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"))) {
        std::fprintf(stderr, "stand-in: cannot own the portal's name: %s\n", qPrintable(bus.lastError().message()));
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char line[64];
        const ssize_t n = ::read(STDIN_FILENO, line, sizeof line - 1);
        if (n <= 0) {
            app.quit();
            return;
        }
        line[n] = 0;
        bool ok = false;
        const uint scheme = QString::fromLatin1(line).trimmed().toUInt(&ok);
        if (!ok)
            return;
        settings->setScheme(scheme);
        std::printf("scheme %u\n", scheme);
        std::fflush(stdout);
    });
    return app.exec();
}

#include "AppearancePortalStandIn.moc"
