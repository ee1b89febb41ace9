#pragma once

#include "TestCertificateAuthority.h"

#include "Platform/Foundation/Date.h"

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QRecursiveMutex>
#include <QSet>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QSslServer;
class QTcpSocket;
class QWebSocket;
class QWebSocketServer;

namespace tev::testbackend {

class HttpFrontend;
class HttpWorker;

using HeaderPairs = QList<QPair<QByteArray, QByteArray>>;

// One request as the backend received it.
struct RecordedRequest {
    QByteArray method;
    QString path; // percent-encoded, as sent
    QString query; // percent-encoded, as sent; empty without a query
    bool hadQuery = false;
    HeaderPairs headers;
    QByteArray body;

    // The first header of that name, compared without regard to case.
    std::optional<QByteArray> header(QByteArrayView name) const;
    QJsonObject jsonObject() const;
};

// A switch that changes how the backend answers the next matching requests.
struct Fault {
    enum class Kind { respond, dropConnection, loseAnswer, delay, refuseUpgrade, stall, endlessBody };
    Kind kind = Kind::respond;
    QByteArray method; // empty: any method
    QString pathPrefix; // empty: any path
    bool exactPath = false; // the path must equal `pathPrefix`
    int status = 503;
    QByteArray body;
    HeaderPairs headers;
    int delayMilliseconds = 0;
    int remaining = 1;
    // respond: when set, the body of the nth matching request (0 first) instead of `body`.
    std::function<QByteArray(int call)> bodyForCall;
    int calls = 0;

    static Fault respond(QString path, int status, QByteArray body = {}, HeaderPairs headers = {});
    // The connection breaks before the request is handled.
    static Fault drop(QString path, int times = 1);
    // The request is handled, then the connection breaks before the answer.
    static Fault loseAnswer(QString path, int times = 1);
    static Fault delay(QString path, int milliseconds, int times = 1);
    static Fault refuseUpgrade(int status, int times = 1);
    // The request is read and never answered; the connection stays open.
    static Fault stall(QString path, int times = 1);
    // A 200 answer whose chunked body never ends: `prefix`, then filler for as long as the
    // client reads.
    static Fault endlessBody(QString path, QByteArray prefix = {}, int times = 1);
    // 200 answers made per request, for feeds that misbehave over many pages.
    static Fault generated(QString path, std::function<QByteArray(int call)> body, int times);
    // Reads a fault from one line of text, for the backend program's fault file:
    //   stall <path> [times] | endless <path> [times] | respond <path> <status> [times]
    //   | drop <path> [times]
    static std::optional<Fault> parse(const QString& line);
};

// A loopback backend that speaks the application's protocol over real TLS: accounts with
// salts, auth keys and wrapped keys; signed tokens ("sub", "exp", "iat", "anon"); rotating
// refresh tokens with replay detection; the sync feed, blob store and commits; the side
// tracks; profiles, messages, passkeys; the push channel. Fault switches let tests break
// it on purpose.
//
// The backend lives on one thread (its own), where it accepts connections and keeps the push
// channel. With `Options::serverThreads`, plain HTTP connections are handed round-robin to
// that many server threads, which parse the requests and write the answers; the backend's
// state is only touched under one lock, so requests are answered one at a time whichever
// thread reads them, and the public functions may be called from any thread. Its signals are
// always emitted on the backend's own thread: work that a server thread does posts them there.
class TestBackend : public QObject {
    Q_OBJECT
public:
    struct Options {
        quint16 port = 0;
        double accessTokenLifetime = 900;
        double refreshTokenLifetime = 30 * 24 * 3600;
        // The backend's clock; the process clock when unset.
        std::function<Date()> clock;
        // Where state is kept between runs; nothing is written when empty.
        QString dataFolder;
        // An upload under a version key that already holds a blob (uploaded or committed)
        // keeps the first blob and answers "stored": false with its size, instead of
        // replacing an uploaded blob or refusing a committed version.
        bool keepsFirstUpload = false;
        // 0: every connection is served on the backend's own thread. More: plain HTTP
        // connections are served on that many threads of their own, round-robin, as a server
        // with several workers would (WebSocket upgrades stay on the backend's thread).
        int serverThreads = 0;
    };

    struct Session {
        QString userId; // lower-case UUID text
        QString accessToken;
        QString refreshToken;
    };

    explicit TestBackend(TestCertificateAuthority authority, Options options);
    explicit TestBackend(TestCertificateAuthority authority) : TestBackend(std::move(authority), Options{}) { }
    ~TestBackend() override;

    // Listens on 127.0.0.1; false when the port is taken.
    bool listen();
    quint16 port() const;
    QUrl baseURL() const;
    const TestCertificateAuthority& authority() const { return m_authority; }

    void injectFault(Fault fault);
    void clearFaults();
    // Sends raw bytes as one text message on every push socket of the account.
    void pushRaw(const QString& userId, const QByteArray& message);

    QList<RecordedRequest> requests() const;
    std::optional<RecordedRequest> lastRequest(const QString& path = {}) const;
    int requestCount(const QString& path = {}) const;
    void clearRequests();

    // Seeding and inspection.
    Session createAccount(const QString& email, const QByteArray& authKey);
    Session createAnonymousAccount();
    // A new session of an existing account (a sign-in on another device).
    Session issueSession(const QString& userId);
    QString accessToken(const QString& userId, double lifetime, bool anonymous = false) const;
    void setAppMessages(QJsonArray messages);
    std::optional<QJsonObject> profile(const QString& userId) const;
    int pushSocketCount(const QString& userId) const;
    qint64 cursor(const QString& userId) const;
    bool isRevoked(const QString& refreshToken) const;
    // Processor time used so far by the backend's thread and its server threads; call on the
    // backend's thread.
    std::chrono::nanoseconds processorTime() const;

signals:
    // A push message went out to a socket of this account.
    void pushed(const QString& userId, const QByteArray& message);
    void pushSocketsChanged();
    // A stall fault took a request, which will never be answered.
    void stalled(const QString& path);

private:
    struct Reply {
        int status = 200;
        QByteArray body;
        HeaderPairs headers;
        static Reply json(int status, const QJsonObject& object);
        static Reply error(int status, const QString& code, const QString& message = {});
    };
    struct RefreshRecord {
        QString userId;
        QString family;
        double expiresAt = 0; // seconds since 1970
        bool used = false;
    };
    struct FeedEntry {
        QString entityType;
        qint64 version = 0;
        qint64 sequence = 0;
        QString objectKey;
        qint64 contentSize = 0;
        QJsonValue structuralMetadata;
        bool deleted = false;
        QString serverUpdatedAt;
        // The row as pull pages list it (compact JSON), made on first use: every device that
        // pulls is sent the same rows.
        mutable QByteArray pageRow;
    };
    struct StoredVersion {
        qint64 version = 0;
        QString uploadedAt;
        QByteArray blob;
    };
    struct Account {
        QString userId;
        QString email;
        bool anonymous = false;
        QString authKey;
        QString kekSalt;
        QString passwordWrappedMek;
        QString recoverySalt;
        QString recoveryWrappedMek;
        QString recoveryKeyHash;
        QJsonObject profile;
        qint64 cursor = 0;
        QMap<QString, FeedEntry> feed; // entity id -> newest version
        QMap<qint64, QString> feedOrder; // sequence -> entity id, one per feed entry
        QHash<QString, QList<StoredVersion>> versions; // entity id -> committed versions
        QMap<QPair<QString, qint64>, QByteArray> held; // uploaded, not yet committed
        QMap<QString, QJsonObject> commits; // commit id -> the answer given
        QMap<QString, QJsonObject> eventStates; // event id -> row
        QMap<QString, QJsonObject> habitCompletions; // "HABIT|date" -> row
        QJsonArray passkeys;
        QByteArray photo;
    };
    // What a verified access token says; its signature is checked once.
    struct TokenClaims {
        QString userId;
        QString family;
        double expiresAt = 0; // seconds since 1970
    };
    struct PushSocket {
        QPointer<QWebSocket> socket;
        QString userId;
        QString deviceId;
    };

    friend class HttpFrontend;
    void acceptConnection(QTcpSocket* socket);
    void serve(const RecordedRequest& request, QTcpSocket* socket);
    Reply route(const RecordedRequest& request);
    void write(QTcpSocket* socket, const Reply& reply);
    void streamEndlessly(QTcpSocket* socket, const QByteArray& prefix);
    void acceptUpgrade(QTcpSocket* socket, const RecordedRequest& request);
    void adoptWebSocket(QWebSocket* socket);
    std::optional<Fault> takeFault(const QByteArray& method, const QString& path, bool upgrade);

    Date now() const;
    QString nowText();
    Session startSession(Account& account, const QString& family = {});
    QString signedToken(const QJsonObject& claims) const;
    QString refreshTokenFor(const QString& userId, const QString& family);
    // The account an access token names, when its signature, expiry and family hold.
    Account* authenticate(const RecordedRequest& request, Reply& failure);
    Account* accountByEmail(const QString& email);

    Reply authRoute(const RecordedRequest& request, const QString& path);
    Reply passkeyRoute(const RecordedRequest& request, const QString& path);
    Reply syncRoute(const RecordedRequest& request, const QString& path);
    Reply profileRoute(const RecordedRequest& request, const QString& path);
    Reply upload(Account& account, const RecordedRequest& request);
    Reply commit(Account& account, const RecordedRequest& request);
    Reply pull(Account& account, const RecordedRequest& request);
    Reply sideTrackPull(const QMap<QString, QJsonObject>& rows, const RecordedRequest& request, const QString& listKey);
    void pushInvalidation(const Account& account, const QStringList& entityIds, const QString& senderDeviceId);

    // Runs `work` on the backend's thread: at once when called there, else queued.
    void onBackendThread(std::function<void()> work);

    void save() const;
    void load();

    TestCertificateAuthority m_authority;
    Options m_options;
    QByteArray m_signingKey;
    std::unique_ptr<QSslServer> m_listener;
    HttpFrontend* m_http = nullptr;
    std::vector<std::unique_ptr<HttpWorker>> m_workers;
    std::size_t m_nextWorker = 0;
    // Guards everything below that a request may touch. The push sockets and pending
    // upgrades are the backend thread's alone.
    mutable QRecursiveMutex m_mutex;
    QWebSocketServer* m_webSockets = nullptr;
    QList<Fault> m_faults;
    QList<RecordedRequest> m_requests;
    QHash<QString, Account> m_accounts;
    QHash<QString, RefreshRecord> m_refreshTokens;
    QSet<QString> m_revokedFamilies;
    QHash<QString, QString> m_passkeyChallenges; // challenge -> user id ("" for login)
    QJsonArray m_appMessages;
    QList<PushSocket> m_pushSockets;
    QList<QPair<QString, QString>> m_pendingUpgrades; // user id, device id, in handshake order
    QString m_lastTimestamp;
    QHash<QByteArray, TokenClaims> m_verifiedTokens;
    qint64 m_dateHeaderSecond = -1;
    QByteArray m_dateHeader; // the "Date" text of that second
};

} // namespace tev::testbackend
