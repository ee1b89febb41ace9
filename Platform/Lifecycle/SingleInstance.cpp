#include "Platform/Lifecycle/SingleInstance.h"

#include "Platform/Lifecycle/ProcessEnvironment.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tev {

namespace SingleInstance {

QString socketPath(const QString& applicationId)
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(QString::fromLocal8Bit(runtime)).isDir())
        return QString::fromLocal8Bit(runtime) + QLatin1Char('/') + applicationId + QStringLiteral(".instance");
    const QString folder = QDir::tempPath() + QLatin1Char('/') + applicationId + QLatin1Char('-') + QString::number(::getuid());
    const QByteArray native = QFile::encodeName(folder);
    ::mkdir(native.constData(), 0700);
    // Only a folder of our own, closed to others, may hold the socket.
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return {};
    ::chmod(native.constData(), 0700);
    return folder + QStringLiteral("/instance");
}

std::optional<Peer> peerOf(const QLocalSocket& socket)
{
    ucred credentials {};
    socklen_t length = sizeof credentials;
    if (::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return std::nullopt;
    return Peer {credentials.pid, credentials.uid};
}

HandOver handOver(const QString& path, const QString& message, std::chrono::milliseconds timeout,
                  const std::function<bool(const Peer&)>& mayHandTo)
{
    if (path.isEmpty())
        return HandOver::noRunningCopy;
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(int(timeout.count())))
        return HandOver::noRunningCopy;
    const std::optional<Peer> peer = peerOf(socket);
    const bool allowed = peer && (mayHandTo ? mayHandTo(*peer) : (peer->uid == ::getuid() && peer->pid != ::getpid()
                                                                   && !isTestHost(peer->pid)));
    if (!allowed)
        return HandOver::skipped;
    QByteArray line = message.toUtf8().left(SingleInstanceServer::maxMessageLength - 1);
    line.replace('\n', ' ');
    socket.write(line + '\n');
    socket.waitForBytesWritten(int(timeout.count()));
    // The answer only tells that the copy heard us; without one in time the copy still runs.
    socket.waitForReadyRead(int(timeout.count()));
    socket.disconnectFromServer();
    return HandOver::handedOver;
}

} // namespace SingleInstance

SingleInstanceServer::SingleInstanceServer(QString path, QObject* parent) : QObject(parent), m_path(std::move(path))
{
}

SingleInstanceServer::~SingleInstanceServer()
{
    if (m_server)
        m_server->close();
}

bool SingleInstanceServer::listen()
{
    if (m_path.isEmpty())
        return false;
    if (!m_server) {
        // No socket options: with them the socket is made elsewhere and renamed over the path,
        // which would replace a live copy's socket. The folder is the user's own (0700), and
        // every peer's user is checked.
        m_server = new QLocalServer(this);
        connect(m_server, &QLocalServer::newConnection, this, &SingleInstanceServer::accept);
    }
    if (m_server->listen(m_path))
        return true;
    if (m_server->serverError() != QAbstractSocket::AddressInUseError)
        return false;
    // In use: either a live copy listens, or a crashed one left its socket behind.
    QLocalSocket probe;
    probe.connectToServer(m_path);
    if (probe.waitForConnected(500))
        return false;
    QLocalServer::removeServer(m_path);
    return m_server->listen(m_path);
}

bool SingleInstanceServer::isListening() const
{
    return m_server && m_server->isListening();
}

void SingleInstanceServer::accept()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        const auto peer = SingleInstance::peerOf(*socket);
        if (!peer || peer->uid != ::getuid()) {
            socket->abort();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        if (socket->bytesAvailable() > 0)
            readFrom(socket);
    }
}

void SingleInstanceServer::readFrom(QLocalSocket* socket)
{
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() >= maxMessageLength)
            socket->abort();
        return;
    }
    const QByteArray line = socket->readLine(maxMessageLength).trimmed();
    socket->write("ok\n");
    socket->flush();
    socket->disconnectFromServer();
    const QString message = QString::fromUtf8(line);
    if (!message.isEmpty())
        emit messageReceived(message);
}

} // namespace tev
