#pragma once

#include "HandleTable.h"
#include "Message.h"

#include <functional>
#include <memory>

// Something that receives window messages: a window without drawing, or the message side
// of a hosted window. It belongs to the thread that constructed it; every message to it
// is handled on that thread, by that thread's getMessage/dispatchMessage loop (or the Qt
// drain on the GUI thread).
class MessageTarget
{
public:
    MessageTarget();
    virtual ~MessageTarget() = default;

    MessageTarget(const MessageTarget&) = delete;
    MessageTarget& operator=(const MessageTarget&) = delete;

    ThreadId ownerThread() const { return m_owner; }

    // Called by the layer on the owner thread only.
    virtual LResult handleMessage(const Message& message) = 0;

private:
    const ThreadId m_owner;
};

// A target whose handling is a function; for small windows and tests.
class FunctionTarget final : public MessageTarget
{
public:
    using Handler = std::function<LResult(const Message&)>;
    explicit FunctionTarget(Handler handler) : m_handler(std::move(handler)) {}
    LResult handleMessage(const Message& message) override { return m_handler(message); }

private:
    Handler m_handler;
};

// The table of window handles. Hosted windows register here and look themselves up with
// lookupAs<>. Any thread.
HandleTable<MessageTarget>& windowTable();

// Any thread. Registers `target` and returns its window handle.
Handle registerTarget(std::shared_ptr<MessageTarget> target);
// Any thread. Forgets the handle and its timers; messages still queued for it are
// dropped when they come up. False when the handle was not live.
bool unregisterTarget(Handle target);

// Any thread. Queues a message for `target` on its owner thread's queue.
PostResult postMessage(Handle target, MessageId message, WParam wParam, LParam lParam);

enum class SendStatus
{
    Handled,      // `value` is the handler's result
    NoSuchTarget, // stale handle, or the target went away before it was handled
    NoSuchThread, // the owner thread has ended, or ended before it handled the message
    TimedOut,     // not handled in time; it is dropped unless its handling had begun
    Stopped,      // the sending thread was asked to stop while it waited
};

struct SendResult
{
    SendStatus status = SendStatus::NoSuchTarget;
    LResult value = 0;
    bool handled() const { return status == SendStatus::Handled; }
};

// Any thread. On the owner thread the handler runs at once; from another thread the
// message is queued ahead of posted messages and the sender waits for the result, running
// messages sent to its own windows meanwhile (two threads sending to each other never
// deadlock). The wait ends when the sending thread is asked to stop.
SendResult sendMessage(Handle target, MessageId message, WParam wParam, LParam lParam,
                       Timeout timeout = kInfinite);

// Own thread. Hands a message taken by getMessage to its window's handler; returns the
// handler's result, 0 for thread messages, stale handles and windows of other threads.
LResult dispatchMessage(const Message& message);
