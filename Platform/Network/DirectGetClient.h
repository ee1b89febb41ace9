#pragma once

#include "Platform/Network/HttpExchange.h"

#include <QObject>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>


namespace tev {

// Sends plain GET requests (no body) over HTTP/1.1 keep-alive connections of its own thread:
// the socket work happens where the request is handed over, without a further network thread
// between them. Meant for bursts of small downloads; everything else goes through the general
// HTTP stack. Up to six connections per host; more requests wait for a free one, in order.
// Answers are taken whole (by length, chunked, or up to the connection's close). Nothing is
// added to a request but "Host"; redirects are answers like any other.
//
// One thread: the thread it was created on, which must run an event loop.
class DirectGetClient final : public QObject {
public:
    using Done = std::function<void(HttpOutcome)>;
    static constexpr int connectionsPerHost = 6;

    explicit DirectGetClient(QObject* parent = nullptr);
    // Ends every request on its way as cancelled.
    ~DirectGetClient() override;

    // Whether the request is one this client sends: GET, no body, http or https.
    static bool takes(const HttpRequest& request);

    // Starts the request; `done` is called once, on this thread, never from within `send`.
    // Returns the request's number, for `cancel`.
    quint64 send(HttpRequest request, Done done);
    // Ends the request as cancelled (its connection, if it was being answered, is closed).
    // A request already ended is left alone.
    void cancel(quint64 id);

    // Connections open now, for tests.
    int openConnections() const;

private:
    struct Pending;
    struct Connection;
    struct Host {
        std::vector<std::unique_ptr<Connection>> connections;
        std::deque<std::shared_ptr<Pending>> waiting;
    };

    static QString hostKey(const QUrl& url);
    // Ends a request on its way with `error`; its connection, if it was being answered, goes.
    void end(quint64 id, NetworkError error);
    void dispatch(Host& host, const QString& key);
    void assign(Connection& connection, std::shared_ptr<Pending> pending);
    void readAnswer(Connection& connection);
    void connectionFailed(Connection& connection, int code, const QString& description);
    void finish(const std::shared_ptr<Pending>& pending, HttpOutcome outcome);
    void closeConnection(Connection& connection);

    quint64 m_nextId = 1;
    std::map<QString, Host> m_hosts;
    std::map<quint64, std::shared_ptr<Pending>> m_pending;
};

} // namespace tev
