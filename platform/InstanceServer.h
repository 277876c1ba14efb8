#pragma once

#include "RelayProtocol.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <deque>

#include <functional>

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
// whose result goes back to the sender while it is still connected. A peer process may
// hold at most maxConnectionsPerPeer() connections; more are closed as they come. When
// the process runs out of descriptors, accepting pauses for AcceptRetryMs and is tried
// again: the listener is never closed by a failed accept. Lives on one thread (the GUI
// thread).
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
    // Connections closed because their peer process held maxConnectionsPerPeer() already.
    int refusedConnections() const { return m_refusedConnections; }
    // Accepts that failed for want of descriptors (or kernel memory) and were retried.
    int acceptFailures() const { return m_acceptFailures; }
    int maxConnectionsPerPeer() const { return m_maxPerPeer; }
    void setMaxConnectionsPerPeer(int count) { m_maxPerPeer = count; }

    // A sender needs one connection; a few dozen leave room for several at once.
    static constexpr int DefaultMaxConnectionsPerPeer = 64;
    // The pause before accepting again after the process ran out of descriptors.
    static constexpr int AcceptRetryMs = 250;
    // Senders disconnected because they left more than MaxPendingReplies replies unread, or
    // sent more than MaxUnservedBytes that wait to be served.
    int droppedSenders() const { return m_droppedSenders; }

    // Replies a connection may leave unread (beyond what the socket itself buffers): a
    // sender that writes requests and never reads its replies would otherwise grow this
    // process's memory without bound.
    static constexpr qint64 MaxPendingReplies = 1024;
    // Request bytes a connection may send that wait to be served (while a handler's box is
    // open, nothing is served): beyond them the sender is disconnected.
    static constexpr int MaxUnservedBytes = 1024 * 1024;

signals:
    void activationRequested();

private:
    void acceptConnections();
    // Bytes a connection sent that wait to be served.
    struct Waiting
    {
        QPointer<QLocalSocket> socket; // null once the sender went away
        QByteArray bytes;
    };

    // Takes a connected descriptor: checks its peer and wraps it in a socket.
    void takeConnection(int descriptor);
    void pauseAccepting(int error);
    void closeListener();
    void readRequests(QLocalSocket* socket);
    void dispatch();
    // Handles the complete requests of `waiting` in order, answering while the sender is there.
    void serve(Waiting& waiting);
    // After a malformed frame or when a sender is dropped: nothing more it sent, or sends,
    // is served, also what waits from while a handler's box was open.
    void endSender(QLocalSocket* socket);
    RelayProtocol::Reply handle(const RelayProtocol::Request& request);

    int m_listenFd = -1;
    QString m_socketPath;
    QSocketNotifier* m_notifier = nullptr; // child of this object
    QTimer* m_retryTimer;                  // child of this object
    uid_t m_allowedUser;
    int m_maxPerPeer = DefaultMaxConnectionsPerPeer;
    // Open connections by peer process.
    QHash<pid_t, int> m_peerConnections;
    // Peers told of in the log since their last connection closed.
    QSet<pid_t> m_peersToldOfLimit;
    int m_refusedConnections = 0;
    int m_acceptFailures = 0;
    QSet<std::uint32_t> m_accepted;
    Handler m_handler;
    int m_refusedPeers = 0;
    int m_droppedSenders = 0;
    std::deque<Waiting> m_waiting;
    bool m_dispatchQueued = false;
    bool m_dispatching = false;
};
