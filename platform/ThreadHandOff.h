#pragma once

#include <QMetaObject>
#include <QObject>

#include <utility>

#if defined(__SANITIZE_THREAD__)
#define LED_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define LED_THREAD_SANITIZER 1
#endif
#endif

#ifdef LED_THREAD_SANITIZER
#include <sanitizer/tsan_interface.h>
#endif

// Work handed to another thread through Qt's event queue runs after what the poster did before,
// but Qt orders it with atomics and futex locks of its own library, which the thread sanitizer
// does not see (Qt is not built with it). These tell the sanitizer that order, so that it checks
// what the two threads do with the project's own data; in other builds they are nothing.
// Any thread.
namespace ThreadHandOff {

// What the calling thread did so far happens before anything that follows an acquire() of the
// same key on another thread.
inline void release(const void* key)
{
#ifdef LED_THREAD_SANITIZER
    __tsan_release(const_cast<void*>(key));
#else
    static_cast<void>(key);
#endif
}

inline void acquire(const void* key)
{
#ifdef LED_THREAD_SANITIZER
    __tsan_acquire(const_cast<void*>(key));
#else
    static_cast<void>(key);
#endif
}

#ifdef LED_THREAD_SANITIZER
// A queued call keyed by its own address, the one thing both threads know of it without
// reading it. The poster releases when it has written the copy Qt keeps (the last move, inside
// Qt's slot object); the receiving thread acquires before it runs the call and releases after,
// and whichever thread frees the copy (Qt's last reference may be the poster's) acquires
// first. A call the poster waits for also releases `reply` once it has run.
template <typename Call> class Delivery
{
public:
    explicit Delivery(Call call, const void* reply = nullptr) : m_reply(reply), m_call(std::move(call)) {}
    Delivery(Delivery&& other) noexcept : m_reply(other.m_reply), m_call(std::move(other.m_call))
    {
        release(this);
    }
    Delivery& operator=(Delivery&&) = delete;
    ~Delivery() { acquire(this); }

    void operator()()
    {
        acquire(this);
        m_call();
        if (m_reply)
            release(m_reply);
        release(this); // after the last read of this copy: the poster may free it
    }

private:
    const void* m_reply;
    Call m_call;
};
#endif

// Runs `call` later on `receiver`'s thread (dropped with the receiver), after everything the
// calling thread did before; `receiver` must outlive this call.
template <typename Call> void queue(QObject* receiver, Call call)
{
#ifdef LED_THREAD_SANITIZER
    QMetaObject::invokeMethod(receiver, Delivery<Call>(std::move(call)), Qt::QueuedConnection);
#else
    QMetaObject::invokeMethod(receiver, std::move(call), Qt::QueuedConnection);
#endif
}

// Runs `call` on `receiver`'s thread, another than the caller's, and returns once it has run;
// what it did happens before what the caller does next.
template <typename Call> void callAndWait(QObject* receiver, Call call)
{
#ifdef LED_THREAD_SANITIZER
    const char reply = 0; // its address keys the way back
    QMetaObject::invokeMethod(receiver, Delivery<Call>(std::move(call), &reply),
                              Qt::BlockingQueuedConnection);
    acquire(&reply);
#else
    QMetaObject::invokeMethod(receiver, std::move(call), Qt::BlockingQueuedConnection);
#endif
}

} // namespace ThreadHandOff
