/*
 * Sends one request frame over a local socket and gathers the fixed-size reply, with one deadline
 * shared by connecting, writing and every read rather than a fresh timeout for each step.
 */
#include "RelayClient.h"

#include <QElapsedTimer>
#include <QLocalSocket>

namespace RelayClient {

std::optional<RelayProtocol::Reply> send(const QString& socketPath, const RelayProtocol::Request& request,
                                         std::chrono::milliseconds timeout)
{
    QElapsedTimer elapsed;
    elapsed.start();
    // Time left of the whole budget, never below zero: a 5000 ms timeout with 4200 ms spent leaves
    // 800 ms for the next wait.
    const auto left = [&] { return std::max<qint64>(0, timeout.count() - elapsed.elapsed()); };

    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(static_cast<int>(left())))
        return std::nullopt;
    socket.write(RelayProtocol::encodeRequest(request));
    if (!socket.waitForBytesWritten(static_cast<int>(left())))
        return std::nullopt;

    QByteArray reply;
    while (reply.size() < RelayProtocol::kReplySize) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(static_cast<int>(left())))
            return std::nullopt;
        // Asks only for the bytes still missing, so a reply that arrives in pieces is joined and
        // nothing past it is taken.
        reply += socket.read(RelayProtocol::kReplySize - reply.size());
    }
    return RelayProtocol::decodeReply(reply);
}

} // namespace RelayClient
