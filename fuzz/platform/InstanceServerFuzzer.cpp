// Streams arbitrary bytes to the instance socket's server from a connected sender in the
// same process, and checks what comes back.
#include "InstanceServer.h"
#include "RelayProtocol.h"
#include "UniqueFd.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr std::uint32_t kAccepted = 1;
constexpr std::uint32_t kOpensBox = 2; // accepted; its handler runs a nested event loop

std::int32_t resultOf(const RelayProtocol::Request& request)
{
    return std::int32_t(request.message ^ request.first ^ (request.second << 1));
}

// What the server must answer to the stream: one reply per whole request in order, and after
// a malformed frame a bad-request reply, then nothing more.
QByteArray expectedReplies(const QByteArray& stream, std::vector<RelayProtocol::Request>* handled)
{
    QByteArray replies;
    int offset = 0;
    for (;;) {
        RelayProtocol::Request request;
        const RelayProtocol::Parse parsed = RelayProtocol::readRequest(stream, offset, request);
        if (parsed == RelayProtocol::Parse::NeedMore)
            return replies;
        if (parsed == RelayProtocol::Parse::Malformed)
            return replies + RelayProtocol::encodeReply({RelayProtocol::Status::BadRequest, 0});
        RelayProtocol::Reply reply{RelayProtocol::Status::Refused, 0};
        if (request.message == RelayProtocol::kShowYourself)
            reply = {RelayProtocol::Status::Handled, 0};
        else if (request.message == kAccepted || request.message == kOpensBox) {
            reply = {RelayProtocol::Status::Handled, resultOf(request)};
            handled->push_back(request);
        }
        replies += RelayProtocol::encodeReply(reply);
    }
}

bool sameCalls(const std::vector<RelayProtocol::Request>& a, const std::vector<RelayProtocol::Request>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].message != b[i].message || a[i].first != b[i].first || a[i].second != b[i].second)
            return false;
    return true;
}

UniqueFd connectTo(const QString& path)
{
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray native = path.toLocal8Bit();
    std::memcpy(address.sun_path, native.constData(), std::size_t(native.size()));
    if (!fd.valid() || ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        __builtin_trap();
    return fd;
}

void readAvailable(int fd, QByteArray& into)
{
    char chunk[4096];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got <= 0)
            return;
        into.append(chunk, int(got));
    }
}

// Writes `part` whole, letting the server read while the socket is full; false once the
// server has closed the connection.
bool sendAll(int fd, const QByteArray& part, QByteArray& replies)
{
    for (int sent = 0; sent < part.size();) {
        const ssize_t put =
            ::send(fd, part.constData() + sent, std::size_t(part.size() - sent), MSG_NOSIGNAL);
        if (put > 0) {
            sent += int(put);
            continue;
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        readAvailable(fd, replies);
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication application(*argc, *argv);
    return 0;
}

// The first byte cuts the rest into the pieces the sender writes, with the server's event
// loop run between them.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QTemporaryDir folder;
    if (!folder.isValid() || size == 0)
        return 0;
    const int piece = 1 + data[0] % 32;
    const QByteArray stream(reinterpret_cast<const char*>(data + 1), int(size - 1));
    std::vector<RelayProtocol::Request> expectedCalls;
    const QByteArray expected = expectedReplies(stream, &expectedCalls);

    InstanceServer server;
    std::vector<RelayProtocol::Request> calls;
    server.setRelay({kAccepted, kOpensBox},
                    [&calls](std::uint32_t message, std::uint32_t first, std::uint32_t second) {
                        const RelayProtocol::Request request{message, first, second};
                        calls.push_back(request);
                        if (message == kOpensBox)
                            QCoreApplication::processEvents();
                        return resultOf(request);
                    });
    if (!server.listen(folder.filePath(QStringLiteral("instance"))))
        __builtin_trap();
    UniqueFd connection = connectTo(server.socketPath());
    const int client = connection.get();

    QByteArray replies;
    for (int at = 0; at < stream.size(); at += piece) {
        const QByteArray part = stream.mid(at, piece);
        if (!sendAll(client, part, replies))
            break; // the server closed the connection after a malformed frame
        QCoreApplication::processEvents();
        readAvailable(client, replies);
    }
    const QDeadlineTimer deadline(10000);
    while (replies.size() < expected.size() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        readAvailable(client, replies);
    }
    QCoreApplication::processEvents();
    readAvailable(client, replies);
    connection.reset();

    // Every accepted request reached the handler once, in order; the sender got every answer
    // and nothing else.
    if (replies != expected || !sameCalls(calls, expectedCalls) || server.droppedSenders() != 0)
        __builtin_trap();
    return 0;
}
