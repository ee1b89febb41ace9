#pragma once

#include "Platform/Lifecycle/HandOverLine.h"

#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <sys/types.h>

class QLocalServer;
class QLocalSocket;

namespace tev {

// One copy of the application per user: the first copy listens on a local socket in the
// user's runtime folder; a later launch connects, hands over one line ("reopen", or a link
// to open) and ends. Both ends check the peer: only a process of the same user is heard or
// handed to.
namespace SingleInstance {

// "$XDG_RUNTIME_DIR/<id>.instance"; without a runtime folder "<temp>/<id>-<uid>/instance",
// and when that folder is not ours (another user made it first) "<cache home>/<id>-<uid>/instance".
// Empty when no folder of our own can hold it.
QString socketPath(const QString& applicationId);

// `path` as a folder of this user's own, closed to others (mode 0700): made when missing,
// tightened when it is ours and open wider. Empty when it is another user's, a link or not a
// folder, or cannot be made.
QString ownFolder(const QString& path);

// The process at the other end of a connected local socket.
struct Peer {
    pid_t pid = 0;
    uid_t uid = 0;
};
std::optional<Peer> peerOf(const QLocalSocket& socket);

enum class HandOver {
    noRunningCopy, // nobody listens (or a stale socket): start up
    skipped,       // the listener may not be handed to (another user, a test host): start up
    handedOver,    // the running copy took the message (or did not answer in time): end
};
// Tries to hand `message` to a running copy. `mayHandTo` vets the listening peer (by default
// the same user and not a test host). Waits at most `timeout` for the answer.
HandOver handOver(const QString& path, const QString& message, std::chrono::milliseconds timeout,
                  const std::function<bool(const Peer&)>& mayHandTo = {});
// The same over plain system calls, for a launch before its application object exists (no
// event loop, no Qt socket): a second launch hands over without setting up a GUI first.
HandOver handOverDirect(const QString& path, const QString& message, std::chrono::milliseconds timeout,
                        const std::function<bool(const Peer&)>& mayHandTo = {});

} // namespace SingleInstance

// A lock on the store's folder, held by the running copy for as long as it lives: a second
// copy on the same store is told apart whatever its runtime folder. The lock file
// ("<folder>/.instance-lock", flock) also names where the holder listens.
class SingleInstanceLock {
public:
    enum class Take {
        taken,         // this process holds the lock now
        heldElsewhere, // another process holds it
        failed,        // no lock can be taken here (a read-only folder, a foreign file)
    };
    static constexpr const char* fileName = ".instance-lock";

    // Tries once, without waiting.
    static std::unique_ptr<SingleInstanceLock> take(const QString& folder, Take* outcome = nullptr);
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    // Writes where this copy listens into the lock file, for a launch that finds it held.
    void recordSocketPath(const QString& socketPath);
    // The socket path the holder recorded; empty when none (or the file is not a plain file).
    static QString recordedSocketPath(const QString& folder);

private:
    explicit SingleInstanceLock(int fd) : m_fd(fd) {}
    int m_fd = -1;
};

// The first copy's end: listens at the path and reports each handed-over line. A connection
// that sends no line within `idleTimeout` is closed, and at most `maxConnections` are open
// at once (more are closed as they come), so idle clients cannot use up the process's
// descriptors and stop the listening. A listener that stopped, or whose socket file went,
// listens again on the next check (every few seconds).
class SingleInstanceServer : public QObject {
    Q_OBJECT
public:
    explicit SingleInstanceServer(QString path, QObject* parent = nullptr);
    ~SingleInstanceServer() override;

    // Replaces a stale socket left by a copy that crashed. False when another copy listens.
    bool listen();
    bool isListening() const;
    QString path() const { return m_path; }
    // Listens again when the listener stopped or its socket file is gone; true when listening.
    bool checkListening();

    void setIdleTimeout(std::chrono::milliseconds timeout) { m_idleTimeout = timeout; }
    int openConnections() const { return m_open; }
    // The store folder's lock, kept as long as this end lives.
    void holdLock(std::unique_ptr<SingleInstanceLock> lock);
    bool holdsLock() const { return m_lock != nullptr; }

    static constexpr int maxMessageLength = int(HandOverLine::maxLineLength);
    static constexpr int maxConnections = 16;
    static constexpr std::chrono::milliseconds defaultIdleTimeout {3000};

signals:
    void messageReceived(const QString& message);

private:
    void accept();
    void readFrom(QLocalSocket* socket);
    bool socketFileIsOurs() const;

    QString m_path;
    QLocalServer* m_server = nullptr;
    std::chrono::milliseconds m_idleTimeout = defaultIdleTimeout;
    int m_open = 0;
    bool m_wanted = false; // listen() succeeded once: keep listening
    std::unique_ptr<SingleInstanceLock> m_lock;
};

} // namespace tev
