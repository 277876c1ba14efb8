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
    return context->post(Message{kNoHandle, message, wParam, lParam});
}

namespace {
bool takeMessage(ThreadContext& context, Message& message, PeekMode mode)
{
    const bool remove = mode == PeekMode::Remove;
    return context.takePosted(message, remove) || context.takeDueTimer(message, remove);
}
} // namespace

GetResult getMessage(Message& message, Timeout timeout)
{
    const auto context = ThreadContext::current();
    const auto deadline = deadlineAfter(timeout);
    for (;;) {
        const auto seen = context->generation();
        runSentMessages(*context);
        if (takeMessage(*context, message, PeekMode::Remove))
            return message.message == WM_QUIT ? GetResult::Quit : GetResult::Message;
        if (context->stopRequested())
            return GetResult::Stopped;
        const auto wakeAt = std::min(deadline, context->nextTimerDeadline());
        if (!context->waitForChange(seen, wakeAt) && wakeAt == deadline
            && std::chrono::steady_clock::now() >= deadline) {
            // One last look: something may have come in as the time ran out.
            runSentMessages(*context);
            if (takeMessage(*context, message, PeekMode::Remove))
                return message.message == WM_QUIT ? GetResult::Quit : GetResult::Message;
            return GetResult::TimedOut;
        }
    }
}

bool peekMessage(Message& message, PeekMode mode)
{
    const auto context = ThreadContext::current();
    runSentMessages(*context);
    return takeMessage(*context, message, mode);
}

void postQuitMessage(int exitCode)
{
    ThreadContext::current()->post(Message{kNoHandle, WM_QUIT, static_cast<WParam>(exitCode), 0});
}

bool stopRequested()
{
    return ThreadContext::current()->stopRequested();
}
