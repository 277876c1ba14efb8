/*
 * Implements the thread-message calls over each thread's ThreadContext. Posts go to the context
 * found by the thread's id. getMessage and peekMessage share take(), which runs sent messages
 * before it hands back a posted message or tick. getMessage waits on the context's change count
 * until the nearer of its own deadline and the next timer deadline.
 */
#include "ThreadMessages.h"

#include "MessageIds.h"
#include "SentMessages.h"
#include "ThreadContext.h"

ThreadId currentThreadId()
{
    return ThreadContext::current()->id();
}

bool isThreadAlive(ThreadId thread)
{
    return ThreadContext::find(thread) != nullptr;
}

PostResult postThreadMessage(ThreadId thread, MessageId message, WParam wParam, LParam lParam)
{
    const auto context = ThreadContext::find(thread);
    if (!context)
        return PostResult::NoSuchThread;
    // The context's own PostResult is returned as it is, so a full queue is reported by the
    // context.
    return context->post(Message{kNoHandle, message, wParam, lParam});
}

namespace {

enum class Taken
{
    Nothing,
    Message,
    Quit
};

// Runs sent messages until a posted message or tick comes up, or nothing is left.
Taken take(ThreadContext& context, Message& message, PeekMode mode, ThreadContext::Poll& poll)
{
    for (;;) {
        // A sent message is run and the poll repeated even under NoRemove, so a peek may run sent
        // messages before it answers.
        poll = context.poll(mode == PeekMode::Remove);
        switch (poll.kind) {
        case ThreadContext::Poll::SentMessage:
            runSentMessage(context, poll.sent);
            continue;
        case ThreadContext::Poll::Posted:
            message = poll.message;
            // WM_QUIT is told apart so that getMessage can return Quit, with the exit code left in
            // wParam.
            return message.message == WM_QUIT ? Taken::Quit : Taken::Message;
        case ThreadContext::Poll::Nothing:
            return Taken::Nothing;
        }
    }
}

} // namespace

GetResult getMessage(Message& message, Timeout timeout)
{
    const auto context = ThreadContext::current();
    const auto deadline = deadlineAfter(timeout);
    // Kept outside take() because after Nothing its generation and timerDeadline drive the wait.
    ThreadContext::Poll poll;
    for (bool lastLook = false;;) {
        switch (take(*context, message, PeekMode::Remove, poll)) {
        case Taken::Message:
            return GetResult::Message;
        case Taken::Quit:
            return GetResult::Quit;
        case Taken::Nothing:
            break;
        }
        // Checked only once the queue is empty, so messages already queued are taken before
        // Stopped.
        if (context->stopRequested())
            return GetResult::Stopped;
        if (lastLook)
            return GetResult::TimedOut;
        // With a deadline of 100 ms and a timer due in 30 ms, the wait ends at 30 ms and the next
        // pass polls the tick; only a wait that ran out at the caller's deadline sets lastLook.
        const auto wakeAt = std::min(deadline, poll.timerDeadline);
        // On time-out, one last look: something may have come in as the time ran out.
        if (!context->waitForChange(poll.generation, wakeAt) && wakeAt == deadline)
            lastLook = true;
    }
}

bool peekMessage(Message& message, PeekMode mode)
{
    const auto context = ThreadContext::current();
    ThreadContext::Poll poll;
    return take(*context, message, mode, poll) != Taken::Nothing;
}

void postQuitMessage(int exitCode)
{
    // getMessage's caller reads the exit code back from wParam.
    ThreadContext::current()->post(Message{kNoHandle, WM_QUIT, static_cast<WParam>(exitCode), 0});
}

bool stopRequested()
{
    return ThreadContext::current()->stopRequested();
}
