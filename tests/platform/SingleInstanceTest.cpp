#include "SingleInstance.h"
#include "ChildProcess.h"
#include "FileText.h"
#include "PlatformTestSupport.h"
#include "RelayProtocol.h"
#include "RuntimeFolder.h"
#include "UniqueFd.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLocalSocket>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <QDeadlineTimer>

#include <algorithm>
#include <cstring>
#include <functional>
#include <future>
#include <map>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Runs the helper while this thread's event loop serves the instance socket;
// returns its exit code, or -1 when it has not ended by a generous deadline.
int runHelperServing(const QStringList& arguments)
{
    auto child = ChildProcess::start(kHelper, arguments);
    if (!child)
        return -1;
    QEventLoop loop;
    QSocketNotifier ended(child->exitNotifier(), QSocketNotifier::Read);
    QObject::connect(&ended, &QSocketNotifier::activated, &loop, &QEventLoop::quit);
    QTimer::singleShot(std::chrono::seconds(60), &loop, &QEventLoop::quit);
    if (child->isRunning())
        loop.exec();
    if (!child->waitForExit(std::chrono::milliseconds(0)))
        return -1;
    return child->exitCode().value_or(-1);
}

// A connection to the socket at `path` from this process; none when none could be made (errno
// says why).
UniqueFd connectTo(const QByteArray& path)
{
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd.valid())
        return fd;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.constData(), sizeof address.sun_path - 1);
    if (::connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        fd.reset(); // keeps errno
    return fd;
}

// Serves events until `done` holds or a generous deadline passed.
template <typename Condition> bool serveUntil(Condition done)
{
    QDeadlineTimer deadline(std::chrono::seconds(60));
    for (;;) {
        if (done())
            return true;
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
}

bool closedByServer(int fd)
{
    char byte = 0;
    return ::recv(fd, &byte, 1, MSG_DONTWAIT) == 0;
}

class SingleInstanceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_EQ(::chmod(QFile::encodeName(m_dir.path()).constData(), 0700), 0);
    }

    QString folder() const { return m_dir.path(); }
    QTemporaryDir m_dir;
};

} // namespace

TEST(RelayProtocol, FramesMatchTheirLayout)
{
    using namespace RelayProtocol;
    const QByteArray request = encodeRequest({0x4D2, 3, (200u << 16) | 100u});
    EXPECT_EQ(request, QByteArray("\x0C\x00"          // payload length 12
                                  "\xD2\x04\x00\x00"  // message 0x4D2
                                  "\x03\x00\x00\x00"  // first argument: page 3
                                  "\x64\x00\xC8\x00", // second: LOWORD 100, HIWORD 200
                                  14));
    EXPECT_EQ(encodeReply({Status::Refused, -1}), QByteArray("\x05\x00"          // payload length 5
                                                             "\x01"              // status refused
                                                             "\xFF\xFF\xFF\xFF", // result -1
                                                             7));

    // Split requests wait for the rest; requests are read where the last one ended, and the
    // buffer is left as it is; a wrong length is refused before any payload.
    QByteArray buffer = request.left(5);
    Request parsed;
    int offset = 0;
    EXPECT_EQ(readRequest(buffer, offset, parsed), Parse::NeedMore);
    EXPECT_EQ(offset, 0);
    buffer += request.mid(5) + request.left(1);
    ASSERT_EQ(readRequest(buffer, offset, parsed), Parse::Complete);
    EXPECT_EQ(parsed.message, 0x4D2u);
    EXPECT_EQ(parsed.second, (200u << 16) | 100u);
    EXPECT_EQ(offset, 14);
    EXPECT_EQ(buffer.size(), 15);
    EXPECT_EQ(readRequest(buffer, offset, parsed), Parse::NeedMore);
    buffer += QByteArray("\xFF", 1);
    EXPECT_EQ(readRequest(buffer, offset, parsed), Parse::Malformed);
    EXPECT_EQ(offset, 14);

    EXPECT_FALSE(decodeReply(QByteArray("\x05\x00\x07\x00\x00\x00\x00", 7))); // unknown status
    EXPECT_FALSE(decodeReply(QByteArray("\x05\x00\x00", 3)));
}

TEST_F(SingleInstanceTest, ASecondInstanceShowsTheFirstAndStandsDown)
{
    SingleInstance first(QStringLiteral("Corvane"), folder());
    ASSERT_EQ(first.acquire(), SingleInstance::Role::First) << first.error().toStdString();

    struct stat info
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(first.socketPath()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    int shown = 0;
    QObject::connect(first.server(), &InstanceServer::activationRequested, [&] { ++shown; });
    EXPECT_EQ(runHelperServing({QStringLiteral("instance"), folder(), QStringLiteral("Corvane")}), 11);
    EXPECT_EQ(shown, 1);
}

TEST_F(SingleInstanceTest, TheLockIsFreedWithTheFirstInstance)
{
    {
        SingleInstance first(QStringLiteral("Corvane"), folder());
        ASSERT_EQ(first.acquire(), SingleInstance::Role::First);
    }
    // A stale socket file from the ended instance is replaced.
    EXPECT_EQ(runHelperServing({QStringLiteral("instance"), folder(), QStringLiteral("Corvane")}), 10);
}

TEST_F(SingleInstanceTest, RelayedMessagesReachOnlyTheAcceptedHandler)
{
    SingleInstance first(QStringLiteral("Corvane"), folder());
    ASSERT_EQ(first.acquire(), SingleInstance::Role::First);
    std::vector<std::array<std::uint32_t, 3>> handled;
    first.server()->setRelay({0x4D2, 0x4D3, 0x4D5, 0x608},
                             [&](std::uint32_t m, std::uint32_t a, std::uint32_t b) {
                                 handled.push_back({m, a, b});
                                 return 42;
                             });

    const QString out = folder() + QStringLiteral("/reply");
    struct
    {
        const char* message;
        const char* reply;
    } cases[] = {
        {"0x4D2", "0 42"}, // accepted: handled, the handler's result comes back
        {"0x4D4", "1 0"},  // not relayed: refused
        {"0x10", "1 0"},   // WM_CLOSE from outside: refused
    };
    for (const auto& c : cases) {
        ASSERT_EQ(
            runHelperServing({QStringLiteral("send"), first.socketPath(), out, QString::fromLatin1(c.message),
                              QStringLiteral("3"), QStringLiteral("0x00C80064")}),
            0);
        EXPECT_EQ(readText(out), QString::fromLatin1(c.reply)) << c.message;
    }
    ASSERT_EQ(handled.size(), 1u);
    EXPECT_EQ(handled[0], (std::array<std::uint32_t, 3>{0x4D2, 3, 0x00C80064}));
}

TEST_F(SingleInstanceTest, ConnectionsOfAnotherUserAreRefused)
{
    SingleInstance first(QStringLiteral("Corvane"), folder());
    ASSERT_EQ(first.acquire(), SingleInstance::Role::First);
    bool called = false;
    first.server()->setRelay({0x4D2}, [&](std::uint32_t, std::uint32_t, std::uint32_t) {
        called = true;
        return 0;
    });
    // The helper runs as this user; a server that allows only another user must drop it.
    first.server()->setAllowedUser(::geteuid() + 1);

    const QString out = folder() + QStringLiteral("/reply");
    ASSERT_EQ(runHelperServing({QStringLiteral("send"), first.socketPath(), out, QStringLiteral("0x4D2"),
                                QStringLiteral("0"), QStringLiteral("0")}),
              0);
    EXPECT_EQ(readText(out), QStringLiteral("unreachable"));
    EXPECT_EQ(first.server()->refusedPeers(), 1);
    EXPECT_FALSE(called);
}

TEST_F(SingleInstanceTest, ASenderThatNeverReadsItsRepliesIsDisconnected)
{
    SingleInstance first(QStringLiteral("Corvane"), folder());
    ASSERT_EQ(first.acquire(), SingleInstance::Role::First);
    int handled = 0;
    first.server()->setRelay({0x608},
                             [&](std::uint32_t, std::uint32_t, std::uint32_t) { return ++handled, 0; });

    // Many times the replies any socket buffer holds; the sender writes and never reads.
    constexpr int kRequests = 400000;
    const QByteArray path = QFile::encodeName(first.socketPath());
    auto sender = std::async(std::launch::async, [path] {
        const UniqueFd fd = connectTo(path);
        if (!fd.valid())
            return -1;
        const QByteArray request = RelayProtocol::encodeRequest({0x608, 0, 0});
        QByteArray burst;
        for (int i = 0; i < 1000; ++i)
            burst += request;
        int sent = 0;
        while (sent < kRequests) {
            if (::send(fd.get(), burst.constData(), static_cast<size_t>(burst.size()), MSG_NOSIGNAL) !=
                burst.size())
                break; // disconnected by the server
            sent += 1000;
        }
        return sent;
    });
    QDeadlineTimer deadline(std::chrono::seconds(120));
    while (sender.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready &&
           !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    ASSERT_EQ(sender.wait_for(std::chrono::milliseconds(0)), std::future_status::ready);
    EXPECT_LT(sender.get(), kRequests) << "the sender was cut off before it sent everything";
    EXPECT_EQ(first.server()->droppedSenders(), 1);
    EXPECT_LT(handled, kRequests);
}

TEST_F(SingleInstanceTest, OnlyAPrivateFolderIsUsed)
{
    EXPECT_TRUE(isPrivateFolder(folder()));

    const QString open = folder() + QStringLiteral("/open");
    ASSERT_TRUE(QDir().mkdir(open));
    ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 0755), 0);
    QString error;
    EXPECT_FALSE(isPrivateFolder(open, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("other users")));

    const QString link = folder() + QStringLiteral("/link");
    ASSERT_TRUE(QFile::link(folder(), link));
    EXPECT_FALSE(isPrivateFolder(link));

    SingleInstance refused(QStringLiteral("Corvane"), open);
    EXPECT_EQ(refused.acquire(), SingleInstance::Role::Failed);
    EXPECT_FALSE(refused.error().isEmpty());
}

// One client holding many connections: those past its limit are closed as they come, the
// ones within it are served, the socket stays, and other senders are still answered.
TEST_F(SingleInstanceTest, ConnectionsPastAPeersLimitAreRefusedAndTheListenerStays)
{
    SingleInstance first(QStringLiteral("Corvane"), folder());
    ASSERT_EQ(first.acquire(), SingleInstance::Role::First);
    first.server()->setRelay({0x4D2}, [](std::uint32_t, std::uint32_t, std::uint32_t) { return 7; });
    first.server()->setMaxConnectionsPerPeer(3);

    std::vector<UniqueFd> clients;
    for (int i = 0; i < 6; ++i) {
        clients.push_back(connectTo(QFile::encodeName(first.socketPath())));
        ASSERT_TRUE(clients.back().valid());
    }
    ASSERT_TRUE(serveUntil([&] { return first.server()->refusedConnections() == 3; }));
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(closedByServer(clients[std::size_t(i)].get()), i >= 3) << i;
    EXPECT_TRUE(QFile::exists(first.socketPath()));

    // A connection within the limit is served.
    const QByteArray request = RelayProtocol::encodeRequest({0x4D2, 0, 0});
    ASSERT_EQ(::send(clients[0].get(), request.constData(), std::size_t(request.size()), MSG_NOSIGNAL),
              request.size());
    char reply[64];
    ssize_t got = 0;
    ASSERT_TRUE(serveUntil(
        [&] { return got > 0 || (got = ::recv(clients[0].get(), reply, sizeof reply, MSG_DONTWAIT)) > 0; }));
    clients.clear();

    const QString out = folder() + QStringLiteral("/reply");
    ASSERT_EQ(runHelperServing({QStringLiteral("send"), first.socketPath(), out, QStringLiteral("0x4D2"),
                                QStringLiteral("0"), QStringLiteral("0")}),
              0);
    EXPECT_EQ(readText(out), QStringLiteral("0 7"));
}

// The process runs out of descriptors while connections wait: accepting pauses and is tried
// again, the socket file and the listener stay, and once descriptors are free again a sender
// is answered.
TEST_F(SingleInstanceTest, RunningOutOfDescriptorsPausesAcceptingAndKeepsTheListener)
{
    SingleInstance first(QStringLiteral("Corvane"), folder());
    ASSERT_EQ(first.acquire(), SingleInstance::Role::First);
    first.server()->setRelay({0x4D2}, [](std::uint32_t, std::uint32_t, std::uint32_t) { return 7; });
    const QByteArray path = QFile::encodeName(first.socketPath());

    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    const auto openDescriptors = [] { return QDir(QStringLiteral("/proc/self/fd")).count(); };
    rlimit lowered = saved;
    lowered.rlim_cur = rlim_t(openDescriptors() + 8);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
    // Every descriptor left goes to a waiting connection; the server has none to accept with.
    std::vector<UniqueFd> clients;
    UniqueFd fd;
    while (clients.size() < 64 && (fd = connectTo(path)).valid())
        clients.push_back(std::move(fd));
    const int lastError = errno;
    const bool paused = serveUntil([&] { return first.server()->acceptFailures() > 0; });
    const bool socketStayed = QFile::exists(first.socketPath());
    const bool connected = !clients.empty();
    clients.clear();
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
    ASSERT_TRUE(connected);
    ASSERT_EQ(lastError, EMFILE);
    EXPECT_TRUE(paused);
    EXPECT_TRUE(socketStayed);

    const QString out = folder() + QStringLiteral("/reply");
    ASSERT_EQ(runHelperServing({QStringLiteral("send"), first.socketPath(), out, QStringLiteral("0x4D2"),
                                QStringLiteral("0"), QStringLiteral("0")}),
              0);
    EXPECT_EQ(readText(out), QStringLiteral("0 7"));
}

// A sender's malformed frame ends its connection: one bad-request reply, then nothing it
// sent is served, also what came while a handler's box was open (kept apart from the bytes
// being served). Requests: u16 12, u32 message, u32 first, u32 second; replies: u16 5,
// u8 status, i32 result.
TEST_F(SingleInstanceTest, NothingASenderSentAfterAMalformedFrameIsServed)
{
    const QByteArray openBox("\x0c\x00"
                             "\xd2\x04\x00\x00"
                             "\x01\x00\x00\x00"
                             "\x02\x00\x00\x00",
                             14);
    const QByteArray malformedStart("\x00\x00", 2);
    const struct
    {
        const char* name;
        QByteArray duringBox;
    } cases[] = {
        {"a whole request", QByteArray("\x0c\x00"
                                       "\xd3\x04\x00\x00"
                                       "\x00\x00\x00\x00"
                                       "\x00\x00\x00\x00",
                                       14)},
        {"another malformed frame", QByteArray("\x00\x00\x0c\x00", 4)},
    };
    const QByteArray expected("\x05\x00"
                              "\x00"
                              "\x07\x00\x00\x00" // handled, 7
                              "\x05\x00"
                              "\x02"
                              "\x00\x00\x00\x00", // bad request
                              14);
    for (const auto& c : cases) {
        SingleInstance first(QStringLiteral("Corvane"), folder());
        ASSERT_EQ(first.acquire(), SingleInstance::Role::First);
        const UniqueFd client = connectTo(QFile::encodeName(first.socketPath()));
        ASSERT_TRUE(client.valid());
        std::vector<std::uint32_t> handled;
        first.server()->setRelay({0x4D2, 0x4D3}, [&](std::uint32_t message, std::uint32_t, std::uint32_t) {
            handled.push_back(message);
            if (message == 0x4D2) {
                // The box is open while the sender goes on; the server has read it once the
                // socket's readyRead reached this later connection.
                auto* socket = first.server()->findChild<QLocalSocket*>();
                bool read = false;
                if (socket)
                    QObject::connect(socket, &QLocalSocket::readyRead, socket, [&read] { read = true; });
                ::send(client.get(), c.duringBox.constData(), std::size_t(c.duringBox.size()), MSG_NOSIGNAL);
                EXPECT_TRUE(socket && serveUntil([&] { return read; })) << c.name;
            }
            return 7;
        });
        const QByteArray sent = openBox + malformedStart;
        ASSERT_EQ(::send(client.get(), sent.constData(), std::size_t(sent.size()), MSG_NOSIGNAL),
                  sent.size());

        QByteArray replies;
        bool closed = false;
        ASSERT_TRUE(serveUntil([&] {
            char chunk[64];
            const ssize_t got = ::recv(client.get(), chunk, sizeof chunk, MSG_DONTWAIT);
            if (got > 0)
                replies.append(chunk, int(got));
            closed = got == 0;
            return closed;
        })) << c.name;
        EXPECT_EQ(replies.toHex().toStdString(), expected.toHex().toStdString()) << c.name;
        EXPECT_EQ(handled, std::vector<std::uint32_t>{0x4D2}) << c.name;
    }
}

// The lock is held by an instance that never answers (hung, or not listening): a later one
// does not take that for a hand-over, and says so.
TEST_F(SingleInstanceTest, AnInstanceThatNeverAnswersIsNotTakenForAHandOver)
{
    QFile lock(folder() + QStringLiteral("/Corvane.lock"));
    ASSERT_TRUE(lock.open(QIODevice::ReadWrite));
    ASSERT_EQ(::flock(lock.handle(), LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(runHelperServing(
                  {QStringLiteral("instance"), folder(), QStringLiteral("Corvane"), QStringLiteral("300")}),
              13);

    SingleInstance second(QStringLiteral("Corvane"), folder(), std::chrono::milliseconds(300));
    EXPECT_EQ(second.acquire(), SingleInstance::Role::NoAnswer);
    EXPECT_TRUE(second.error().contains(second.socketPath())) << second.error().toStdString();
}

namespace {

// Sets an environment variable (or unsets it, for a null value) for one scope.
class ScopedEnvironment
{
public:
    ScopedEnvironment(const char* name, const QByteArray& value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~ScopedEnvironment()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

} // namespace

// Without XDG_RUNTIME_DIR the instance folder is in the user's own cache folder, where no
// other user can make it first; one that is there already and is a link, or open to others,
// is refused with its name.
TEST_F(SingleInstanceTest, WithoutARuntimeFolderTheInstanceFolderIsTheUsersOwn)
{
    const QString cache = folder() + QStringLiteral("/cache");
    const QString expected = cache + QStringLiteral("/led-display");
    const QByteArray native = QFile::encodeName(expected);
    ScopedEnvironment runtime("XDG_RUNTIME_DIR", QByteArray());
    ScopedEnvironment cacheHome("XDG_CACHE_HOME", QFile::encodeName(cache));

    QString error;
    EXPECT_EQ(privateRuntimeFolder(&error), expected) << error.toStdString();
    struct stat info
    {
    };
    ASSERT_EQ(::lstat(native.constData(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(privateRuntimeFolder(), expected) << "made once, used again";

    ASSERT_EQ(::rmdir(native.constData()), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(folder()).constData(), native.constData()), 0);
    error.clear();
    EXPECT_TRUE(privateRuntimeFolder(&error).isEmpty());
    EXPECT_TRUE(error.contains(expected)) << error.toStdString();

    ASSERT_EQ(::unlink(native.constData()), 0);
    ASSERT_EQ(::mkdir(native.constData(), 0700), 0);
    ASSERT_EQ(::chmod(native.constData(), 0755), 0);
    error.clear();
    EXPECT_TRUE(privateRuntimeFolder(&error).isEmpty());
    EXPECT_TRUE(error.contains(expected)) << error.toStdString();
}

namespace {

// Writes `bytes` whole on a blocking socket; false once the peer has closed the connection.
bool sendWhole(int fd, const QByteArray& bytes)
{
    for (qint64 sent = 0; sent < bytes.size();) {
        const ssize_t put =
            ::send(fd, bytes.constData() + sent, std::size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (put <= 0)
            return false;
        sent += put;
    }
    return true;
}

QByteArray requests(std::uint32_t message, int count)
{
    const QByteArray one = RelayProtocol::encodeRequest({message, 0, 0});
    return one.repeated(count);
}

// A relay whose message 0x4D2 opens a "box": a nested event loop that runs `duringBox` and
// serves events until it returns true. Counts the requests of each message it handles.
class RelayUnderABox : public SingleInstanceTest
{
protected:
    void SetUp() override
    {
        SingleInstanceTest::SetUp();
        m_first = std::make_unique<SingleInstance>(QStringLiteral("Corvane"), folder());
        ASSERT_EQ(m_first->acquire(), SingleInstance::Role::First);
        server()->setRelay({0x4D2, 0x4D3}, [this](std::uint32_t message, std::uint32_t, std::uint32_t) {
            ++m_handled[message];
            if (message == 0x4D2 && m_duringBox) {
                auto done = std::move(m_duringBox);
                EXPECT_TRUE(serveUntil(done)) << "the box's condition never held";
            }
            return 7;
        });
        m_opener = connectTo(QFile::encodeName(server()->socketPath()));
        ASSERT_TRUE(m_opener.valid());
    }

    InstanceServer* server() const { return m_first->server(); }
    // Sends the request that opens the box and waits for its reply.
    bool openBox(std::function<bool()> duringBox)
    {
        m_duringBox = std::move(duringBox);
        if (!sendWhole(m_opener.get(), RelayProtocol::encodeRequest({0x4D2, 0, 0})))
            return false;
        return receive(m_opener.get(), 1);
    }
    // Waits until `count` more replies arrived on `fd`.
    bool receive(int fd, int count)
    {
        QByteArray replies;
        return serveUntil([&] {
            char chunk[4096];
            const ssize_t got = ::recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
            if (got > 0)
                replies.append(chunk, int(got));
            return replies.size() >= count * RelayProtocol::kReplySize;
        });
    }

    std::unique_ptr<SingleInstance> m_first;
    std::function<bool()> m_duringBox;
    std::map<std::uint32_t, int> m_handled;
    UniqueFd m_opener;
};

} // namespace

// Senders that write while a relayed request's box is open and then go away leave nothing
// behind: nobody waits for the answers, so their requests are neither kept nor served.
TEST_F(RelayUnderABox, WhatAGoneSenderLeftIsDropped)
{
    constexpr int kSenders = 8;
    constexpr int kEach = 1000;
    const QByteArray path = QFile::encodeName(server()->socketPath());
    std::vector<UniqueFd> senders;
    bool left = false;
    ASSERT_TRUE(openBox([&] {
        if (!left && senders.empty()) {
            for (int i = 0; i < kSenders; ++i) {
                senders.push_back(connectTo(path));
                if (!senders.back().valid() || !sendWhole(senders.back().get(), requests(0x4D3, kEach)))
                    ADD_FAILURE() << "sender " << i << " could not send";
            }
        }
        // Once the server has read what they sent, they go.
        if (!left && server()->waitingRequests() == kSenders * kEach) {
            senders.clear();
            left = true;
        }
        // The server has seen them go.
        return left && server()->openConnections() == 1 && server()->waitingRequests() == 0;
    }));
    // The opener's next request is answered after everything that waited before it.
    ASSERT_TRUE(sendWhole(m_opener.get(), RelayProtocol::encodeRequest({0x4D3, 0, 0})));
    ASSERT_TRUE(receive(m_opener.get(), 1));
    EXPECT_EQ(m_handled[0x4D3], 1) << "requests of senders that went away were served";
}

// Senders that stay while a box is open may together leave no more than the bound waiting:
// the ones that hold the most are disconnected.
TEST_F(RelayUnderABox, WhatWaitsOverAllConnectionsIsBounded)
{
    constexpr int kSenders = 6;
    // Each under what one connection may leave waiting; together far over the bound set.
    const QByteArray burst = requests(0x4D3, 600 * 1024 / RelayProtocol::kRequestSize);
    constexpr int kBound = 1024 * 1024;
    server()->setMaxWaitingBytes(kBound);
    const QByteArray path = QFile::encodeName(server()->socketPath());
    std::vector<UniqueFd> senders;
    std::vector<std::future<bool>> sent;
    int dropped = 0;
    qint64 waitingBytes = 0;
    ASSERT_TRUE(openBox([&] {
        if (senders.empty()) {
            for (int i = 0; i < kSenders; ++i) {
                senders.push_back(connectTo(path));
                const int fd = senders.back().get();
                sent.push_back(std::async(std::launch::async, [fd, &burst] { return sendWhole(fd, burst); }));
            }
        }
        for (auto& s : sent)
            if (s.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
                return false;
        // Everything was sent or cut off; what waits now is what the box has let pile up.
        dropped = server()->droppedSenders();
        waitingBytes = qint64(server()->waitingRequests()) * RelayProtocol::kRequestSize;
        return true;
    }));
    for (auto& s : sent)
        s.get();
    senders.clear();
    EXPECT_GE(dropped, 3);
    EXPECT_LE(waitingBytes, kBound);
}

// Many requests waiting behind a box are served a slice at a time after it: the event loop
// runs between slices, and a close (which takes the handler away) ends the serving.
TEST_F(RelayUnderABox, TheServingAfterABoxLetsACloseIn)
{
    constexpr int kWaiting = 2000;
    const QByteArray path = QFile::encodeName(server()->socketPath());
    const UniqueFd sender = connectTo(path);
    ASSERT_TRUE(sender.valid());
    int handledWhenTheLoopRan = -1;
    ASSERT_TRUE(openBox([&] {
        if (handledWhenTheLoopRan == -1) {
            handledWhenTheLoopRan = -2;
            EXPECT_TRUE(sendWhole(sender.get(), requests(0x4D3, kWaiting)));
        }
        if (server()->waitingRequests() < kWaiting)
            return false;
        // The first thing the event loop runs once the box has closed: a close.
        if (handledWhenTheLoopRan == -2) {
            handledWhenTheLoopRan = -3;
            QTimer::singleShot(0, server(), [&] {
                handledWhenTheLoopRan = m_handled[0x4D3];
                server()->setRelay({}, {});
            });
        }
        return true;
    }));
    ASSERT_TRUE(receive(sender.get(), kWaiting));
    EXPECT_GE(handledWhenTheLoopRan, 0);
    EXPECT_LT(handledWhenTheLoopRan, kWaiting) << "every waiting request was served before the close";
    EXPECT_EQ(m_handled[0x4D3], handledWhenTheLoopRan) << "served after the close";
}

// A later instance is answered while a relayed request's box is open: it needs no handler, and
// the running instance is not hung.
TEST_F(RelayUnderABox, ALaterInstanceIsAnsweredWhileABoxIsOpen)
{
    int exitCode = -1;
    ASSERT_TRUE(openBox([&] {
        exitCode = runHelperServing({QStringLiteral("instance"), folder(), QStringLiteral("Corvane")});
        return true;
    }));
    EXPECT_EQ(exitCode, 11);
}

// Many processes, each within its own limit, cannot take the descriptors the program needs for
// its files: the connections are bounded as a whole, well under the process's limit.
TEST_F(SingleInstanceTest, ConnectionsAreBoundedAsAWholeWellUnderTheDescriptorLimit)
{
    SingleInstance first(QStringLiteral("Corvane"), folder());
    ASSERT_EQ(first.acquire(), SingleInstance::Role::First);
    InstanceServer* server = first.server();
    server->setMaxConnectionsPerPeer(16);
    constexpr int kProcesses = 5;
    std::vector<std::unique_ptr<ChildProcess>> holders;
    for (int i = 0; i < kProcesses; ++i) {
        holders.push_back(
            ChildProcess::start(kHelper, {QStringLiteral("hold"), first.socketPath(), QStringLiteral("16")}));
        ASSERT_TRUE(holders.back());
    }

    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    const auto openDescriptors = [] { return int(QDir(QStringLiteral("/proc/self/fd")).count()); };
    rlimit lowered = saved;
    lowered.rlim_cur = rlim_t(openDescriptors() + 64);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
    const bool settled = serveUntil([&] {
        return server->acceptFailures() > 0 ||
               server->openConnections() + server->refusedConnections() == kProcesses * 16;
    });
    // What a close needs to save its files is still there.
    std::vector<UniqueFd> files;
    for (int i = 0; i < 16; ++i)
        files.emplace_back(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    const bool filesOpened =
        std::all_of(files.begin(), files.end(), [](const UniqueFd& fd) { return fd.valid(); });
    files.clear();
    const int open = server->openConnections();
    const int limit = server->connectionLimit();
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
    for (auto& holder : holders) {
        holder->kill();
        holder->waitForExit(std::chrono::seconds(30));
    }

    EXPECT_TRUE(settled);
    EXPECT_EQ(server->acceptFailures(), 0);
    EXPECT_LE(open, limit);
    EXPECT_LE(limit, int(lowered.rlim_cur / 4));
    EXPECT_TRUE(filesOpened);
}

namespace {

// The server's connection of the one sender that is connected, if any.
QLocalSocket* connectedSocket(const InstanceServer& server)
{
    for (QLocalSocket* socket : server.findChildren<QLocalSocket*>())
        if (socket->state() == QLocalSocket::ConnectedState)
            return socket;
    return nullptr;
}

} // namespace

// A sender that floods requests and leaves without reading a reply: at its first request, while
// its unread replies pile up, and just as its next reply would pass what a connection may leave
// unread (the server then finds it gone while it hands that reply over). Wherever it leaves, it
// is forgotten there with what it left waiting, and the next sender is served.
TEST_F(SingleInstanceTest, ASenderThatFloodsAndLeavesWithoutReadingIsForgottenWhereverItLeaves)
{
    SingleInstance first(QStringLiteral("Corvane"), folder());
    ASSERT_EQ(first.acquire(), SingleInstance::Role::First);
    InstanceServer* server = first.server();
    const QByteArray path = QFile::encodeName(server->socketPath());
    constexpr qint64 kUnreadBound = InstanceServer::MaxPendingReplies * RelayProtocol::kReplySize;
    // As many requests as one connection may leave waiting: 74,898.
    constexpr int kFlood = InstanceServer::MaxUnservedBytes / RelayProtocol::kRequestSize;
    const QByteArray flood = requests(0x608, kFlood);
    const struct
    {
        const char* when;
        qint64 unreadReplyBytes; // it leaves once its connection holds more unsent replies
    } cases[] = {
        {"at its first request", -1},
        {"while its replies pile up", kUnreadBound / 2},
        {"as its next reply passes the bound", kUnreadBound - RelayProtocol::kReplySize},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        UniqueFd sender = connectTo(path);
        ASSERT_TRUE(sender.valid());
        bool left = false;
        int served = 0;
        server->setRelay({0x608}, [&](std::uint32_t, std::uint32_t, std::uint32_t) {
            ++served;
            const QLocalSocket* connection = connectedSocket(*server);
            if (!left && connection && connection->bytesToWrite() > c.unreadReplyBytes) {
                ::shutdown(sender.get(), SHUT_RDWR); // as a close: nothing more is read or sent
                left = true;
            }
            return 0;
        });
        qint64 sent = 0;
        const bool forgotten = serveUntil([&] {
            while (!left && sent < flood.size()) {
                const ssize_t put = ::send(sender.get(), flood.constData() + sent,
                                           std::size_t(flood.size() - sent), MSG_DONTWAIT | MSG_NOSIGNAL);
                if (put <= 0)
                    break;
                sent += put;
            }
            return left && server->openConnections() == 0 && server->waitingRequests() == 0;
        });
        sender.reset();
        EXPECT_TRUE(left) << "the sender never got to leave: " << sent << " bytes sent";
        EXPECT_TRUE(forgotten);
        EXPECT_LT(served, kFlood) << "what it left waiting was served";
        EXPECT_EQ(server->droppedSenders(), 0) << "it left by itself";

        server->setRelay({0x608}, [](std::uint32_t, std::uint32_t, std::uint32_t) { return 5; });
        const QString out = folder() + QStringLiteral("/reply");
        ASSERT_EQ(runHelperServing({QStringLiteral("send"), server->socketPath(), out,
                                    QStringLiteral("0x608"), QStringLiteral("0"), QStringLiteral("0")}),
                  0);
        EXPECT_EQ(readText(out), QStringLiteral("0 5"));
    }
}

// The handler's owner may take the relay away while the handler runs (the frame closes under
// the handler's box): the running handler, and what it holds, stay until it returns.
TEST_F(SingleInstanceTest, AHandlerMayTakeTheRelayAwayWhileItRuns)
{
    SingleInstance first(QStringLiteral("Corvane"), folder());
    ASSERT_EQ(first.acquire(), SingleInstance::Role::First);
    InstanceServer* server = first.server();
    server->setRelay({0x4D2}, [server, held = QStringLiteral("held by the handler")](
                                  std::uint32_t, std::uint32_t, std::uint32_t) {
        server->setRelay({}, {});
        return std::int32_t(held.size());
    });
    const QString out = folder() + QStringLiteral("/reply");
    const QStringList send{QStringLiteral("send"),  server->socketPath(), out,
                           QStringLiteral("0x4D2"), QStringLiteral("0"),  QStringLiteral("0")};
    ASSERT_EQ(runHelperServing(send), 0);
    EXPECT_EQ(readText(out), QStringLiteral("0 19"));
    ASSERT_EQ(runHelperServing(send), 0);
    EXPECT_EQ(readText(out), QStringLiteral("1 0")) << "served after the relay was taken away";
}
