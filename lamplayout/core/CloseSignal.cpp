/*
 * Delivers SIGTERM and SIGINT as a Qt signal. blockInThisProcess keeps them pending instead of
 * letting them kill the process, and the constructor opens a signalfd for the same set and watches
 * it with a QSocketNotifier on the event loop.
 */
#include "CloseSignal.h"

#include "PelmarkLog.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {

sigset_t closeSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    return set;
}

} // namespace

void CloseSignal::blockInThisProcess()
{
    const sigset_t set = closeSignals();
    // pthread_sigmask changes only the calling thread's mask; threads started afterwards inherit
    // it.
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

CloseSignal::CloseSignal(QObject* parent) : QObject(parent)
{
    const sigset_t set = closeSignals();
    m_fd = ::signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
    // On failure the object stays inert, and isListening() reports false.
    if (m_fd < 0) {
        qCWarning(lcPelmarkWindow) << "close requests by signal cannot be read:" << std::strerror(errno);
        return;
    }
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        signalfd_siginfo info{};
        // The non-blocking descriptor is drained of every queued signal, so the notifier does not
        // fire again for them, and one emit then covers the whole batch.
        while (::read(m_fd, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
        }
        emit requested();
    });
}

CloseSignal::~CloseSignal()
{
    if (m_fd >= 0)
        ::close(m_fd);
}
