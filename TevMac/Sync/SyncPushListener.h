#pragma once

#include "Platform/Async/CancellationToken.h"
#include "Platform/Async/SleepClock.h"
#include "Platform/Network/NetworkMonitor.h"
#include "TevMac/Sync/SyncCommitTelemetry.h"
#include "TevMac/Sync/SyncCoordinator.h"
#include "TevMac/Sync/SyncPushEnvelope.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QWebSocket;

namespace tev {

enum class SyncPushConnectionState { idle, connecting, connected, reconnecting, suspended };
QString rawValue(SyncPushConnectionState state);
std::optional<SyncPushConnectionState> syncPushConnectionStateFromRaw(const QString& raw);

// One push socket: opens with the upgrade headers, reports each message, a failure (with the
// upgrade's HTTP status when the server refused it) and pongs.
class SyncPushSocket : public QObject {
    Q_OBJECT
public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;
    virtual void open(const QUrl& url, const Headers& headers) = 0;
    virtual void ping() = 0;
    virtual void close(int code) = 0;

signals:
    void messageReceived(const QByteArray& bytes);
    void failed(std::optional<int> upgradeStatus, const QString& error);
    void pongReceived();
};

// The push socket over QWebSocket.
class SyncPushWebSocket final : public SyncPushSocket {
    Q_OBJECT
public:
    SyncPushWebSocket();
    ~SyncPushWebSocket() override;
    void open(const QUrl& url, const Headers& headers) override;
    void ping() override;
    void close(int code) override;

private:
    std::unique_ptr<QWebSocket> m_socket;
    bool m_closing = false;
};

struct SyncPushListenerDependencies {
    std::function<QCoro::Task<std::optional<QString>>()> accessToken;
    std::function<bool()> isFullAccount;
    std::function<NetworkPathStatus()> networkStatus;
    std::function<std::unique_ptr<SyncPushSocket>()> makeSocket;
    std::function<QCoro::Task<bool>()> refreshSession;
    std::function<void(SyncPullForce)> requestSync;
    std::function<std::optional<QString>()> deviceId;
    std::function<QUrl()> baseURL;
    SleepClock* clock = nullptr;          // none: the process clock
    std::function<double()> jitter;       // 0.8 … 1.2; none: the system random source
    std::shared_ptr<SyncCommitTelemetry> telemetry; // none: the crash reporter
};

// The push channel: one WebSocket to "/sync/push" whose welcome asks for a full sync and
// whose invalidations from other devices ask for a pull unless the cursor already covers
// them. Reconnects with jittered exponential backoff, suspends on 403 and 503 upgrades, while
// offline and for system sleep, refreshes the session once after a 401 upgrade, and pings
// every 30 seconds. The backoff starts again from its base only once a welcomed connection
// has stayed up until its first ping, so a server that welcomes and then breaks the channel
// is not reconnected to every second. Main thread.
class SyncPushListener : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString connectionState READ connectionStateText NOTIFY connectionStateChanged)
public:
    static constexpr double maxReconnectDelay = 60.0;
    static constexpr double unavailableSuspension = 300.0;
    static constexpr double heartbeatInterval = 30.0;
    // The largest push message taken (an invalidation names at most one commit's entities);
    // a greater frame or message breaks the connection like any bad frame.
    static constexpr qint64 maxMessageBytes = 16 * 1024;

    explicit SyncPushListener(SyncPushListenerDependencies dependencies, QObject* parent = nullptr);
    ~SyncPushListener() override;

    SyncPushConnectionState connectionState() const { return m_state; }
    QString connectionStateText() const { return rawValue(m_state); }
    double currentReconnectDelay() const { return m_delay; }
    quint64 connectGeneration() const { return m_generation; }
    bool hasPendingReconnect() const { return m_reconnectToken.has_value(); }

    void start();
    void stop();
    void suspendForBackground();
    void resumeForForeground();
    std::optional<QUrl> pushURL() const;

signals:
    void connectionStateChanged();

private:
    void setState(SyncPushConnectionState state);
    void teardown(int closeCode);
    void connect();
    QCoro::Task<> attempt(quint64 generation);
    void handleMessage(quint64 generation, const QByteArray& bytes);
    void handleFailure(quint64 generation, std::optional<int> status, const QString& error);
    void handleUpgrade401();
    void scheduleReconnect(const QString& reason);
    void scheduleReconnectTask(double seconds);
    void startHeartbeat();
    void networkChanged();
    double jitter() const;
    SleepClock& clock() const;
    void cancelToken(std::optional<CancellationToken>& token);
    // A breadcrumb of the channel; its data carry the connection state of the moment.
    void log(const QString& message, CrashLevel level = CrashLevel::Info, QVariantMap metadata = {}) const;

    SyncPushListenerDependencies m_deps;
    std::shared_ptr<SyncCommitTelemetry> m_telemetry;
    SyncPushConnectionState m_state = SyncPushConnectionState::idle;
    std::unique_ptr<SyncPushSocket> m_socket;
    quint64 m_generation = 0;
    bool m_lifecyclePaused = false;
    bool m_refreshedThisEpisode = false;
    bool m_awaitingPong = false;
    double m_delay = 1.0;
    std::optional<CancellationToken> m_connectToken;
    std::optional<CancellationToken> m_heartbeatToken;
    std::optional<CancellationToken> m_reconnectToken;
    std::optional<quint64> m_networkObservation;
};

} // namespace tev
