#pragma once

#include "RelayProtocol.h"
#include "UniqueFd.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSet>

#include <deque>
#include <functional>
#include <unordered_map>

#include <sys/types.h>

class QLocalSocket;
class QSocketNotifier;
class QTimer;

// The running instance's end of the instance socket: it takes "show yourself"
// requests from later instances and window messages relayed from outside
// senders. Only connections from `allowedUser` (this user by default) are kept;
// any other peer is dropped before a byte is read. Only the messages in
// `accepted` reach the handler, which runs on this object's thread from its event loop
// (never inside a socket's signal, so it may open a box) one request at a time, and
// whose result goes back to the sender while it is still connected.
//
// What the server holds is bounded: at most connectionLimit() connections in all and
// maxConnectionsPerPeer() of one peer process (more are closed as they come), so that the
// program keeps descriptors for its own files; at most maxWaitingBytes() of requests waiting
// across all connections (while a handler's box is open nothing is served). A sender that
// goes away leaves nothing behind: what it sent and was not yet served is dropped. Requests
// are served a slice at a time, so the event loop (and a close it delivers) runs between
// slices. When the process runs out of descriptors, accepting pauses for AcceptRetryMs and
// is tried again: the listener is never closed by a failed accept. Lives on one thread (the
// GUI thread).
//
// A connection may end inside any call on its socket (a write's flush, an abort or a disconnect
// emit `disconnected` at once), and it is forgotten right there. So nothing holds a connection
// across a call on its socket or a handler: it is looked up again afterwards (connectionOf), and
// a forgotten one is never used. Sockets are deleted only later, from the event loop, so a socket
// pointer held by a caller stays valid though its connection is gone; across a handler, which may
// run the event loop, a socket is held by QPointer.
class InstanceServer : public QObject
{
    Q_OBJECT

public:
    using Handler =
        std::function<std::int32_t(std::uint32_t message, std::uint32_t first, std::uint32_t second)>;

    explicit InstanceServer(QObject* parent = nullptr);
    ~InstanceServer() override;

    void setAllowedUser(uid_t user) { m_allowedUser = user; }
    void setRelay(QSet<std::uint32_t> accepted, Handler handler);

    // Listens at `socketPath` (replacing a stale socket there; the caller holds
    // the instance lock) with mode 0600.
    bool listen(const QString& socketPath, QString* error = nullptr);
    QString socketPath() const;

    int refusedPeers() const { return m_refusedPeers; }
    // Connections closed as they came because a bound on connections was reached.
    int refusedConnections() const { return m_refusedConnections; }
    // Accepts that failed for want of descriptors (or kernel memory) and were retried.
    int acceptFailures() const { return m_acceptFailures; }
    int openConnections() const { return static_cast<int>(m_connections.size()); }

    int maxConnectionsPerPeer() const { return m_maxPerPeer; }
    void setMaxConnectionsPerPeer(int count) { m_maxPerPeer = count; }
    void setMaxConnections(int count) { m_maxConnections = count; }
    // The bound on open connections in effect: the one set, but never more than a quarter of
    // the descriptors this process may have open, so that a close can still save its files.
    int connectionLimit() const;

    // A sender needs one connection; a few at once leave room for several senders.
    static constexpr int DefaultMaxConnectionsPerPeer = 16;
    static constexpr int DefaultMaxConnections = 128;
    // The pause before accepting again after the process ran out of descriptors.
    static constexpr int AcceptRetryMs = 250;

    // Senders disconnected because they left more than MaxPendingReplies replies unread, sent
    // more than MaxUnservedBytes that wait to be served, or held the most when all waiting
    // requests together passed maxWaitingBytes().
    int droppedSenders() const { return m_droppedSenders; }
    // Requests that wait to be served, over all connections.
    int waitingRequests() const { return m_waitingRequests; }

    // Replies a connection may leave unread (beyond what the socket itself buffers): a
    // sender that writes requests and never reads its replies would otherwise grow this
    // process's memory without bound.
    static constexpr qint64 MaxPendingReplies = 1024;
    // Request bytes one connection may send that wait to be served: beyond them the sender
    // is disconnected.
    static constexpr int MaxUnservedBytes = 1024 * 1024;
    // Request bytes that may wait over all connections together.
    static constexpr int DefaultMaxWaitingBytes = 4 * 1024 * 1024;
    int maxWaitingBytes() const { return m_maxWaitingBytes; }
    void setMaxWaitingBytes(int bytes) { m_maxWaitingBytes = bytes; }

    // A slice of serving ends after this many requests or this long, whichever comes first.
    static constexpr int ServeSliceRequests = 64;
    static constexpr int ServeSliceMs = 20;

signals:
    void activationRequested();

private:
    // What one open connection sent that waits to be served.
    struct Connection
    {
        pid_t peer = 0;
        std::deque<RelayProtocol::Request> requests; // whole requests, in order
        QByteArray partial;                          // the start of the next request
        bool malformed = false;                      // a malformed frame follows `requests`
        bool ready = false;                          // in m_ready
    };

    void acceptConnections();
    // Takes a connected descriptor: checks its peer and the bounds and wraps it in a socket.
    void takeConnection(UniqueFd descriptor);
    bool refuseOverLimit(pid_t peer);
    void pauseAccepting(int error);
    void closeListener();
    void readRequests(QLocalSocket* socket);
    // Drops the senders that hold too much; false when `socket` itself was dropped.
    bool enforceBounds(QLocalSocket* socket);
    // The connection of `socket`; null once it is forgotten.
    Connection* connectionOf(QLocalSocket* socket);
    void markReady(QLocalSocket* socket);
    void queueDispatch();
    void dispatch();
    // Serves the next request of the connection whose turn it is.
    void serveNext();
    // While a handler's box is open: answers the "show yourself" requests that are next in
    // their connections, as they need no handler.
    void answerActivations();
    void answerMalformed(QLocalSocket* socket);
    // Hands `reply` to the sender. False when its connection is gone afterwards: the sender
    // went away (the socket said so while the reply was written or flushed), or it was dropped
    // for leaving more than MaxPendingReplies replies unread.
    bool sendReply(QLocalSocket* socket, const RelayProtocol::Reply& reply);
    // Forgets a connection and everything it sent that waits; its socket is closed by the
    // caller or has closed itself. False when it was forgotten already.
    bool forget(QLocalSocket* socket);
    // Forgets a sender that holds too much and closes its connection.
    void dropSender(QLocalSocket* socket, const char* why);
    RelayProtocol::Reply handle(const RelayProtocol::Request& request);

    UniqueFd m_listenFd;
    QString m_socketPath;
    QSocketNotifier* m_notifier = nullptr; // child of this object
    QTimer* m_retryTimer;                  // child of this object
    uid_t m_allowedUser;
    int m_maxPerPeer = DefaultMaxConnectionsPerPeer;
    int m_maxConnections = DefaultMaxConnections;
    int m_maxWaitingBytes = DefaultMaxWaitingBytes;
    // The open connections; their sockets are children of this object.
    std::unordered_map<QLocalSocket*, Connection> m_connections;
    // Open connections by peer process.
    QHash<pid_t, int> m_peerConnections;
    // Peers told of in the log since their last connection closed.
    QSet<pid_t> m_peersToldOfLimit;
    // The log has told that all connections are taken, since the count was last below it.
    bool m_toldOfConnectionLimit = false;
    int m_refusedConnections = 0;
    int m_acceptFailures = 0;
    QSet<std::uint32_t> m_accepted;
    Handler m_handler;
    int m_refusedPeers = 0;
    int m_droppedSenders = 0;
    int m_waitingRequests = 0;
    // Connections with something to serve, in turn: one request each per turn.
    std::deque<QLocalSocket*> m_ready;
    // The connection whose request a handler runs (null between requests).
    QLocalSocket* m_serving = nullptr;
    bool m_dispatchQueued = false;
};
