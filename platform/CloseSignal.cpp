/*
 * Turns SIGTERM and SIGINT into the `requested` Qt signal. Once the signals are blocked, a
 * non-blocking signalfd receives them, and a QSocketNotifier on it calls readSignals from the
 * event loop. readSignals drains every pending record and emits only the first signal number; with
 * no receiver connected, it hands the signal back to its default action.
 */
#include "CloseSignal.h"

#include "PlatformLog.h"

#include <QMetaMethod>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <pthread.h>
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

// Ends the process as `signal` does by default.
[[noreturn]] void endBySignal(int signal)
{
    std::signal(signal, SIG_DFL);
    // A blocked signal only stays pending, so raise could not end the process until it is
    // unblocked here.
    CloseSignal::unblockInThisThread();
    ::raise(signal);
    // Only when the signal could not end the process: the status a shell gives such an end.
    ::_exit(128 + signal);
}

} // namespace

void CloseSignal::blockInThisProcess()
{
    const sigset_t set = closeSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void CloseSignal::unblockInThisThread()
{
    const sigset_t set = closeSignals();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

CloseSignal::CloseSignal(QObject* parent) : QObject(parent)
{
    const sigset_t set = closeSignals();
    // signalfd only queues signals that are blocked; unblocked ones still take their default
    // action instead of reaching the descriptor.
    m_fd.reset(::signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC));
    if (!m_fd.valid()) {
        qCWarning(lcSignals) << "close requests by signal cannot be read:" << std::strerror(errno);
        return;
    }
    m_notifier = new QSocketNotifier(m_fd.get(), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &CloseSignal::readSignals);
}

CloseSignal::~CloseSignal() = default;

void CloseSignal::readSignals()
{
    // Several signals that came together ask for one close.
    int first = 0;
    signalfd_siginfo info{};
    // Reads until the non-blocking descriptor has nothing left, so no record is left over for the
    // next notification.
    while (::read(m_fd.get(), &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
        if (first == 0)
            first = static_cast<int>(info.ssi_signo);
    }
    if (first == 0)
        return;
    if (!isSignalConnected(QMetaMethod::fromSignal(&CloseSignal::requested))) {
        qCInfo(lcSignals) << "close signal" << first << "with nothing to close: the process ends by it";
        endBySignal(first);
    }
    qCInfo(lcSignals) << "close requested by signal" << first;
    emit requested(first);
}
