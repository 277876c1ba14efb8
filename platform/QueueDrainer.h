#pragma once

#include <QObject>
#include <QTimer>

#include <atomic>
#include <memory>

class ThreadContext;

// Drains the GUI thread's message queue from Qt's event loop: a post, a send or a timer
// change from any thread queues one invocation of drain(), which runs sent messages,
// dispatches every pending posted message and timer tick, and arms a Qt timer for the
// next tick that falls due. Create it on the thread whose queue it drains (the GUI
// thread); one per thread. WM_QUIT is not dispatched: it is reported by quitPosted().
class QueueDrainer : public QObject
{
    Q_OBJECT
public:
    explicit QueueDrainer(QObject* parent = nullptr);
    ~QueueDrainer() override;

signals:
    void quitPosted(int exitCode);

public slots:
    void drain();

private:
    void scheduleNextTimer();

    std::shared_ptr<ThreadContext> m_context;
    std::atomic<bool> m_drainQueued{false};
    QTimer m_timerTick;
};
