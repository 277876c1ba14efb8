#pragma once

#include "UniqueFd.h"

#include <QObject>

class QSocketNotifier;

// SIGTERM and SIGINT (the session ending, a service manager, Ctrl+C) as the `requested`
// signal on the GUI thread, so that each program closes through its own close sequence
// instead of dying with its work unsaved or half written. The signals are read from a
// signalfd, so they must be blocked in every thread first: blockInThisProcess() is the
// first call of main, before any thread starts, and the threads started later inherit the
// mask. A close signal that comes while nothing is connected to `requested` ends the
// process as the signal does by default: nothing is there yet, or any more, to close it.
// One object per process; GUI thread only.
class CloseSignal : public QObject
{
    Q_OBJECT

public:
    // Blocks SIGTERM and SIGINT in the calling thread and every thread it starts later.
    static void blockInThisProcess();
    // Lets them act by default again in the calling thread, for the time after the last
    // object is gone (a process that waits to start the program again, or starts it).
    static void unblockInThisThread();

    explicit CloseSignal(QObject* parent = nullptr);
    ~CloseSignal() override;

    bool isListening() const { return m_fd.valid(); }

signals:
    // `signal` is SIGTERM or SIGINT.
    void requested(int signal);

private:
    void readSignals();

    UniqueFd m_fd;
    QSocketNotifier* m_notifier = nullptr; // child
};
