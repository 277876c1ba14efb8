/*
 * Delivers messages to targets registered in the process-wide window table, and runs each handler
 * on its target's owner thread. postMessage queues on the owner's ThreadContext; sendMessage
 * either calls the handler directly or queues a Sent record and waits for it. A Sent record's
 * atomic state goes from Pending to Running and then to Done or TargetGone on the owner's side, or
 * from Pending to Abandoned on the sender's side. Compare-exchanges on Pending decide which side
 * wins.
 */
#include "MessageTarget.h"

#include "SentMessages.h"
#include "ThreadContext.h"
#include "ThreadMessages.h"

MessageTarget::MessageTarget() : m_owner(currentThreadId()) {}

HandleTable<MessageTarget>& windowTable()
{
    // Leaked on purpose: set-aside workers may still post while statics are destroyed.
    static auto* table = new HandleTable<MessageTarget>(HandleKind::Window);
    return *table;
}

Handle registerTarget(std::shared_ptr<MessageTarget> target)
{
    return windowTable().insert(std::move(target));
}

bool unregisterTarget(Handle target)
{
    const auto removed = windowTable().remove(target);
    if (!removed)
        return false;
    // The removal counts even when the owner's context is no longer found; timers are cleared only
    // through a live context.
    if (const auto owner = ThreadContext::find(removed->ownerThread()))
        owner->killTimersOf(target);
    return true;
}

PostResult postMessage(Handle target, MessageId message, WParam wParam, LParam lParam)
{
    const auto object = windowTable().lookup(target);
    if (!object)
        return PostResult::NoSuchTarget;
    const auto owner = ThreadContext::find(object->ownerThread());
    if (!owner)
        return PostResult::NoSuchThread;
    return owner->post(Message{target, message, wParam, lParam});
}

namespace {

// Runs the handler of `message` if its window lives on the calling thread.
bool handleHere(const Message& message, ThreadId self, LResult& result)
{
    // The handle is looked up again when the message comes up, so a message queued before
    // unregisterTarget finds no target and is dropped.
    const auto object = windowTable().lookup(message.window);
    if (!object || object->ownerThread() != self)
        return false;
    result = object->handleMessage(message);
    return true;
}

SendStatus failureOf(int state)
{
    switch (state) {
    case ThreadContext::Sent::ThreadEnded:
        return SendStatus::NoSuchThread;
    case ThreadContext::Sent::TargetGone:
        return SendStatus::NoSuchTarget;
    default:
        return SendStatus::Stopped;
    }
}

} // namespace

void runSentMessage(ThreadContext& context, const std::shared_ptr<ThreadContext::Sent>& sent)
{
    int expected = ThreadContext::Sent::Pending;
    // Claiming the record first means that a record the sender already marked Abandoned never has
    // its handler run.
    if (!sent->state.compare_exchange_strong(expected, ThreadContext::Sent::Running))
        return; // the sender gave up waiting
    LResult result = 0;
    const bool handled = handleHere(sent->message, context.id(), result);
    sent->result = result;
    // The release store pairs with the sender's acquire load, so `result` is visible by the time
    // Done is seen; the wake comes after the store, so the woken sender finds the new state.
    sent->state.store(handled ? ThreadContext::Sent::Done : ThreadContext::Sent::TargetGone,
                      std::memory_order_release);
    sent->sender->wake();
}

void runSentMessages(ThreadContext& context)
{
    while (const auto sent = context.takeSent())
        runSentMessage(context, sent);
}

SendResult sendMessage(Handle target, MessageId message, WParam wParam, LParam lParam, Timeout timeout)
{
    const auto object = windowTable().lookup(target);
    if (!object)
        return {SendStatus::NoSuchTarget, 0};
    const Message msg{target, message, wParam, lParam};
    const auto self = ThreadContext::current();
    // On the owner thread the handler runs inline; queuing there would wait on a queue that only
    // this thread drains.
    if (object->ownerThread() == self->id())
        return {SendStatus::Handled, object->handleMessage(msg)};

    const auto owner = ThreadContext::find(object->ownerThread());
    if (!owner)
        return {SendStatus::NoSuchThread, 0};
    auto sent = std::make_shared<ThreadContext::Sent>();
    sent->message = msg;
    sent->sender = self;
    if (!owner->postSent(sent))
        return {SendStatus::NoSuchThread, 0};

    const auto deadline = deadlineAfter(timeout);
    const auto giveUp = [&](SendStatus status) -> SendResult {
        int expected = ThreadContext::Sent::Pending;
        // When the owner has already claimed the record, the exchange fails and `expected` holds
        // its state: a finished handler's result is still returned, and a running one's result is
        // lost.
        if (sent->state.compare_exchange_strong(expected, ThreadContext::Sent::Abandoned))
            return {status, 0};
        // Already taken by the owner: it may still finish, but nobody waits for it.
        if (expected == ThreadContext::Sent::Done)
            return {SendStatus::Handled, sent->result};
        return {status, 0};
    };
    for (;;) {
        // The generation is read before the state, so a change made after the check is measured
        // against `seen` in waitForChange.
        const auto seen = self->generation();
        const int state = sent->state.load(std::memory_order_acquire);
        if (state == ThreadContext::Sent::Done)
            return {SendStatus::Handled, sent->result};
        if (state != ThreadContext::Sent::Pending && state != ThreadContext::Sent::Running)
            return {failureOf(state), 0};
        runSentMessages(*self);
        if (self->stopRequested())
            return giveUp(SendStatus::Stopped);
        if (!self->waitForChange(seen, deadline))
            return giveUp(SendStatus::TimedOut);
    }
}

LResult dispatchMessage(const Message& message)
{
    LResult result = 0;
    if (message.window != kNoHandle)
        handleHere(message, currentThreadId(), result);
    return result;
}
