#pragma once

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

// "$XDG_RUNTIME_DIR/<id>.instance", else "<temp>/<id>-<uid>/instance" in a folder of mode 0700.
QString socketPath(const QString& applicationId);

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

} // namespace SingleInstance

// The first copy's end: listens at the path and reports each handed-over line.
class SingleInstanceServer : public QObject {
    Q_OBJECT
public:
    explicit SingleInstanceServer(QString path, QObject* parent = nullptr);
    ~SingleInstanceServer() override;

    // Replaces a stale socket left by a copy that crashed. False when another copy listens.
    bool listen();
    bool isListening() const;
    QString path() const { return m_path; }

    static constexpr int maxMessageLength = 8192;

signals:
    void messageReceived(const QString& message);

private:
    void accept();
    void readFrom(QLocalSocket* socket);

    QString m_path;
    QLocalServer* m_server = nullptr;
};

} // namespace tev
