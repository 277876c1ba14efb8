#include "QueueDrainer.h"

#include "MessageIds.h"
#include "MessageTarget.h"
#include "ThreadContext.h"
#include "ThreadMessages.h"

#include <QMetaObject>

#include <algorithm>

namespace {
// Messages handled per invocation, so that a handler that keeps posting to its own
// thread cannot starve Qt's own events.
constexpr int kBatch = 256;
} // namespace

QueueDrainer::QueueDrainer(QObject* parent) : QObject(parent), m_context(ThreadContext::current())
{
    m_timerTick.setSingleShot(true);
    m_timerTick.setTimerType(Qt::PreciseTimer);
    connect(&m_timerTick, &QTimer::timeout, this, &QueueDrainer::drain);
    m_context->setWakeHook([this] {
        if (!m_drainQueued.exchange(true))
            QMetaObject::invokeMethod(this, "drain", Qt::QueuedConnection);
    });
    // Whatever was posted before the drain existed.
    if (m_context->hasInput())
        m_context->wake();
}

QueueDrainer::~QueueDrainer()
{
    // Once this returns no other thread calls into this object any more.
    m_context->setWakeHook(nullptr);
}

void QueueDrainer::drain()
{
    m_drainQueued.store(false);
    Message message;
    for (int i = 0; i < kBatch && peekMessage(message, PeekMode::Remove); ++i) {
        if (message.message == WM_QUIT) {
            emit quitPosted(static_cast<int>(message.wParam));
            continue;
        }
        dispatchMessage(message);
    }
    if (m_context->hasInput() && !m_drainQueued.exchange(true))
        QMetaObject::invokeMethod(this, "drain", Qt::QueuedConnection);
    scheduleNextTimer();
}

void QueueDrainer::scheduleNextTimer()
{
    const auto deadline = m_context->nextTimerDeadline();
    if (deadline == ThreadContext::RealTime::max()) {
        m_timerTick.stop();
        return;
    }
    const auto wait =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // Rounded up so the tick has fallen due when the drain runs.
    const auto ms = std::max<std::int64_t>(0, wait.count() + 1);
    m_timerTick.start(static_cast<int>(std::min<std::int64_t>(ms, 24 * 3600 * 1000)));
}
