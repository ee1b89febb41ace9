#include "Platform/Lifecycle/SingleInstance.h"

#include "Platform/Lifecycle/HandOverLine.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tev {

namespace SingleInstance {

QString ownFolder(const QString& path)
{
    if (path.isEmpty())
        return {};
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    // Only a folder of our own, closed to others, may hold the socket: one another user made
    // first (or a link to anywhere) is never used.
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return {};
    if ((st.st_mode & 07777) != 0700 && (::chmod(native.constData(), 0700) != 0 || ::lstat(native.constData(), &st) != 0
                                         || (st.st_mode & 07777) != 0700))
        return {};
    return path;
}

QString socketPath(const QString& applicationId)
{
    // The launcher finds a running copy at the same path without Qt.
    const std::string atRuntime
        = HandOverLine::runtimeSocketPath(qgetenv("XDG_RUNTIME_DIR").constData(), applicationId.toStdString());
    if (!atRuntime.empty())
        return QString::fromLocal8Bit(atRuntime.c_str());
    const QString name = applicationId + QLatin1Char('-') + QString::number(::getuid());
    QString folder = ownFolder(QDir::tempPath() + QLatin1Char('/') + name);
    if (folder.isEmpty()) {
        // Somebody else holds the shared name: use a folder inside our own home instead.
        const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
        if (!cache.isEmpty() && QDir().mkpath(cache))
            folder = ownFolder(cache + QLatin1Char('/') + name);
    }
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/instance");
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
    const bool allowed
        = peer && (mayHandTo ? mayHandTo(*peer) : HandOverLine::ordinaryPeer(peer->pid, peer->uid));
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

HandOver handOverDirect(const QString& path, const QString& message, std::chrono::milliseconds timeout,
                        const std::function<bool(const Peer&)>& mayHandTo)
{
    const int waitMs = int(std::min<long long>(timeout.count(), std::numeric_limits<int>::max()));
    std::function<bool(pid_t, uid_t)> vet;
    if (mayHandTo)
        vet = [&mayHandTo](pid_t pid, uid_t uid) { return mayHandTo(Peer {pid, uid}); };
    const HandOverLine::Result result =
        HandOverLine::send(QFile::encodeName(path).toStdString(), message.toUtf8().toStdString(), waitMs, vet);
    switch (result) {
    case HandOverLine::Result::noRunningCopy:
        return HandOver::noRunningCopy;
    case HandOverLine::Result::skipped:
        return HandOver::skipped;
    case HandOverLine::Result::handedOver:
        break;
    }
    return HandOver::handedOver;
}

} // namespace SingleInstance

// ---- The store folder's lock -----------------------------------------------------------

std::unique_ptr<SingleInstanceLock> SingleInstanceLock::take(const QString& folder, Take* outcome)
{
    Take ignored;
    Take& result = outcome ? *outcome : ignored;
    result = Take::failed;
    if (folder.isEmpty())
        return nullptr;
    const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + QLatin1String(fileName));
    int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd < 0 && (errno == EROFS || errno == EACCES || errno == EPERM))
        fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK); // a read-only folder
    if (fd < 0)
        return nullptr;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid()) {
        ::close(fd);
        return nullptr;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK)
            result = Take::heldElsewhere;
        return nullptr;
    }
    result = Take::taken;
    return std::unique_ptr<SingleInstanceLock>(new SingleInstanceLock(fd));
}

SingleInstanceLock::~SingleInstanceLock()
{
    if (m_fd >= 0)
        ::close(m_fd); // releases the lock
}

void SingleInstanceLock::recordSocketPath(const QString& socketPath)
{
    // Best effort: a launch that cannot read it refuses to start rather than hands over.
    const QByteArray line = QFile::encodeName(socketPath) + '\n';
    if (::ftruncate(m_fd, 0) == 0 && ::pwrite(m_fd, line.constData(), size_t(line.size()), 0) == line.size())
        ::fsync(m_fd);
}

QString SingleInstanceLock::recordedSocketPath(const QString& folder)
{
    const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + QLatin1String(fileName));
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return {};
    struct stat st {};
    QByteArray content;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && st.st_size <= 4096) {
        content.resize(qsizetype(st.st_size));
        const ssize_t n = ::pread(fd, content.data(), size_t(content.size()), 0);
        content.truncate(n > 0 ? qsizetype(n) : 0);
    }
    ::close(fd);
    const qsizetype end = content.indexOf('\n');
    if (end <= 0)
        return {};
    return QFile::decodeName(content.left(end));
}

// ---- The listening end --------------------------------------------------------------------

SingleInstanceServer::SingleInstanceServer(QString path, QObject* parent) : QObject(parent), m_path(std::move(path))
{
}

SingleInstanceServer::~SingleInstanceServer()
{
    // The connections go first, while this object still counts them.
    delete m_server;
    m_server = nullptr;
}

void SingleInstanceServer::holdLock(std::unique_ptr<SingleInstanceLock> lock)
{
    m_lock = std::move(lock);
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
    bool listening = m_server->listen(m_path);
    if (!listening && m_server->serverError() == QAbstractSocket::AddressInUseError) {
        // In use: either a live copy listens, or a crashed one left its socket behind.
        QLocalSocket probe;
        probe.connectToServer(m_path);
        if (probe.waitForConnected(500))
            return false;
        QLocalServer::removeServer(m_path);
        listening = m_server->listen(m_path);
    }
    if (listening && !m_wanted) {
        m_wanted = true;
        auto* watch = new QTimer(this);
        watch->setInterval(5000);
        connect(watch, &QTimer::timeout, this, [this] { checkListening(); });
        watch->start();
    }
    return listening;
}

bool SingleInstanceServer::isListening() const
{
    return m_server && m_server->isListening();
}

bool SingleInstanceServer::socketFileIsOurs() const
{
    struct stat st {};
    const QByteArray native = QFile::encodeName(m_path);
    return ::lstat(native.constData(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == ::getuid();
}

bool SingleInstanceServer::checkListening()
{
    if (!m_wanted || !m_server)
        return isListening();
    if (m_server->isListening() && socketFileIsOurs())
        return true;
    // The listener stopped (an accept that failed closes it and removes its file) or the file
    // was removed under it: listen again, unless another copy took the path meanwhile.
    m_server->close();
    return listen();
}

void SingleInstanceServer::accept()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        if (m_open >= maxConnections) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++m_open;
        connect(socket, &QObject::destroyed, this, [this] { --m_open; });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        const auto peer = SingleInstance::peerOf(*socket);
        if (!peer || peer->uid != ::getuid()) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // A hand-over sends its line at once; a connection that stays silent is dropped.
        QTimer::singleShot(m_idleTimeout, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        if (socket->bytesAvailable() > 0)
            readFrom(socket);
    }
}

void SingleInstanceServer::readFrom(QLocalSocket* socket)
{
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() >= maxMessageLength) {
            socket->abort();
            socket->deleteLater();
        }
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
