#pragma once

#include "UniqueFd.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

#include <memory>
#include <mutex>
#include <vector>

#include <sys/types.h>

// The network helper: a process that main() forks before anything else runs, which keeps
// cap_net_raw and cap_net_admin (and nothing else, and no environment) and does the program's
// raw network work for the window (RawNetworkServer over a SOCK_SEQPACKET socket pair). This
// object is the window's side of the pair. The helper ends when this side is closed or the
// window's process dies. exchange() may be called from any thread; requests are answered one
// at a time.
class RawNetworkHelper
{
public:
    // Forks the helper and waits until it is ready. Call while the process has one thread and
    // before any of Qt's GUI exists; in the helper the call never returns. Null, with the
    // reason, when it could not be started.
    static std::shared_ptr<RawNetworkHelper> start(QString* why);

    // Over one end of a socket pair whose other end is served elsewhere (tests); `process`, when
    // not 0, is the child that serves it, reaped once it ended.
    explicit RawNetworkHelper(UniqueFd socket, pid_t process = 0);
    // Closes this side, which ends the helper.
    ~RawNetworkHelper();
    RawNetworkHelper(const RawNetworkHelper&) = delete;
    RawNetworkHelper& operator=(const RawNetworkHelper&) = delete;

    // Sends one request and waits at most `timeoutMs` for its answer. False, with the reason,
    // when the helper did not answer in time or has ended; the connection is then given up, so
    // that a late answer is never taken for a later request's.
    bool exchange(const QByteArray& request, QByteArray& reply, int timeoutMs, QString* why);
    // A request whose body is kept elsewhere: sent as one message, its head and then the body.
    struct Message
    {
        QByteArray head;
        const std::uint8_t* body = nullptr; // not owned; valid during the exchange
        std::size_t bodySize = 0;
    };
    // The same for several requests sent one after another without waiting in between: their
    // answers, in order, all within `timeoutMs`.
    bool exchange(const std::vector<Message>& requests, std::vector<QByteArray>& replies, int timeoutMs,
                  QString* why);

    pid_t processId() const { return m_process; }

private:
    bool giveUp(const QString& reason, QString* why);

    std::mutex m_lock; // one request at a time; guards everything below
    UniqueFd m_socket;
    pid_t m_process;
    QString m_brokenReason; // not empty once the connection was given up
};
