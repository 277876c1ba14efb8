#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM and SIGINT (the session ending, a service manager, Ctrl+C) as the `requested`
// signal on the GUI thread, read from a signalfd. The two signals must be blocked in every
// thread first: blockInThisProcess() is the first call of main, before any thread starts,
// so the threads started later inherit the mask. One object per process; GUI thread only.
class CloseSignal : public QObject
{
    Q_OBJECT

public:
    static void blockInThisProcess();

    explicit CloseSignal(QObject* parent = nullptr);
    ~CloseSignal() override;

    bool isListening() const { return m_fd >= 0; }

signals:
    void requested();

private:
    int m_fd = -1;
    QSocketNotifier* m_notifier = nullptr; // child
};
