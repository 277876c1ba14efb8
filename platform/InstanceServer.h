#pragma once

#include "RelayProtocol.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <deque>

#include <functional>

#include <sys/types.h>

class QLocalServer;
class QLocalSocket;

// The running instance's end of the instance socket: it takes "show yourself"
// requests from later instances and window messages relayed from outside
// senders. Only connections from `allowedUser` (this user by default) are kept;
// any other peer is dropped before a byte is read. Only the messages in
// `accepted` reach the handler, which runs on this object's thread from its event loop
// (never inside a socket's signal, so it may open a box) one request at a time, and
// whose result goes back to the sender while it is still connected. Lives on one
// thread (the GUI thread).
class InstanceServer : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<std::int32_t(std::uint32_t message, std::uint32_t first, std::uint32_t second)>;

    explicit InstanceServer(QObject* parent = nullptr);
    ~InstanceServer() override;

    void setAllowedUser(uid_t user) { m_allowedUser = user; }
    void setRelay(QSet<std::uint32_t> accepted, Handler handler);

    // Listens at `socketPath` (replacing a stale socket there; the caller holds
    // the instance lock) with mode 0600.
    bool listen(const QString& socketPath, QString* error = nullptr);
    QString socketPath() const;

    int refusedPeers() const { return m_refusedPeers; }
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

    void readRequests(QLocalSocket* socket);
    void dispatch();
    // Handles the complete requests of `waiting` in order, answering while the sender is there.
    void serve(Waiting& waiting);
    RelayProtocol::Reply handle(const RelayProtocol::Request& request);

    QLocalServer* m_server; // child of this object
    uid_t m_allowedUser;
    QSet<std::uint32_t> m_accepted;
    Handler m_handler;
    int m_refusedPeers = 0;
    int m_droppedSenders = 0;
    std::deque<Waiting> m_waiting;
    bool m_dispatchQueued = false;
    bool m_dispatching = false;
};
