#include "TestBackend.h"

#include "HttpFrontend.h"
#include "HttpWorker.h"

#include "Platform/Foundation/Clock.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QJsonDocument>
#include <QLocale>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QSslServer>
#include <QSslSocket>
#include <QThread>
#include <QTimer>
#include <QUrlQuery>
#include <QUuid>
#include <QWebSocket>
#include <QWebSocketServer>

#include <algorithm>
#include <cmath>
#include <ctime>

namespace tev::testbackend {

namespace {

QByteArray base64Url(const QByteArray& bytes)
{
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

QString randomToken(int bytes = 24)
{
    QByteArray data(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(data.data()), bytes / 4);
    return QString::fromLatin1(base64Url(data));
}

QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
}

QByteArray compact(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QString sha256HexOf(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Reads the request head ("GET /path?query HTTP/1.1" and its headers) from raw bytes.
std::optional<RecordedRequest> parseHead(const QByteArray& bytes)
{
    const qsizetype end = bytes.indexOf("\r\n\r\n");
    if (end < 0)
        return std::nullopt;
    const QList<QByteArray> lines = bytes.left(end).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    if (requestLine.size() < 3)
        return std::nullopt;
    RecordedRequest request;
    request.method = requestLine[0];
    const QByteArray target = requestLine[1];
    const qsizetype question = target.indexOf('?');
    request.path = QString::fromLatin1(question < 0 ? target : target.left(question));
    request.hadQuery = question >= 0;
    request.query = question < 0 ? QString() : QString::fromLatin1(target.mid(question + 1));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    return request;
}

QString queryValue(const RecordedRequest& request, const QString& name)
{
    const QUrlQuery query(request.query);
    return query.queryItemValue(name, QUrl::FullyDecoded);
}

} // namespace

std::optional<QByteArray> RecordedRequest::header(QByteArrayView name) const
{
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return std::nullopt;
}

QJsonObject RecordedRequest::jsonObject() const
{
    return QJsonDocument::fromJson(body).object();
}

Fault Fault::respond(QString path, int status, QByteArray body, HeaderPairs headers)
{
    Fault fault;
    fault.kind = Kind::respond;
    fault.pathPrefix = std::move(path);
    fault.status = status;
    fault.body = std::move(body);
    fault.headers = std::move(headers);
    return fault;
}

Fault Fault::drop(QString path, int times)
{
    Fault fault;
    fault.kind = Kind::dropConnection;
    fault.pathPrefix = std::move(path);
    fault.remaining = times;
    return fault;
}

Fault Fault::loseAnswer(QString path, int times)
{
    Fault fault = drop(std::move(path), times);
    fault.kind = Kind::loseAnswer;
    return fault;
}

Fault Fault::delay(QString path, int milliseconds, int times)
{
    Fault fault;
    fault.kind = Kind::delay;
    fault.pathPrefix = std::move(path);
    fault.delayMilliseconds = milliseconds;
    fault.remaining = times;
    return fault;
}

Fault Fault::refuseUpgrade(int status, int times)
{
    Fault fault;
    fault.kind = Kind::refuseUpgrade;
    fault.pathPrefix = QStringLiteral("/sync/push");
    fault.status = status;
    fault.remaining = times;
    return fault;
}

Fault Fault::stall(QString path, int times)
{
    Fault fault;
    fault.kind = Kind::stall;
    fault.pathPrefix = std::move(path);
    fault.remaining = times;
    return fault;
}

Fault Fault::endlessBody(QString path, QByteArray prefix, int times)
{
    Fault fault;
    fault.kind = Kind::endlessBody;
    fault.pathPrefix = std::move(path);
    fault.body = std::move(prefix);
    fault.remaining = times;
    return fault;
}

Fault Fault::generated(QString path, std::function<QByteArray(int call)> body, int times)
{
    Fault fault = respond(std::move(path), 200);
    fault.bodyForCall = std::move(body);
    fault.remaining = times;
    return fault;
}

std::optional<Fault> Fault::parse(const QString& line)
{
    const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.size() < 2)
        return std::nullopt;
    const auto count = [&](qsizetype at) { return words.size() > at ? words[at].toInt() : 1; };
    if (words[0] == u"stall")
        return stall(words[1], count(2));
    if (words[0] == u"endless")
        return endlessBody(words[1], {}, count(2));
    if (words[0] == u"drop")
        return drop(words[1], count(2));
    if (words[0] == u"respond" && words.size() >= 3) {
        Fault fault = respond(words[1], words[2].toInt());
        fault.remaining = count(3);
        return fault;
    }
    return std::nullopt;
}

TestBackend::Reply TestBackend::Reply::json(int status, const QJsonObject& object)
{
    return Reply{status, compact(object), {}};
}

TestBackend::Reply TestBackend::Reply::error(int status, const QString& code, const QString& message)
{
    QJsonObject error{{QStringLiteral("code"), code}};
    if (!message.isEmpty())
        error.insert(QStringLiteral("message"), message);
    return json(status, QJsonObject{{QStringLiteral("error"), error}});
}

TestBackend::TestBackend(TestCertificateAuthority authority, Options options)
    : m_authority(std::move(authority)), m_options(std::move(options))
{
    m_signingKey = QCryptographicHash::hash(randomToken(32).toLatin1(), QCryptographicHash::Sha256);
    m_http = new HttpFrontend(this, this);
    for (int i = 0; i < m_options.serverThreads; ++i)
        m_workers.push_back(std::make_unique<HttpWorker>(this));
    m_webSockets = new QWebSocketServer(QStringLiteral("tev-test-backend"), QWebSocketServer::NonSecureMode, this);
    connect(m_webSockets, &QWebSocketServer::newConnection, this, [this] {
        while (QWebSocket* socket = m_webSockets->nextPendingConnection())
            adoptWebSocket(socket);
    });
    load();
}

TestBackend::~TestBackend()
{
    // Server threads first: none of them may be answering a request while the state goes.
    m_workers.clear();
    for (auto& push : m_pushSockets)
        if (push.socket)
            push.socket->abort();
}

bool TestBackend::listen()
{
    m_listener = std::make_unique<QSslServer>();
    m_listener->setSslConfiguration(m_authority.serverConfiguration());
    connect(m_listener.get(), &QSslServer::pendingConnectionAvailable, this, [this] {
        while (QTcpSocket* socket = m_listener->nextPendingConnection())
            acceptConnection(socket);
    });
    return m_listener->listen(QHostAddress::LocalHost, m_options.port);
}

quint16 TestBackend::port() const
{
    return m_listener ? m_listener->serverPort() : 0;
}

QUrl TestBackend::baseURL() const
{
    return QUrl(QStringLiteral("https://127.0.0.1:%1").arg(port()));
}

void TestBackend::injectFault(Fault fault)
{
    QMutexLocker lock(&m_mutex);
    m_faults.append(std::move(fault));
}

void TestBackend::clearFaults()
{
    QMutexLocker lock(&m_mutex);
    m_faults.clear();
}

QList<RecordedRequest> TestBackend::requests() const
{
    QMutexLocker lock(&m_mutex);
    return m_requests;
}

void TestBackend::clearRequests()
{
    QMutexLocker lock(&m_mutex);
    m_requests.clear();
}

void TestBackend::setAppMessages(QJsonArray messages)
{
    QMutexLocker lock(&m_mutex);
    m_appMessages = std::move(messages);
}

std::optional<RecordedRequest> TestBackend::lastRequest(const QString& path) const
{
    QMutexLocker lock(&m_mutex);
    for (auto it = m_requests.crbegin(); it != m_requests.crend(); ++it)
        if (path.isEmpty() || it->path == path)
            return *it;
    return std::nullopt;
}

int TestBackend::requestCount(const QString& path) const
{
    QMutexLocker lock(&m_mutex);
    return static_cast<int>(std::count_if(m_requests.begin(), m_requests.end(),
                                          [&](const RecordedRequest& r) { return path.isEmpty() || r.path == path; }));
}

std::optional<Fault> TestBackend::takeFault(const QByteArray& method, const QString& path, bool upgrade)
{
    for (qsizetype i = 0; i < m_faults.size(); ++i) {
        Fault& fault = m_faults[i];
        if ((fault.kind == Fault::Kind::refuseUpgrade) != upgrade)
            continue;
        if (!fault.method.isEmpty() && fault.method != method)
            continue;
        if (!fault.pathPrefix.isEmpty() && (fault.exactPath ? path != fault.pathPrefix : !path.startsWith(fault.pathPrefix)))
            continue;
        Fault taken = fault;
        ++fault.calls;
        if (--fault.remaining <= 0)
            m_faults.removeAt(i);
        return taken;
    }
    return std::nullopt;
}

// ---- Connections ---------------------------------------------------------------------------

void TestBackend::acceptConnection(QTcpSocket* socket)
{
    socket->setParent(this);
    auto inspect = std::make_shared<QMetaObject::Connection>();
    auto look = [this, socket, inspect] {
        const QByteArray head = socket->peek(socket->bytesAvailable());
        const auto request = parseHead(head);
        if (!request)
            return;
        QObject::disconnect(*inspect);
        const auto upgrade = request->header("Upgrade");
        if (upgrade && upgrade->compare("websocket", Qt::CaseInsensitive) == 0)
            acceptUpgrade(socket, *request);
        else if (m_workers.empty())
            m_http->adopt(socket);
        else
            // Handed over once the socket's own signal has returned: until then it is still
            // reading on this thread.
            QMetaObject::invokeMethod(
                this,
                [this, guarded = QPointer<QTcpSocket>(socket)] {
                    if (guarded && guarded->state() == QAbstractSocket::ConnectedState)
                        m_workers[m_nextWorker++ % m_workers.size()]->adopt(guarded);
                },
                Qt::QueuedConnection);
    };
    *inspect = connect(socket, &QTcpSocket::readyRead, this, look);
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    if (socket->bytesAvailable() > 0)
        look();
}

void TestBackend::acceptUpgrade(QTcpSocket* socket, const RecordedRequest& request)
{
    QMutexLocker lock(&m_mutex);
    m_requests.append(request);
    auto refuse = [socket](int status) {
        socket->write(QByteArrayLiteral("HTTP/1.1 ") + QByteArray::number(status)
                      + QByteArrayLiteral(" Refused\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"));
        socket->disconnectFromHost();
    };
    if (const auto fault = takeFault(request.method, request.path, true)) {
        refuse(fault->status);
        return;
    }
    Reply failure;
    Account* account = request.path == u"/sync/push" ? authenticate(request, failure) : nullptr;
    if (!account) {
        refuse(request.path == u"/sync/push" ? failure.status : 404);
        return;
    }
    m_pendingUpgrades.append(
        {account->userId, QString::fromUtf8(request.header("X-Device-Id").value_or(QByteArray()))});
    m_webSockets->handleConnection(socket);
    QTimer::singleShot(0, socket, [socket] { emit socket->readyRead(); });
}

void TestBackend::adoptWebSocket(QWebSocket* socket)
{
    if (m_pendingUpgrades.isEmpty()) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    const auto [userId, deviceId] = m_pendingUpgrades.takeFirst();
    socket->setParent(this);
    m_pushSockets.append(PushSocket{socket, userId, deviceId});
    connect(socket, &QWebSocket::disconnected, this, [this, socket] {
        m_pushSockets.removeIf([socket](const PushSocket& push) { return push.socket == socket || !push.socket; });
        socket->deleteLater();
        emit pushSocketsChanged();
    });
    QMutexLocker lock(&m_mutex);
    const QByteArray welcome = compact(QJsonObject{{QStringLiteral("v"), 1},
                                                   {QStringLiteral("kind"), QStringLiteral("welcome")},
                                                   {QStringLiteral("server_time"), nowText()}});
    lock.unlock();
    socket->sendTextMessage(QString::fromUtf8(welcome));
    emit pushed(userId, welcome);
    emit pushSocketsChanged();
}

std::chrono::nanoseconds TestBackend::processorTime() const
{
    timespec spent {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &spent);
    std::chrono::nanoseconds total = std::chrono::seconds(spent.tv_sec) + std::chrono::nanoseconds(spent.tv_nsec);
    for (const auto& worker : m_workers)
        total += worker->processorTime();
    return total;
}

int TestBackend::pushSocketCount(const QString& userId) const
{
    return static_cast<int>(std::count_if(m_pushSockets.begin(), m_pushSockets.end(), [&](const PushSocket& push) {
        return push.socket && push.userId == userId;
    }));
}

void TestBackend::pushInvalidation(const Account& account, const QStringList& entityIds, const QString& senderDeviceId)
{
    QJsonObject message{{QStringLiteral("v"), 1},
                        {QStringLiteral("kind"), QStringLiteral("invalidation")},
                        {QStringLiteral("user_id"), account.userId},
                        {QStringLiteral("entity_ids"), QJsonArray::fromStringList(entityIds)},
                        {QStringLiteral("new_cursor"), account.cursor},
                        {QStringLiteral("emitted_at"), nowText()}};
    if (!senderDeviceId.isEmpty())
        message.insert(QStringLiteral("sender_device_id"), senderDeviceId);
    // The push sockets live on the backend's thread: the message goes out from there.
    onBackendThread([this, userId = account.userId, bytes = compact(message), senderDeviceId] {
        for (const auto& push : std::as_const(m_pushSockets)) {
            if (!push.socket || push.userId != userId)
                continue;
            if (!senderDeviceId.isEmpty() && push.deviceId == senderDeviceId)
                continue;
            push.socket->sendTextMessage(QString::fromUtf8(bytes));
            emit pushed(userId, bytes);
        }
    });
}

void TestBackend::onBackendThread(std::function<void()> work)
{
    if (QThread::currentThread() == thread())
        work();
    else
        QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
}

// Runs on the socket's thread (the backend's, or a server thread's); so do the timers and
// pumps it leaves behind, with the socket as their context.
void TestBackend::serve(const RecordedRequest& request, QTcpSocket* socket)
{
    QMutexLocker lock(&m_mutex);
    m_requests.append(request);
    const auto fault = takeFault(request.method, request.path, false);
    if (fault && fault->kind == Fault::Kind::dropConnection) {
        socket->abort();
        return;
    }
    if (fault && fault->kind == Fault::Kind::loseAnswer) {
        route(request);
        socket->abort();
        save();
        return;
    }
    if (fault && fault->kind == Fault::Kind::respond) {
        const QByteArray body = fault->bodyForCall ? fault->bodyForCall(fault->calls) : fault->body;
        write(socket, Reply{fault->status, body, fault->headers});
        return;
    }
    if (fault && fault->kind == Fault::Kind::stall) {
        onBackendThread([this, path = request.path] { emit stalled(path); }); // read, never answered
        return;
    }
    if (fault && fault->kind == Fault::Kind::endlessBody) {
        streamEndlessly(socket, fault->body);
        return;
    }
    if (fault && fault->kind == Fault::Kind::delay) {
        QTimer::singleShot(fault->delayMilliseconds, socket, [this, socket, request] {
            QMutexLocker later(&m_mutex);
            write(socket, route(request));
        });
        return;
    }
    write(socket, route(request));
    save();
}

void TestBackend::write(QTcpSocket* socket, const Reply& reply)
{
    // A socket is only used on its own thread; say so loudly rather than race.
    if (socket->thread() != QThread::currentThread())
        qWarning("TestBackend: an answer was written from a thread other than its socket's");
    const Date at = now();
    const auto second = static_cast<qint64>(std::floor(at.secondsSince1970()));
    if (second != m_dateHeaderSecond) {
        m_dateHeaderSecond = second;
        m_dateHeader = QLocale::c().toString(at.toQDateTime(), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'")).toLatin1();
    }
    QByteArray head
        = QByteArrayLiteral("HTTP/1.1 ") + QByteArray::number(reply.status) + QByteArrayLiteral(" Status\r\n");
    bool hasContentType = false;
    for (const auto& [name, value] : reply.headers) {
        hasContentType = hasContentType || name.compare("Content-Type", Qt::CaseInsensitive) == 0;
        head += name + ": " + value + "\r\n";
    }
    if (!hasContentType)
        head += "Content-Type: application/json\r\n";
    head += "Date: " + m_dateHeader + "\r\n";
    head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n\r\n";
    socket->write(head + reply.body);
}

void TestBackend::streamEndlessly(QTcpSocket* socket, const QByteArray& prefix)
{
    socket->write(QByteArrayLiteral("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                                    "Transfer-Encoding: chunked\r\n\r\n"));
    const auto chunk = [](const QByteArray& bytes) {
        return QByteArray::number(bytes.size(), 16) + "\r\n" + bytes + "\r\n";
    };
    if (!prefix.isEmpty())
        socket->write(chunk(prefix));
    // More filler whenever the client has taken what was written, for as long as it reads.
    const QByteArray filler = chunk(QByteArray(64 * 1024, ' '));
    QPointer<QTcpSocket> guarded(socket);
    auto* pump = new QTimer(socket);
    pump->setInterval(0);
    connect(pump, &QTimer::timeout, socket, [guarded, pump, filler] {
        if (!guarded || guarded->state() != QAbstractSocket::ConnectedState) {
            pump->stop();
            return;
        }
        const auto* tls = qobject_cast<QSslSocket*>(guarded.data());
        const qint64 queued = guarded->bytesToWrite() + (tls ? tls->encryptedBytesToWrite() : 0);
        if (queued < 1024 * 1024)
            guarded->write(filler);
    });
    pump->start();
}

void TestBackend::pushRaw(const QString& userId, const QByteArray& message)
{
    for (const auto& push : m_pushSockets)
        if (push.socket && push.userId == userId)
            push.socket->sendTextMessage(QString::fromUtf8(message));
}

// ---- Tokens and sessions -------------------------------------------------------------------

Date TestBackend::now() const
{
    return m_options.clock ? m_options.clock() : Clock::current().now();
}

QString TestBackend::nowText()
{
    QString text = now().toQDateTime().toUTC().toString(Qt::ISODateWithMs);
    if (!m_lastTimestamp.isEmpty() && text <= m_lastTimestamp) {
        const QDateTime last = QDateTime::fromString(m_lastTimestamp, Qt::ISODateWithMs);
        text = last.addMSecs(1).toUTC().toString(Qt::ISODateWithMs);
    }
    m_lastTimestamp = text;
    return text;
}

QString TestBackend::signedToken(const QJsonObject& claims) const
{
    const QByteArray header = base64Url(R"({"alg":"HS256","typ":"JWT"})");
    const QByteArray payload = base64Url(compact(claims));
    const QByteArray signature
        = base64Url(QMessageAuthenticationCode::hash(header + '.' + payload, m_signingKey, QCryptographicHash::Sha256));
    return QString::fromLatin1(header + '.' + payload + '.' + signature);
}

QString TestBackend::accessToken(const QString& userId, double lifetime, bool anonymous) const
{
    const qint64 issued = static_cast<qint64>(now().secondsSince1970());
    return signedToken(QJsonObject{{QStringLiteral("sub"), userId},
                                   {QStringLiteral("iat"), issued},
                                   {QStringLiteral("exp"), issued + static_cast<qint64>(lifetime)},
                                   {QStringLiteral("anon"), anonymous}});
}

QString TestBackend::refreshTokenFor(const QString& userId, const QString& family)
{
    const QString token = randomToken();
    m_refreshTokens.insert(
        token, RefreshRecord{userId, family, now().secondsSince1970() + m_options.refreshTokenLifetime, false});
    return token;
}

TestBackend::Session TestBackend::startSession(Account& account, const QString& family)
{
    const QString sessionFamily = family.isEmpty() ? randomToken(12) : family;
    // The family travels inside the access token so that revoking it ends the token too.
    const qint64 issued = static_cast<qint64>(now().secondsSince1970());
    const QString token
        = signedToken(QJsonObject{{QStringLiteral("sub"), account.userId},
                                  {QStringLiteral("iat"), issued},
                                  {QStringLiteral("exp"), issued + static_cast<qint64>(m_options.accessTokenLifetime)},
                                  {QStringLiteral("anon"), account.anonymous},
                                  {QStringLiteral("fam"), sessionFamily}});
    return Session{account.userId, token, refreshTokenFor(account.userId, sessionFamily)};
}

TestBackend::Session TestBackend::issueSession(const QString& userId)
{
    QMutexLocker lock(&m_mutex);
    return startSession(m_accounts[userId]);
}

bool TestBackend::isRevoked(const QString& refreshToken) const
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_refreshTokens.find(refreshToken);
    return it == m_refreshTokens.end() || m_revokedFamilies.contains(it->family);
}

TestBackend::Account* TestBackend::authenticate(const RecordedRequest& request, Reply& failure)
{
    // The failure's answer is only made when there is one.
    const auto invalid = [&failure]() -> Account* {
        failure = Reply::error(401, QStringLiteral("invalid_token"), QStringLiteral("The access token is not valid."));
        return nullptr;
    };
    const QByteArray authorization = request.header("Authorization").value_or(QByteArray());
    if (!authorization.startsWith("Bearer "))
        return invalid();
    const QByteArray token = authorization.mid(7);
    auto known = m_verifiedTokens.constFind(token);
    if (known == m_verifiedTokens.cend()) {
        const QList<QByteArray> parts = token.split('.');
        if (parts.size() != 3)
            return invalid();
        const QByteArray expected = base64Url(
            QMessageAuthenticationCode::hash(parts[0] + '.' + parts[1], m_signingKey, QCryptographicHash::Sha256));
        if (expected != parts[2])
            return invalid();
        const QJsonObject claims
            = QJsonDocument::fromJson(QByteArray::fromBase64(parts[1], QByteArray::Base64UrlEncoding)).object();
        if (m_verifiedTokens.size() >= 4096)
            m_verifiedTokens.clear();
        known = m_verifiedTokens.insert(token, TokenClaims{claims.value(QStringLiteral("sub")).toString(),
                                                           claims.value(QStringLiteral("fam")).toString(),
                                                           claims.value(QStringLiteral("exp")).toDouble()});
    }
    if (known->expiresAt <= now().secondsSince1970()) {
        failure = Reply::error(401, QStringLiteral("token_expired"), QStringLiteral("The access token has expired."));
        return nullptr;
    }
    if (m_revokedFamilies.contains(known->family))
        return invalid();
    const auto it = m_accounts.find(known->userId);
    return it == m_accounts.end() ? invalid() : &it.value();
}

TestBackend::Account* TestBackend::accountByEmail(const QString& email)
{
    for (auto& account : m_accounts)
        if (!account.anonymous && account.email.compare(email, Qt::CaseInsensitive) == 0)
            return &account;
    return nullptr;
}

TestBackend::Session TestBackend::createAccount(const QString& email, const QByteArray& authKey)
{
    QMutexLocker lock(&m_mutex);
    Account account;
    account.userId = newId();
    account.email = email;
    account.authKey = QString::fromLatin1(authKey.toBase64());
    account.kekSalt = QString::fromLatin1(QByteArray(16, 's').toBase64());
    account.passwordWrappedMek = QString::fromLatin1(QByteArray(60, 'w').toBase64());
    account.recoverySalt = QString::fromLatin1(QByteArray(16, 'r').toBase64());
    account.recoveryWrappedMek = QString::fromLatin1(QByteArray(60, 'v').toBase64());
    const QString stamp = nowText();
    account.profile = QJsonObject{{QStringLiteral("id"), account.userId},
                                  {QStringLiteral("email"), email},
                                  {QStringLiteral("theme"), QStringLiteral("none")},
                                  {QStringLiteral("has_seen_recovery_key"), false},
                                  {QStringLiteral("created_at"), stamp},
                                  {QStringLiteral("updated_at"), stamp}};
    auto& stored = m_accounts[account.userId] = account;
    return startSession(stored);
}

TestBackend::Session TestBackend::createAnonymousAccount()
{
    QMutexLocker lock(&m_mutex);
    Session session = createAccount(QString(), QByteArray());
    Account& account = m_accounts[session.userId];
    account.anonymous = true;
    account.profile.remove(QStringLiteral("email"));
    return startSession(account);
}

std::optional<QJsonObject> TestBackend::profile(const QString& userId) const
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_accounts.find(userId);
    if (it == m_accounts.end())
        return std::nullopt;
    return it->profile;
}

qint64 TestBackend::cursor(const QString& userId) const
{
    QMutexLocker lock(&m_mutex);
    return m_accounts.value(userId).cursor;
}

// ---- Routing -------------------------------------------------------------------------------

TestBackend::Reply TestBackend::route(const RecordedRequest& request)
{
    const QString path = QUrl::fromPercentEncoding(request.path.toLatin1());
    if (request.path.startsWith(u"/auth/passkey"))
        return passkeyRoute(request, request.path);
    if (path.startsWith(u"/auth/"))
        return authRoute(request, path);
    if (path.startsWith(u"/sync/"))
        return syncRoute(request, request.path);
    if (path.startsWith(u"/user/") || path == u"/app-messages" || path == u"/feedback")
        return profileRoute(request, path);
    // Stored photos, as a storage host serves them: by the key in the profile's photo URL.
    if (path.startsWith(u"/photos/") && request.method == "GET") {
        for (const auto& account : std::as_const(m_accounts))
            if (!account.photo.isEmpty()
                && account.profile.value(QStringLiteral("profile_photo_url")).toString().endsWith(path))
                return Reply{200, account.photo, {{"Content-Type", "image/jpeg"}}};
        return Reply::error(404, QStringLiteral("not_found"));
    }
    return Reply::error(404, QStringLiteral("not_found"));
}

TestBackend::Reply TestBackend::authRoute(const RecordedRequest& request, const QString& path)
{
    const QJsonObject body = request.jsonObject();
    auto text = [&body](const char* key) { return body.value(QLatin1String(key)).toString(); };
    auto session = [](const Session& s) {
        return Reply::json(200,
                           QJsonObject{{QStringLiteral("userId"), s.userId},
                                       {QStringLiteral("accessToken"), s.accessToken},
                                       {QStringLiteral("refreshToken"), s.refreshToken}});
    };
    if (request.method != "POST")
        return Reply::error(405, QStringLiteral("method_not_allowed"));

    if (path == u"/auth/salt" || path == u"/auth/recovery-salt") {
        Account* account = accountByEmail(text("email"));
        if (!account)
            return Reply::error(404, QStringLiteral("not_found"), QStringLiteral("No account for this e-mail."));
        if (path == u"/auth/salt")
            return Reply::json(200, QJsonObject{{QStringLiteral("kekSalt"), account->kekSalt}});
        return Reply::json(200,
                           QJsonObject{{QStringLiteral("recoveryKekSalt"), account->recoverySalt},
                                       {QStringLiteral("recoveryWrappedMek"), account->recoveryWrappedMek}});
    }
    if (path == u"/auth/signin") {
        Account* account = accountByEmail(text("email"));
        if (!account || account->authKey != text("authKey"))
            return Reply::error(401, QStringLiteral("invalid_credentials"),
                                QStringLiteral("Incorrect email or password."));
        const Session s = startSession(*account);
        return Reply::json(200,
                           QJsonObject{{QStringLiteral("userId"), s.userId},
                                       {QStringLiteral("accessToken"), s.accessToken},
                                       {QStringLiteral("refreshToken"), s.refreshToken},
                                       {QStringLiteral("passwordWrappedMek"), account->passwordWrappedMek}});
    }
    if (path == u"/auth/refresh") {
        const QByteArray authorization = request.header("Authorization").value_or(QByteArray());
        const QString token = QString::fromLatin1(authorization.mid(7));
        auto it = m_refreshTokens.find(token);
        if (!authorization.startsWith("Bearer ") || it == m_refreshTokens.end())
            return Reply::error(401, QStringLiteral("refresh_token_not_found"));
        if (m_revokedFamilies.contains(it->family))
            return Reply::error(401, QStringLiteral("session_revoked_replay_detected"));
        if (it->used) {
            // A spent refresh token presented again: someone holds a copy. End the session.
            m_revokedFamilies.insert(it->family);
            return Reply::error(401, QStringLiteral("session_revoked_replay_detected"));
        }
        if (it->expiresAt <= now().secondsSince1970())
            return Reply::error(401, QStringLiteral("refresh_token_expired"));
        it->used = true;
        return session(startSession(m_accounts[it->userId], it->family));
    }
    if (path == u"/auth/signup" || path == u"/auth/signup/anonymous") {
        const bool anonymous = path.endsWith(u"anonymous");
        if (!anonymous && accountByEmail(text("email")))
            return Reply::error(409, QStringLiteral("email_taken"));
        Session s = anonymous ? createAnonymousAccount()
                              : createAccount(text("email"), QByteArray::fromBase64(text("authKey").toLatin1()));
        Account& account = m_accounts[s.userId];
        if (!anonymous) {
            account.kekSalt = text("mekSalt");
            account.passwordWrappedMek = text("passwordWrappedMek");
            account.recoveryWrappedMek = text("recoveryWrappedMek");
            account.recoverySalt = text("recoverySalt");
            account.recoveryKeyHash = text("recoveryKeyHash");
        }
        for (const char* key : {"first_name", "birthday", "gender"})
            if (body.contains(QLatin1String(key)))
                account.profile.insert(QLatin1String(key), body.value(QLatin1String(key)));
        return session(s);
    }
    if (path == u"/auth/recover") {
        Account* account = accountByEmail(text("email"));
        if (!account
            || (!account->recoveryKeyHash.isEmpty()
                && account->recoveryKeyHash != sha256HexOf(text("recoveryKey").remove(u'-').toUpper().toUtf8())))
            return Reply::error(401, QStringLiteral("invalid_credentials"));
        account->authKey = text("newAuthKey");
        account->kekSalt = text("newMekSalt");
        account->passwordWrappedMek = text("passwordWrappedMek");
        return session(startSession(*account));
    }
    if (path == u"/auth/signout") {
        Reply failure;
        Account* account = authenticate(request, failure);
        if (!account)
            return failure;
        const QByteArray token = request.header("Authorization")->mid(7);
        const QJsonObject claims
            = QJsonDocument::fromJson(QByteArray::fromBase64(token.split('.')[1], QByteArray::Base64UrlEncoding))
                  .object();
        m_revokedFamilies.insert(claims.value(QStringLiteral("fam")).toString());
        QJsonObject answer{{QStringLiteral("status"), QStringLiteral("ok")}};
        if (body.value(QStringLiteral("retireAnonymous")).toBool()) {
            const bool retire = account->anonymous;
            if (retire)
                m_accounts.remove(account->userId);
            answer.insert(QStringLiteral("retired"), retire);
        }
        return Reply::json(200, answer);
    }

    Reply failure;
    Account* account = authenticate(request, failure);
    if (!account)
        return failure;
    if (path == u"/auth/change-password" || path == u"/auth/change-email") {
        if (account->authKey != text("currentAuthKey"))
            return Reply::error(401, QStringLiteral("invalid_credentials"));
        if (path == u"/auth/change-email") {
            if (accountByEmail(text("newEmail")))
                return Reply::error(409, QStringLiteral("email_taken"));
            account->email = text("newEmail");
            account->profile.insert(QStringLiteral("email"), account->email);
        } else {
            account->authKey = text("newAuthKey");
            account->kekSalt = text("newMekSalt");
            account->passwordWrappedMek = text("passwordWrappedMek");
        }
        for (auto it = m_refreshTokens.begin(); it != m_refreshTokens.end(); ++it)
            if (it->userId == account->userId)
                m_revokedFamilies.insert(it->family);
        return session(startSession(*account));
    }
    if (path == u"/auth/upgrade") {
        if (!account->anonymous)
            return Reply::error(409, QStringLiteral("already_full_account"));
        if (accountByEmail(text("email")))
            return Reply::error(409, QStringLiteral("email_taken"));
        account->anonymous = false;
        account->email = text("email");
        account->authKey = text("authKey");
        account->kekSalt = text("mekSalt");
        account->passwordWrappedMek = text("passwordWrappedMek");
        account->recoveryWrappedMek = text("recoveryWrappedMek");
        account->recoverySalt = text("recoverySalt");
        account->recoveryKeyHash = text("recoveryKeyHash");
        account->profile.insert(QStringLiteral("email"), account->email);
        return session(startSession(*account));
    }
    if (path == u"/auth/rotate-recovery-key") {
        account->recoveryWrappedMek = text("recoveryWrappedMek");
        account->recoverySalt = text("recoverySalt");
        account->recoveryKeyHash = text("recoveryKeyHash");
        return Reply::json(200, QJsonObject{{QStringLiteral("ok"), true}});
    }
    return Reply::error(404, QStringLiteral("not_found"));
}

TestBackend::Reply TestBackend::passkeyRoute(const RecordedRequest& request, const QString& path)
{
    const QJsonObject body = request.jsonObject();
    if (path == u"/auth/passkey/login-options" || path == u"/auth/passkey/login") {
        if (path.endsWith(u"options")) {
            const QString challenge = randomToken(32);
            m_passkeyChallenges.insert(challenge, QString());
            return Reply::json(200,
                               QJsonObject{{QStringLiteral("options"),
                                            QJsonObject{{QStringLiteral("challenge"), challenge},
                                                        {QStringLiteral("rpId"), QStringLiteral("localhost")}}}});
        }
        if (!m_passkeyChallenges.remove(body.value(QStringLiteral("challenge")).toString()))
            return Reply::error(400, QStringLiteral("webauthn_challenge_expired"));
        const QString credentialId
            = body.value(QStringLiteral("response")).toObject().value(QStringLiteral("id")).toString();
        for (auto& account : m_accounts) {
            for (const QJsonValue passkey : account.passkeys) {
                if (passkey.toObject().value(QStringLiteral("credential_id")).toString() != credentialId)
                    continue;
                const Session s = startSession(account);
                QJsonObject answer{{QStringLiteral("userId"), s.userId},
                                   {QStringLiteral("accessToken"), s.accessToken},
                                   {QStringLiteral("refreshToken"), s.refreshToken}};
                if (!account.email.isEmpty())
                    answer.insert(QStringLiteral("email"), account.email);
                if (passkey.toObject().contains(QStringLiteral("prf_wrapped_mek")))
                    answer.insert(QStringLiteral("prfWrappedMek"),
                                  passkey.toObject().value(QStringLiteral("prf_wrapped_mek")));
                return Reply::json(200, answer);
            }
        }
        return Reply::error(400, QStringLiteral("webauthn_verify_failed"));
    }

    Reply failure;
    Account* account = authenticate(request, failure);
    if (!account)
        return failure;
    if (account->anonymous)
        return Reply::error(403, QStringLiteral("passkey_requires_full_account"));
    const QJsonObject ok{{QStringLiteral("ok"), true}};
    if (path == u"/auth/passkey/register-options") {
        const QString challenge = randomToken(32);
        m_passkeyChallenges.insert(challenge, account->userId);
        const QByteArray handle = QUuid::fromString(account->userId).toRfc4122();
        return Reply::json(
            200,
            QJsonObject{
                {QStringLiteral("options"),
                 QJsonObject{{QStringLiteral("challenge"), challenge},
                             {QStringLiteral("rp"), QJsonObject{{QStringLiteral("id"), QStringLiteral("localhost")}}},
                             {QStringLiteral("user"),
                              QJsonObject{{QStringLiteral("id"), QString::fromLatin1(base64Url(handle))},
                                          {QStringLiteral("name"), account->email}}}}}});
    }
    if (path == u"/auth/passkey/register") {
        QJsonObject passkey{{QStringLiteral("id"), randomToken(9)},
                            {QStringLiteral("credential_id"),
                             body.value(QStringLiteral("response")).toObject().value(QStringLiteral("id"))},
                            {QStringLiteral("label"), body.value(QStringLiteral("label"))},
                            {QStringLiteral("created_at"), nowText()}};
        if (body.contains(QStringLiteral("prfWrappedMek")))
            passkey.insert(QStringLiteral("prf_wrapped_mek"), body.value(QStringLiteral("prfWrappedMek")));
        account->passkeys.append(passkey);
        return Reply::json(
            200,
            QJsonObject{{QStringLiteral("ok"), true},
                        {QStringLiteral("passkey"),
                         QJsonObject{{QStringLiteral("id"), passkey.value(QStringLiteral("id"))},
                                     {QStringLiteral("label"), passkey.value(QStringLiteral("label"))}}}});
    }
    if (path == u"/auth/passkey/prf-wrapped-mek") {
        for (qsizetype i = 0; i < account->passkeys.size(); ++i) {
            QJsonObject passkey = account->passkeys[i].toObject();
            if (passkey.value(QStringLiteral("credential_id")) == body.value(QStringLiteral("credentialId"))) {
                passkey.insert(QStringLiteral("prf_wrapped_mek"), body.value(QStringLiteral("prfWrappedMek")));
                account->passkeys[i] = passkey;
                return Reply::json(200, ok);
            }
        }
        return Reply::error(404, QStringLiteral("not_found"));
    }
    if (path == u"/auth/passkeys" && request.method == "GET") {
        QJsonArray list;
        for (const QJsonValue value : account->passkeys) {
            const QJsonObject passkey = value.toObject();
            list.append(
                QJsonObject{{QStringLiteral("id"), passkey.value(QStringLiteral("id"))},
                            {QStringLiteral("label"), passkey.value(QStringLiteral("label"))},
                            {QStringLiteral("created_at"), passkey.value(QStringLiteral("created_at"))},
                            {QStringLiteral("prf_unlock"), passkey.contains(QStringLiteral("prf_wrapped_mek"))}});
        }
        return Reply::json(200, QJsonObject{{QStringLiteral("passkeys"), list}});
    }
    // One segment after "/auth/passkeys/", decoded: the id the client percent-encoded.
    const QStringList segments = path.split(QLatin1Char('/'));
    if (request.method == "DELETE" && segments.size() == 4 && segments[2] == u"passkeys") {
        const QString id = QUrl::fromPercentEncoding(segments[3].toLatin1());
        for (qsizetype i = 0; i < account->passkeys.size(); ++i) {
            if (account->passkeys[i].toObject().value(QStringLiteral("id")).toString() == id) {
                account->passkeys.removeAt(i);
                return Reply::json(200, ok);
            }
        }
        return Reply::error(404, QStringLiteral("not_found"), QStringLiteral("No passkey ") + id);
    }
    return Reply::error(404, QStringLiteral("not_found"));
}

TestBackend::Reply TestBackend::syncRoute(const RecordedRequest& request, const QString& path)
{
    Reply failure;
    Account* account = authenticate(request, failure);
    if (!account)
        return failure;
    const QStringList segments = path.split(QLatin1Char('/'));
    if (path == u"/sync/upload" && request.method == "POST")
        return upload(*account, request);
    if (path == u"/sync/commit" && request.method == "POST")
        return commit(*account, request);
    if (path == u"/sync/pull" && request.method == "GET")
        return pull(*account, request);
    if (segments.size() == 5 && segments[2] == u"download" && request.method == "GET") {
        const QString id = segments[3].toLower();
        const qint64 version = segments[4].toLongLong();
        for (const auto& stored : account->versions.value(id))
            if (stored.version == version)
                return Reply{200, stored.blob, {{"Content-Type", "application/octet-stream"}}};
        return Reply::error(404, QStringLiteral("not_found"),
                            QStringLiteral("No blob for %1 version %2").arg(segments[3]).arg(version));
    }
    if (segments.size() == 4 && segments[2] == u"versions" && request.method == "GET") {
        QJsonArray list;
        for (const auto& stored : account->versions.value(segments[3].toLower()))
            list.append(QJsonObject{{QStringLiteral("version"), stored.version},
                                    {QStringLiteral("uploaded_at"), stored.uploadedAt},
                                    {QStringLiteral("size"), stored.blob.size()}});
        return Reply::json(200,
                           QJsonObject{{QStringLiteral("entity_id"), segments[3]}, {QStringLiteral("versions"), list}});
    }
    const bool events = path == u"/sync/event-completion-states";
    if (events || path == u"/sync/habit-completions") {
        auto& rows = events ? account->eventStates : account->habitCompletions;
        const QString listKey = events ? QStringLiteral("states") : QStringLiteral("completions");
        if (request.method == "GET")
            return sideTrackPull(rows, request, listKey);
        if (request.method != "POST")
            return Reply::error(405, QStringLiteral("method_not_allowed"));
        const QJsonArray entries = request.jsonObject().value(listKey).toArray();
        for (const QJsonValue value : entries) {
            QJsonObject entry = value.toObject();
            const QString key = events ? entry.value(QStringLiteral("event_id")).toString()
                                       : entry.value(QStringLiteral("habit_id")).toString().toUpper() + QLatin1Char('|')
                    + entry.value(QStringLiteral("completion_date")).toString();
            QJsonObject row = rows.value(key);
            for (auto it = entry.begin(); it != entry.end(); ++it)
                row.insert(it.key(), it.value());
            if (events && !row.contains(QStringLiteral("completed")))
                row.insert(QStringLiteral("completed"), false);
            row.insert(QStringLiteral("updated_at"), nowText());
            rows.insert(key, row);
        }
        return Reply::json(
            200, QJsonObject{{QStringLiteral("accepted"), entries.size()}, {QStringLiteral("server_time"), nowText()}});
    }
    return Reply::error(404, QStringLiteral("not_found"));
}

TestBackend::Reply TestBackend::upload(Account& account, const RecordedRequest& request)
{
    const QString id = QString::fromLatin1(request.header("X-TEV-Entity-Id").value_or(QByteArray())).toLower();
    const qint64 version = request.header("X-TEV-Entity-Version").value_or(QByteArray()).toLongLong();
    const QString digest = QString::fromLatin1(request.header("X-TEV-Content-SHA256").value_or(QByteArray()));
    if (id.isEmpty() || version < 1)
        return Reply::error(400, QStringLiteral("invalid_upload"),
                            QStringLiteral("Entity id and version are required."));
    if (digest != sha256HexOf(request.body))
        return Reply::error(400, QStringLiteral("content_integrity_failed"),
                            QStringLiteral("The digest does not match the body."));
    const QString objectKey = id + QLatin1Char('/') + QString::number(version);
    auto notStored = [&](qint64 size) {
        return Reply::json(200, QJsonObject{{QStringLiteral("object_key"), objectKey},
                                            {QStringLiteral("stored"), false},
                                            {QStringLiteral("content_size"), size}});
    };
    for (const auto& stored : account.versions.value(id))
        if (stored.version == version) {
            if (m_options.keepsFirstUpload)
                return notStored(stored.blob.size());
            return Reply::error(409, QStringLiteral("version_exists"),
                                QStringLiteral("Version %1 is already committed.").arg(version));
        }
    if (m_options.keepsFirstUpload && account.held.contains({id, version}))
        return notStored(account.held.value({id, version}).size());
    account.held.insert({id, version}, request.body);
    return Reply::json(200,
                       QJsonObject{{QStringLiteral("object_key"), id + QLatin1Char('/') + QString::number(version)},
                                   {QStringLiteral("stored"), true},
                                   {QStringLiteral("content_size"), request.body.size()}});
}

TestBackend::Reply TestBackend::commit(Account& account, const RecordedRequest& request)
{
    const QJsonObject body = request.jsonObject();
    const QString commitId = body.value(QStringLiteral("commit_id")).toString().toLower();
    if (commitId.isEmpty() || !body.value(QStringLiteral("entities")).isArray())
        return Reply::error(400, QStringLiteral("invalid_commit"));
    // The same commit sent again (a retry whose answer was lost) gets the same answer.
    if (account.commits.contains(commitId))
        return Reply::json(200, account.commits.value(commitId));
    QJsonArray results;
    QStringList changed;
    for (const QJsonValue value : body.value(QStringLiteral("entities")).toArray()) {
        const QJsonObject entity = value.toObject();
        const QString id = entity.value(QStringLiteral("entity_id")).toString().toLower();
        const qint64 version = entity.value(QStringLiteral("version")).toInteger();
        const qint64 expected = entity.value(QStringLiteral("expected_previous_version")).toInteger();
        const bool deleted = entity.value(QStringLiteral("deleted")).toBool();
        const bool known = account.feed.contains(id);
        const FeedEntry current = account.feed.value(id);
        QJsonObject result{{QStringLiteral("entity_id"), id}};
        if (expected != (known ? current.version : 0) || version <= expected) {
            result.insert(QStringLiteral("status"), QStringLiteral("conflict"));
            if (known) {
                result.insert(QStringLiteral("server_version"), current.version);
                result.insert(QStringLiteral("server_object_key"), current.objectKey);
            }
        } else if (!deleted && !account.held.contains({id, version})) {
            result.insert(QStringLiteral("status"), QStringLiteral("blob_missing"));
        } else {
            FeedEntry entry;
            entry.entityType = entity.value(QStringLiteral("entity_type")).toString();
            entry.version = version;
            entry.sequence = ++account.cursor;
            entry.deleted = deleted;
            entry.structuralMetadata = entity.value(QStringLiteral("structural_metadata"));
            entry.serverUpdatedAt = nowText();
            if (!deleted) {
                const QByteArray blob = account.held.take({id, version});
                entry.objectKey = id + QLatin1Char('/') + QString::number(version);
                entry.contentSize = blob.size();
                account.versions[id].append(StoredVersion{version, entry.serverUpdatedAt, blob});
            }
            if (known)
                account.feedOrder.remove(current.sequence);
            account.feedOrder.insert(entry.sequence, id);
            account.feed.insert(id, entry);
            result.insert(QStringLiteral("status"), QStringLiteral("ok"));
            result.insert(QStringLiteral("sequence"), entry.sequence);
            changed.append(id);
        }
        results.append(result);
    }
    const QJsonObject answer{{QStringLiteral("results"), results}, {QStringLiteral("new_cursor"), account.cursor}};
    account.commits.insert(commitId, answer);
    if (!changed.isEmpty())
        pushInvalidation(account, changed, QString::fromUtf8(request.header("X-Device-Id").value_or(QByteArray())));
    return Reply::json(200, answer);
}

TestBackend::Reply TestBackend::pull(Account& account, const RecordedRequest& request)
{
    const qint64 since = queryValue(request, QStringLiteral("since")).toLongLong();
    const int limit = std::clamp(queryValue(request, QStringLiteral("limit")).toInt(), 1, 1000);
    // The feed is kept in sequence order: a page reads only its own rows.
    const auto first = std::as_const(account.feedOrder).upperBound(since);
    const qint64 total = std::distance(first, account.feedOrder.cend());
    // The page's JSON is put together from each row's text, as QJsonDocument would write it
    // (keys in order, compact).
    QByteArray page = QByteArrayLiteral("{\"entities\":[");
    qint64 next = since;
    int listed = 0;
    for (auto it = first; it != account.feedOrder.cend() && listed < limit; ++it, ++listed) {
        const FeedEntry& entry = *std::as_const(account.feed).constFind(it.value());
        if (entry.pageRow.isEmpty()) {
            QJsonObject row{{QStringLiteral("entity_id"), it.value()},
                            {QStringLiteral("entity_type"), entry.entityType},
                            {QStringLiteral("version"), entry.version},
                            {QStringLiteral("sequence"), entry.sequence},
                            {QStringLiteral("structural_metadata"),
                             entry.structuralMetadata.isUndefined() ? QJsonValue() : entry.structuralMetadata},
                            {QStringLiteral("deleted"), entry.deleted},
                            {QStringLiteral("server_updated_at"), entry.serverUpdatedAt}};
            if (!entry.deleted) {
                row.insert(QStringLiteral("object_key"), entry.objectKey);
                row.insert(QStringLiteral("content_size"), entry.contentSize);
            }
            entry.pageRow = compact(row);
        }
        if (listed == 0)
            page.reserve(page.size() + std::min<qint64>(limit, total) * (entry.pageRow.size() + 16) + 128);
        else
            page += ',';
        page += entry.pageRow;
        next = entry.sequence;
    }
    page += QByteArrayLiteral("],\"hasMore\":") + (total > limit ? "true" : "false")
        + QByteArrayLiteral(",\"nextSequence\":") + QByteArray::number(next) + QByteArrayLiteral(",\"total\":")
        + QByteArray::number(total) + '}';
    return Reply{200, page, {}};
}

TestBackend::Reply TestBackend::sideTrackPull(const QMap<QString, QJsonObject>& rows, const RecordedRequest& request,
                                              const QString& listKey)
{
    const QString since = queryValue(request, QStringLiteral("since"));
    const int limit = std::clamp(queryValue(request, QStringLiteral("limit")).toInt(), 1, 1000);
    QList<QJsonObject> after;
    for (const auto& row : rows)
        if (row.value(QStringLiteral("updated_at")).toString() > since)
            after.append(row);
    std::sort(after.begin(), after.end(), [](const QJsonObject& a, const QJsonObject& b) {
        return a.value(QStringLiteral("updated_at")).toString() < b.value(QStringLiteral("updated_at")).toString();
    });
    QJsonArray list;
    QJsonObject page;
    for (qsizetype i = 0; i < after.size() && i < limit; ++i) {
        list.append(after[i]);
        page.insert(QStringLiteral("nextTimestamp"), after[i].value(QStringLiteral("updated_at")));
    }
    page.insert(listKey, list);
    page.insert(QStringLiteral("hasMore"), after.size() > limit);
    return Reply::json(200, page);
}

TestBackend::Reply TestBackend::profileRoute(const RecordedRequest& request, const QString& path)
{
    Reply failure;
    Account* account = authenticate(request, failure);
    if (!account)
        return failure;
    if (path == u"/app-messages" && request.method == "GET")
        return Reply::json(200, QJsonObject{{QStringLiteral("messages"), m_appMessages}});
    if (path == u"/feedback" && request.method == "POST")
        return Reply::json(200, QJsonObject{{QStringLiteral("ok"), true}});
    if (path == u"/user/profile") {
        if (request.method == "PATCH") {
            const QJsonObject patch = request.jsonObject();
            for (auto it = patch.begin(); it != patch.end(); ++it) {
                if (it.value().isNull())
                    account->profile.remove(it.key());
                else
                    account->profile.insert(it.key(), it.value());
            }
            account->profile.insert(QStringLiteral("updated_at"), nowText());
        } else if (request.method != "GET") {
            return Reply::error(405, QStringLiteral("method_not_allowed"));
        }
        return Reply::json(200, account->profile);
    }
    if (path == u"/user/profile/photo") {
        if (request.method == "POST") {
            account->photo = request.body;
            const QString key = QStringLiteral("photos/") + account->userId + QLatin1Char('-') + randomToken(6);
            const QString url = baseURL().toString() + QLatin1Char('/') + key;
            account->profile.insert(QStringLiteral("profile_photo_url"), url);
            return Reply::json(
                200,
                QJsonObject{{QStringLiteral("profile_photo_url"), url}, {QStringLiteral("profile_photo_key"), key}});
        }
        if (request.method == "DELETE") {
            account->photo.clear();
            account->profile.remove(QStringLiteral("profile_photo_url"));
            return Reply::json(200, QJsonObject{{QStringLiteral("ok"), true}});
        }
    }
    if (path == u"/user/account" && request.method == "DELETE") {
        const QString userId = account->userId;
        for (auto it = m_refreshTokens.begin(); it != m_refreshTokens.end(); ++it)
            if (it->userId == userId)
                m_revokedFamilies.insert(it->family);
        m_accounts.remove(userId);
        return Reply::json(200, QJsonObject{{QStringLiteral("ok"), true}});
    }
    return Reply::error(404, QStringLiteral("not_found"));
}

// ---- Keeping state between runs ------------------------------------------------------------

void TestBackend::save() const
{
    if (m_options.dataFolder.isEmpty())
        return;
    QJsonObject accounts;
    for (const auto& account : m_accounts) {
        QJsonObject feed;
        for (auto it = account.feed.begin(); it != account.feed.end(); ++it)
            feed.insert(it.key(),
                        QJsonObject{{QStringLiteral("entity_type"), it->entityType},
                                    {QStringLiteral("version"), it->version},
                                    {QStringLiteral("sequence"), it->sequence},
                                    {QStringLiteral("object_key"), it->objectKey},
                                    {QStringLiteral("content_size"), it->contentSize},
                                    {QStringLiteral("structural_metadata"), it->structuralMetadata},
                                    {QStringLiteral("deleted"), it->deleted},
                                    {QStringLiteral("server_updated_at"), it->serverUpdatedAt}});
        QJsonObject versions;
        for (auto it = account.versions.begin(); it != account.versions.end(); ++it) {
            QJsonArray list;
            for (const auto& stored : it.value())
                list.append(QJsonObject{{QStringLiteral("version"), stored.version},
                                        {QStringLiteral("uploaded_at"), stored.uploadedAt},
                                        {QStringLiteral("blob"), QString::fromLatin1(stored.blob.toBase64())}});
            versions.insert(it.key(), list);
        }
        auto rowsObject = [](const QMap<QString, QJsonObject>& rows) {
            QJsonObject object;
            for (auto it = rows.begin(); it != rows.end(); ++it)
                object.insert(it.key(), it.value());
            return object;
        };
        accounts.insert(account.userId,
                        QJsonObject{{QStringLiteral("email"), account.email},
                                    {QStringLiteral("anonymous"), account.anonymous},
                                    {QStringLiteral("auth_key"), account.authKey},
                                    {QStringLiteral("kek_salt"), account.kekSalt},
                                    {QStringLiteral("password_wrapped_mek"), account.passwordWrappedMek},
                                    {QStringLiteral("recovery_salt"), account.recoverySalt},
                                    {QStringLiteral("recovery_wrapped_mek"), account.recoveryWrappedMek},
                                    {QStringLiteral("recovery_key_hash"), account.recoveryKeyHash},
                                    {QStringLiteral("profile"), account.profile},
                                    {QStringLiteral("cursor"), account.cursor},
                                    {QStringLiteral("feed"), feed},
                                    {QStringLiteral("versions"), versions},
                                    {QStringLiteral("event_states"), rowsObject(account.eventStates)},
                                    {QStringLiteral("habit_completions"), rowsObject(account.habitCompletions)},
                                    {QStringLiteral("passkeys"), account.passkeys}});
    }
    QJsonObject tokens;
    for (auto it = m_refreshTokens.begin(); it != m_refreshTokens.end(); ++it)
        tokens.insert(it.key(),
                      QJsonObject{{QStringLiteral("user_id"), it->userId},
                                  {QStringLiteral("family"), it->family},
                                  {QStringLiteral("expires_at"), it->expiresAt},
                                  {QStringLiteral("used"), it->used}});
    const QJsonObject state{
        {QStringLiteral("signing_key"), QString::fromLatin1(m_signingKey.toBase64())},
        {QStringLiteral("accounts"), accounts},
        {QStringLiteral("refresh_tokens"), tokens},
        {QStringLiteral("revoked_families"), QJsonArray::fromStringList(m_revokedFamilies.values())}};
    QSaveFile file(QDir(m_options.dataFolder).filePath(QStringLiteral("state.json")));
    if (file.open(QIODevice::WriteOnly)) {
        file.write(QJsonDocument(state).toJson(QJsonDocument::Compact));
        file.commit();
    }
}

void TestBackend::load()
{
    if (m_options.dataFolder.isEmpty())
        return;
    QFile file(QDir(m_options.dataFolder).filePath(QStringLiteral("state.json")));
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QJsonObject state = QJsonDocument::fromJson(file.readAll()).object();
    m_verifiedTokens.clear();
    m_signingKey = QByteArray::fromBase64(state.value(QStringLiteral("signing_key")).toString().toLatin1());
    const QJsonObject accounts = state.value(QStringLiteral("accounts")).toObject();
    for (auto it = accounts.begin(); it != accounts.end(); ++it) {
        const QJsonObject o = it.value().toObject();
        Account account;
        account.userId = it.key();
        account.email = o.value(QStringLiteral("email")).toString();
        account.anonymous = o.value(QStringLiteral("anonymous")).toBool();
        account.authKey = o.value(QStringLiteral("auth_key")).toString();
        account.kekSalt = o.value(QStringLiteral("kek_salt")).toString();
        account.passwordWrappedMek = o.value(QStringLiteral("password_wrapped_mek")).toString();
        account.recoverySalt = o.value(QStringLiteral("recovery_salt")).toString();
        account.recoveryWrappedMek = o.value(QStringLiteral("recovery_wrapped_mek")).toString();
        account.recoveryKeyHash = o.value(QStringLiteral("recovery_key_hash")).toString();
        account.profile = o.value(QStringLiteral("profile")).toObject();
        account.cursor = o.value(QStringLiteral("cursor")).toInteger();
        account.passkeys = o.value(QStringLiteral("passkeys")).toArray();
        const QJsonObject feed = o.value(QStringLiteral("feed")).toObject();
        for (auto f = feed.begin(); f != feed.end(); ++f) {
            const QJsonObject e = f.value().toObject();
            account.feedOrder.insert(e.value(QStringLiteral("sequence")).toInteger(), f.key());
            account.feed.insert(
                f.key(),
                FeedEntry{
                    e.value(QStringLiteral("entity_type")).toString(), e.value(QStringLiteral("version")).toInteger(),
                    e.value(QStringLiteral("sequence")).toInteger(), e.value(QStringLiteral("object_key")).toString(),
                    e.value(QStringLiteral("content_size")).toInteger(), e.value(QStringLiteral("structural_metadata")),
                    e.value(QStringLiteral("deleted")).toBool(),
                    e.value(QStringLiteral("server_updated_at")).toString(), {}});
        }
        const QJsonObject versions = o.value(QStringLiteral("versions")).toObject();
        for (auto v = versions.begin(); v != versions.end(); ++v)
            for (const QJsonValue stored : v.value().toArray())
                account.versions[v.key()].append(StoredVersion{
                    stored.toObject().value(QStringLiteral("version")).toInteger(),
                    stored.toObject().value(QStringLiteral("uploaded_at")).toString(),
                    QByteArray::fromBase64(stored.toObject().value(QStringLiteral("blob")).toString().toLatin1())});
        for (const auto& [key, target] : {std::pair{QStringLiteral("event_states"), &account.eventStates},
                                          std::pair{QStringLiteral("habit_completions"), &account.habitCompletions}}) {
            const QJsonObject rows = o.value(key).toObject();
            for (auto r = rows.begin(); r != rows.end(); ++r)
                target->insert(r.key(), r.value().toObject());
        }
        m_accounts.insert(account.userId, account);
    }
    const QJsonObject tokens = state.value(QStringLiteral("refresh_tokens")).toObject();
    for (auto it = tokens.begin(); it != tokens.end(); ++it) {
        const QJsonObject t = it.value().toObject();
        m_refreshTokens.insert(
            it.key(),
            RefreshRecord{t.value(QStringLiteral("user_id")).toString(), t.value(QStringLiteral("family")).toString(),
                          t.value(QStringLiteral("expires_at")).toDouble(), t.value(QStringLiteral("used")).toBool()});
    }
    for (const QJsonValue family : state.value(QStringLiteral("revoked_families")).toArray())
        m_revokedFamilies.insert(family.toString());
}

} // namespace tev::testbackend
