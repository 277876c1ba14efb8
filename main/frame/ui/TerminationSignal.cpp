/*
 * Uses a self-pipe: the signal handler writes one byte into a non-blocking pipe, and a notifier on
 * the read end drains it on the GUI thread and emits requested. The pipe is global so the handler
 * can reach it.
 */
#include "TerminationSignal.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int g_pipe[2] = {-1, -1};

extern "C" void onTermination(int)
{
    const char byte = 1;
    // Nothing to do when the pipe is full: a close is already pending.
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
}

} // namespace

TerminationSignal::TerminationSignal(QObject* parent) : QObject(parent)
{
    // A second object, or a failed pipe2, leaves m_notifier null; isInstalled then reports false
    // and the destructor touches nothing.
    if (g_pipe[0] >= 0 || ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        char buffer[16];
        // Reading until the pipe is empty turns a burst of signals into one emission.
        while (::read(g_pipe[0], buffer, sizeof buffer) > 0) {
        }
        emit requested();
    });
    struct sigaction action
    {
    };
    action.sa_handler = onTermination;
    sigemptyset(&action.sa_mask);
    // With SA_RESTART, system calls the signal interrupts resume rather than failing with EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

TerminationSignal::~TerminationSignal()
{
    if (!m_notifier)
        return;
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    // Resetting the ends lets a later object install the pipe again.
    g_pipe[0] = g_pipe[1] = -1;
}
