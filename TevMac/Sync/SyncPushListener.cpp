#include "TevMac/Sync/SyncPushListener.h"

#include "Platform/Foundation/Iso8601.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/NotificationNames.h"
#include "Platform/Network/BuildTrust.h"

#include <QLocale>
#include <QNetworkRequest>
#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QWebSocket>

namespace tev {

QString rawValue(SyncPushConnectionState state)
{
    switch (state) {
    case SyncPushConnectionState::idle: return QStringLiteral("idle");
    case SyncPushConnectionState::connecting: return QStringLiteral("connecting");
    case SyncPushConnectionState::connected: return QStringLiteral("connected");
    case SyncPushConnectionState::reconnecting: return QStringLiteral("reconnecting");
    case SyncPushConnectionState::suspended: return QStringLiteral("suspended");
    }
    return {};
}

std::optional<SyncPushConnectionState> syncPushConnectionStateFromRaw(const QString& raw)
{
    for (auto state : {SyncPushConnectionState::idle, SyncPushConnectionState::connecting,
                       SyncPushConnectionState::connected, SyncPushConnectionState::reconnecting,
                       SyncPushConnectionState::suspended})
        if (rawValue(state) == raw)
            return state;
    return std::nullopt;
}

// ---- The WebSocket ----

// The build's extra trust goes in before the socket copies the default TLS configuration.
SyncPushWebSocket::SyncPushWebSocket() : m_socket((installBuildTrust(), std::make_unique<QWebSocket>())) { }

SyncPushWebSocket::~SyncPushWebSocket()
{
    m_closing = true;
    m_socket->disconnect(this);
    m_socket->abort();
}

void SyncPushWebSocket::open(const QUrl& url, const Headers& headers)
{
    QObject::connect(m_socket.get(), &QWebSocket::textMessageReceived, this,
                     [this](const QString& text) { emit messageReceived(text.toUtf8()); });
    QObject::connect(m_socket.get(), &QWebSocket::binaryMessageReceived, this,
                     [this](const QByteArray& bytes) { emit messageReceived(bytes); });
    QObject::connect(m_socket.get(), &QWebSocket::pong, this, [this] { emit pongReceived(); });
    const auto report = [this] {
        if (m_closing)
            return;
        m_closing = true;
        // The platform names a refused upgrade only in its error text.
        const QString error = m_socket->errorString();
        std::optional<int> status;
        static const QRegularExpression code(QStringLiteral("status code:? *(\\d{3})"),
                                             QRegularExpression::CaseInsensitiveOption);
        if (const auto match = code.match(error); match.hasMatch())
            status = match.captured(1).toInt();
        emit failed(status, error);
    };
    QObject::connect(m_socket.get(), QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this, report);
    QObject::connect(m_socket.get(), &QWebSocket::disconnected, this, report);
    m_socket->setMaxAllowedIncomingFrameSize(quint64(SyncPushListener::maxMessageBytes));
    m_socket->setMaxAllowedIncomingMessageSize(quint64(SyncPushListener::maxMessageBytes));
    QNetworkRequest request(url);
    request.setTransferTimeout(60000);
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    m_socket->open(request);
}

void SyncPushWebSocket::ping()
{
    m_socket->ping();
}

void SyncPushWebSocket::close(int code)
{
    m_closing = true;
    m_socket->close(QWebSocketProtocol::CloseCode(code));
}

// ---- The listener ----

namespace push_listener {

QCoro::Task<> sleepThen(QPointer<SyncPushListener> self, SleepClock* clock, double seconds, CancellationToken token,
                        std::function<void()> then)
{
    auto sleeping = clock->sleep(SleepClock::Duration(qint64(seconds * 1000)), token);
    const bool elapsed = co_await std::move(sleeping);
    if (elapsed && self && !token.isCancelled())
        then();
}

} // namespace push_listener

SyncPushListener::SyncPushListener(SyncPushListenerDependencies dependencies, QObject* parent)
    : QObject(parent), m_deps(std::move(dependencies)),
      m_telemetry(m_deps.telemetry ? m_deps.telemetry : std::make_shared<CrashReporterCommitTelemetry>())
{
}

void SyncPushListener::log(const QString& message, CrashLevel level, QVariantMap metadata) const
{
    metadata.insert(QStringLiteral("state"), rawValue(m_state));
    m_telemetry->breadcrumb(level, QStringLiteral("sync-push"), message, metadata);
}

SyncPushListener::~SyncPushListener()
{
    teardown(1001);
    if (m_networkObservation)
        NotificationCenter::defaultCenter().removeObserver(*m_networkObservation);
}

SleepClock& SyncPushListener::clock() const
{
    return m_deps.clock ? *m_deps.clock : defaultSleepClock();
}

double SyncPushListener::jitter() const
{
    return m_deps.jitter ? m_deps.jitter() : 0.8 + 0.4 * QRandomGenerator::system()->generateDouble();
}

void SyncPushListener::setState(SyncPushConnectionState state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit connectionStateChanged();
}

void SyncPushListener::cancelToken(std::optional<CancellationToken>& token)
{
    if (token)
        token->cancel();
    token.reset();
}

void SyncPushListener::teardown(int closeCode)
{
    ++m_generation;
    cancelToken(m_connectToken);
    cancelToken(m_heartbeatToken);
    cancelToken(m_reconnectToken);
    m_awaitingPong = false;
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->close(closeCode);
        m_socket.release()->deleteLater();
    }
}

void SyncPushListener::start()
{
    if (m_state == SyncPushConnectionState::connecting || m_state == SyncPushConnectionState::connected)
        return;
    m_lifecyclePaused = false;
    cancelToken(m_reconnectToken);
    if (!m_networkObservation)
        m_networkObservation = NotificationCenter::defaultCenter().addObserver(
            QString::fromLatin1(NotificationNames::TevNetworkStatusDidChange), this,
            [this](const Notification&) { networkChanged(); });
    if (m_deps.networkStatus && m_deps.networkStatus() == NetworkPathStatus::offline) {
        log(QStringLiteral("start skipped — offline"));
        setState(SyncPushConnectionState::suspended);
        return;
    }
    connect();
}

void SyncPushListener::stop()
{
    if (m_state != SyncPushConnectionState::idle)
        log(QStringLiteral("stop() called"), CrashLevel::Info, {{QStringLiteral("fromState"), rawValue(m_state)}});
    teardown(1000);
    if (m_networkObservation)
        NotificationCenter::defaultCenter().removeObserver(*m_networkObservation);
    m_networkObservation.reset();
    m_delay = 1.0;
    m_lifecyclePaused = false;
    m_refreshedThisEpisode = false;
    setState(SyncPushConnectionState::idle);
}

void SyncPushListener::suspendForBackground()
{
    if (m_state == SyncPushConnectionState::idle || m_lifecyclePaused)
        return;
    log(QStringLiteral("Suspending — app backgrounded"), CrashLevel::Info, {{QStringLiteral("fromState"), rawValue(m_state)}});
    m_lifecyclePaused = true;
    teardown(1001);
    setState(SyncPushConnectionState::suspended);
}

void SyncPushListener::resumeForForeground()
{
    if (m_state == SyncPushConnectionState::suspended) {
        log(QStringLiteral("Resuming — app foregrounded"));
        start();
    }
}

std::optional<QUrl> SyncPushListener::pushURL() const
{
    if (!m_deps.baseURL)
        return std::nullopt;
    QUrl url = m_deps.baseURL();
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    QString path = url.path();
    if (path.endsWith(u'/'))
        path.chop(1);
    url.setPath(path + QStringLiteral("/sync/push"));
    url.setScheme(QStringLiteral("wss"));
    return url;
}

void SyncPushListener::connect()
{
    if (m_state == SyncPushConnectionState::connecting || m_state == SyncPushConnectionState::connected)
        return;
    setState(SyncPushConnectionState::connecting);
    const quint64 generation = ++m_generation;
    cancelToken(m_connectToken);
    m_connectToken = CancellationToken();
    attempt(generation);
}

QCoro::Task<> SyncPushListener::attempt(quint64 generation)
{
    QPointer<SyncPushListener> self(this);
    std::optional<QString> token;
    if (m_deps.accessToken) {
        auto reading = m_deps.accessToken();
        token = co_await std::move(reading);
    }
    if (!self)
        co_return;
    if (m_generation != generation) {
        log(QStringLiteral("connect bailed — superseded during credentials await"));
        co_return;
    }
    if (!token) {
        log(QStringLiteral("connect skipped — no credentials"));
        setState(SyncPushConnectionState::suspended);
        co_return;
    }
    if (m_deps.isFullAccount && !m_deps.isFullAccount()) {
        log(QStringLiteral("connect skipped — anonymous session (sync-push is full-account only)"));
        setState(SyncPushConnectionState::suspended);
        co_return;
    }
    {
        QString delay = QString::number(m_delay, 'g', QLocale::FloatingPointShortest);
        if (!delay.contains(u'.') && !delay.contains(u'e'))
            delay += QStringLiteral(".0");
        log(QStringLiteral("Connecting"), CrashLevel::Info, {{QStringLiteral("delay"), delay}});
    }
    const auto url = pushURL();
    if (!url) {
        setState(SyncPushConnectionState::idle);
        co_return;
    }
    SyncPushSocket::Headers headers{{QByteArrayLiteral("Authorization"), "Bearer " + token->toUtf8()}};
    if (m_deps.deviceId)
        if (const auto device = m_deps.deviceId())
            headers.append({QByteArrayLiteral("X-Device-Id"), device->toUtf8()});
    m_socket = m_deps.makeSocket ? m_deps.makeSocket() : std::make_unique<SyncPushWebSocket>();
    QObject::connect(m_socket.get(), &SyncPushSocket::messageReceived, this,
                     [this, generation](const QByteArray& bytes) { handleMessage(generation, bytes); });
    QObject::connect(m_socket.get(), &SyncPushSocket::failed, this,
                     [this, generation](std::optional<int> status, const QString& error) {
                         handleFailure(generation, status, error);
                     });
    QObject::connect(m_socket.get(), &SyncPushSocket::pongReceived, this, [this] { m_awaitingPong = false; });
    m_socket->open(*url, headers);
}

void SyncPushListener::handleMessage(quint64 generation, const QByteArray& bytes)
{
    if (generation != m_generation)
        return;
    const auto envelope = decodeSyncPushEnvelope(bytes);
    if (!envelope) {
        log(QStringLiteral("Drop message — undecodable envelope"), CrashLevel::Warning,
            {{QStringLiteral("bytes"), QString::number(bytes.size())}});
        return;
    }
    if (const auto* welcome = std::get_if<SyncPushWelcome>(&*envelope)) {
        setState(SyncPushConnectionState::connected);
        // The base delay goes back to 1.0 when this connection lives to its first ping.
        m_refreshedThisEpisode = false;
        startHeartbeat();
        log(QStringLiteral("Welcome received"), CrashLevel::Info,
            {{QStringLiteral("server_time"), Iso8601::string(welcome->serverTime)}});
        if (m_deps.requestSync)
            m_deps.requestSync(SyncPullForce::always());
    } else if (const auto* invalidation = std::get_if<SyncPushInvalidation>(&*envelope)) {
        const auto device = m_deps.deviceId ? m_deps.deviceId() : std::nullopt;
        const QString entityCount = QString::number(invalidation->entityIds.size());
        if (invalidation->senderDeviceId && device && *invalidation->senderDeviceId == *device) {
            // Our own commit.
            log(QStringLiteral("Drop self-invalidation (client-side skip)"), CrashLevel::Info,
                {{QStringLiteral("entityCount"), entityCount}});
            return;
        }
        log(QStringLiteral("Invalidation received → syncNow(pullForce: .unlessCovered)"), CrashLevel::Info,
            {{QStringLiteral("entityCount"), entityCount},
             {QStringLiteral("newCursor"), QString::number(invalidation->newCursor)}});
        if (m_deps.requestSync)
            m_deps.requestSync(SyncPullForce::unlessCovered(invalidation->newCursor));
    } else if (const auto* unknown = std::get_if<SyncPushUnknown>(&*envelope)) {
        log(QStringLiteral("Unknown envelope kind"), CrashLevel::Info, {{QStringLiteral("kind"), unknown->kind}});
    } else if (const auto* failure = std::get_if<SyncPushDecodeFailure>(&*envelope)) {
        log(QStringLiteral("Decode failure on known kind"), CrashLevel::Warning,
            {{QStringLiteral("kind"), failure->kind}, {QStringLiteral("bytes"), QString::number(failure->byteCount)}});
    }
}

void SyncPushListener::handleFailure(quint64 generation, std::optional<int> status, const QString& error)
{
    if (generation != m_generation)
        return;
    if (status == 503) {
        log(QStringLiteral("WS upgrade 503 — sync-push disabled or unavailable; suspending 5 min"), CrashLevel::Warning);
        teardown(1001);
        setState(SyncPushConnectionState::suspended);
        scheduleReconnectTask(unavailableSuspension);
    } else if (status == 403) {
        log(QStringLiteral("WS upgrade 403 — full-account-only endpoint; suspending"), CrashLevel::Warning);
        teardown(1001);
        setState(SyncPushConnectionState::suspended);
    } else if (status == 401) {
        log(QStringLiteral("WS upgrade 401"), CrashLevel::Warning, {{QStringLiteral("error"), error}});
        handleUpgrade401();
    } else {
        log(QStringLiteral("Receive failed"), CrashLevel::Info, {{QStringLiteral("error"), error}});
        scheduleReconnect(QStringLiteral("receive_error"));
    }
}

void SyncPushListener::handleUpgrade401()
{
    if (m_refreshedThisEpisode) {
        log(QStringLiteral("WS upgrade 401 again after a refresh — backing off"), CrashLevel::Warning);
        scheduleReconnect(QStringLiteral("upgrade_401_after_refresh"));
        return;
    }
    m_refreshedThisEpisode = true;
    teardown(1001);
    setState(SyncPushConnectionState::reconnecting);
    const quint64 generation = m_generation;
    m_reconnectToken = CancellationToken();
    [](QPointer<SyncPushListener> self, quint64 generation) -> QCoro::Task<> {
        bool refreshed = false;
        if (self->m_deps.refreshSession) {
            auto refreshing = self->m_deps.refreshSession();
            refreshed = co_await std::move(refreshing);
        }
        if (!self || self->m_generation != generation)
            co_return;
        if (refreshed) {
            self->log(QStringLiteral("WS post-401 refresh succeeded — reconnecting"));
            self->m_reconnectToken.reset();
            self->connect();
        } else {
            self->log(QStringLiteral("WS post-401 refresh failed"), CrashLevel::Warning,
                      {{QStringLiteral("error"), QStringLiteral("refresh failed")}});
            self->scheduleReconnect(QStringLiteral("post_401_refresh_failed"));
        }
    }(QPointer<SyncPushListener>(this), generation);
}

void SyncPushListener::scheduleReconnect(const QString& reason)
{
    if (m_state == SyncPushConnectionState::idle || m_state == SyncPushConnectionState::suspended)
        return;
    teardown(1001);
    if (m_deps.networkStatus && m_deps.networkStatus() == NetworkPathStatus::offline) {
        setState(SyncPushConnectionState::suspended);
        return;
    }
    setState(SyncPushConnectionState::reconnecting);
    const double delay = m_delay * jitter();
    log(QStringLiteral("Scheduling reconnect"), CrashLevel::Info,
        {{QStringLiteral("delay"), QString::asprintf("%.2f", delay)}, {QStringLiteral("reason"), reason}});
    scheduleReconnectTask(delay);
    m_delay = std::min(2 * m_delay, maxReconnectDelay);
}

void SyncPushListener::scheduleReconnectTask(double seconds)
{
    const quint64 generation = m_generation;
    cancelToken(m_reconnectToken);
    m_reconnectToken = CancellationToken();
    QPointer<SyncPushListener> self(this);
    push_listener::sleepThen(self, &clock(), seconds, *m_reconnectToken, [self, generation] {
        if (!self || self->m_generation != generation)
            return;
        self->m_reconnectToken.reset();
        self->connect();
    });
}

void SyncPushListener::startHeartbeat()
{
    cancelToken(m_heartbeatToken);
    m_heartbeatToken = CancellationToken();
    m_awaitingPong = false;
    [](QPointer<SyncPushListener> self, SleepClock* clock, CancellationToken token) -> QCoro::Task<> {
        while (!token.isCancelled()) {
            auto sleeping = clock->sleep(SleepClock::Duration(qint64(heartbeatInterval * 1000)), token);
            if (!co_await std::move(sleeping) || !self)
                co_return;
            if (!self->m_socket || self->m_state != SyncPushConnectionState::connected)
                continue;
            // The platform socket reports no failed ping: a ping still unanswered when the
            // next one is due means the connection is dead.
            if (self->m_awaitingPong) {
                self->log(QStringLiteral("Heartbeat failed — connection dead"), CrashLevel::Info,
                          {{QStringLiteral("error"), QStringLiteral("no pong before the next ping")}});
                self->scheduleReconnect(QStringLiteral("heartbeat_failed"));
                co_return;
            }
            // Up since the welcome (and answering): the channel is healthy again.
            self->m_delay = 1.0;
            self->m_awaitingPong = true;
            self->m_socket->ping();
        }
    }(QPointer<SyncPushListener>(this), &clock(), *m_heartbeatToken);
}

void SyncPushListener::networkChanged()
{
    const NetworkPathStatus status = m_deps.networkStatus ? m_deps.networkStatus() : NetworkPathStatus::unknown;
    if (status == NetworkPathStatus::offline) {
        if (m_state != SyncPushConnectionState::idle && m_state != SyncPushConnectionState::suspended) {
            log(QStringLiteral("Suspending — went offline"));
            teardown(1001);
            setState(SyncPushConnectionState::suspended);
        }
    } else if (status == NetworkPathStatus::online) {
        if (m_state == SyncPushConnectionState::suspended && !m_lifecyclePaused) {
            const double delay = m_delay * jitter();
            log(QStringLiteral("Resuming — came online"), CrashLevel::Info,
                {{QStringLiteral("delay"), QString::asprintf("%.2f", delay)}});
            scheduleReconnectTask(delay);
        }
    }
}

} // namespace tev
