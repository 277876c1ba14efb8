#pragma once

#include "RelayProtocol.h"

#include <QObject>
#include <QSet>

#include <functional>

#include <sys/types.h>

class QLocalServer;
class QLocalSocket;

// The running instance's end of the instance socket: it takes "show yourself"
// requests from later instances and window messages relayed from outside
// senders. Only connections from `allowedUser` (this user by default) are kept;
// any other peer is dropped before a byte is read. Only the messages in
// `accepted` reach the handler, which runs synchronously on this object's thread
// and whose result goes back to the sender. Lives on one thread (the GUI thread).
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
    // Senders disconnected because they left more than MaxPendingReplies replies unread.
    int droppedSenders() const { return m_droppedSenders; }

    // Replies a connection may leave unread (beyond what the socket itself buffers): a
    // sender that writes requests and never reads its replies would otherwise grow this
    // process's memory without bound.
    static constexpr qint64 MaxPendingReplies = 1024;

signals:
    void activationRequested();

private:
    void acceptConnections();
    void readRequests(QLocalSocket* socket);
    RelayProtocol::Reply handle(const RelayProtocol::Request& request);

    QLocalServer* m_server; // child of this object
    uid_t m_allowedUser;
    QSet<std::uint32_t> m_accepted;
    Handler m_handler;
    int m_refusedPeers = 0;
    int m_droppedSenders = 0;
};
