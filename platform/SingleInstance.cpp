/*
 * Works out whether this process is the first instance or a later one. acquire checks the name,
 * settles the folder, then takes a non-blocking exclusive flock on "<name>.lock". The holder keeps
 * that lock in m_lockFd and listens on the socket through InstanceServer. A process that finds the
 * lock taken keeps sending the running instance a show-yourself request until the patience runs
 * out. socketPath is built from m_folder, so it points at the right place only after acquire has
 * settled the folder.
 */
#include "SingleInstance.h"

#include "RelayClient.h"
#include "RuntimeFolder.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

SingleInstance::SingleInstance(QString name, QString folder, std::chrono::milliseconds patience)
    : m_name(std::move(name)), m_folder(std::move(folder)), m_patience(patience)
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::socketPath() const
{
    return m_folder + QLatin1Char('/') + m_name + QStringLiteral(".socket");
}

SingleInstance::Role SingleInstance::acquire()
{
    // A slash would let the lock and socket names leave the folder.
    if (m_name.isEmpty() || m_name.contains(QLatin1Char('/'))) {
        m_error = QStringLiteral("\"%1\" is not a valid instance name").arg(m_name);
        return Role::Failed;
    }
    // A folder that fails the check is cleared, so the one empty test below covers both failures.
    // The called function has already filled m_error.
    if (m_folder.isEmpty())
        m_folder = privateRuntimeFolder(&m_error);
    else if (!isPrivateFolder(m_folder, &m_error))
        m_folder.clear();
    if (m_folder.isEmpty())
        return Role::Failed;

    const QByteArray lockPath =
        QFile::encodeName(m_folder + QLatin1Char('/') + m_name + QStringLiteral(".lock"));
    // O_NOFOLLOW refuses a symbolic link at the lock path. O_CLOEXEC keeps child processes from
    // inheriting the descriptor, and with it the lock.
    m_lockFd.reset(::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!m_lockFd.valid()) {
        m_error =
            QStringLiteral("cannot open the lock file: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return Role::Failed;
    }
    if (::flock(m_lockFd.get(), LOCK_EX | LOCK_NB) != 0) {
        const int lockError = errno;
        // The losing process holds neither the descriptor nor the lock.
        m_lockFd.reset();
        if (lockError != EWOULDBLOCK) {
            m_error = QStringLiteral("cannot lock: %1").arg(QString::fromLocal8Bit(std::strerror(lockError)));
            return Role::Failed;
        }
        // The first instance may not be listening yet: try again within a bounded time.
        QElapsedTimer elapsed;
        elapsed.start();
        const qint64 patienceMs = m_patience.count();
        // Each attempt gets only the time left, never below zero. Example: with patience 3000 and
        // 2950 ms gone, the send may take 50 ms.
        while (!RelayClient::send(
            socketPath(), RelayProtocol::Request{RelayProtocol::kShowYourself, 0, 0},
            std::chrono::milliseconds(std::max<qint64>(0, patienceMs - elapsed.elapsed())))) {
            // This gives up when one more 100 ms pause would reach the patience. In the example
            // above, 2950 + 100 >= 3000 returns NoAnswer.
            if (elapsed.elapsed() + 100 >= patienceMs) {
                m_error = QStringLiteral("the running instance (%1) did not answer within %2 ms")
                              .arg(socketPath())
                              .arg(patienceMs);
                return Role::NoAnswer;
            }
            QThread::msleep(100);
        }
        return Role::Second;
    }

    // The server starts only once the lock is held, so at most one process listens on the socket.
    m_server = std::make_unique<InstanceServer>();
    if (!m_server->listen(socketPath(), &m_error)) {
        m_server.reset();
        return Role::Failed;
    }
    return Role::First;
}
