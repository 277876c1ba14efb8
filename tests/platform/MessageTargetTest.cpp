/*
 * Tests message delivery between threads: a window registered on a thread has posted and sent
 * messages handled on that owner thread, a send from elsewhere blocks until the owner's result
 * comes back, and handles that are unregistered, of another kind, or left by an ended thread are
 * refused with distinct results. Three helpers set up the threads. WindowThread runs a real
 * message loop, BlockedOwner owns a window but never takes messages, and WaitingSender leaves a
 * worker blocked inside a send. Each constructor waits on a promise or event until its worker has
 * done its part, so each test starts from a known state.
 */
#include "MessageTarget.h"
#include "Event.h"
#include "MessageIds.h"
#include "PlatformTestSupport.h"
#include "ThreadMessages.h"
#include "WorkerThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>

namespace {

// Runs a message loop on a worker that owns one window; the window answers WM_USER with
// wParam * 2 and records the thread each message was handled on.
class WindowThread
{
public:
    explicit WindowThread(std::function<LResult(const Message&)> extra = nullptr)
    {
        // The promise and the handledOn cell are held by shared pointers, so the copies captured
        // by the worker's lambda stay valid apart from this object's members.
        auto created = std::make_shared<std::promise<Handle>>();
        auto future = created->get_future();
        auto handledOn = m_handledOn;
        m_worker.create([created, handledOn, extra] {
            auto target = std::make_shared<FunctionTarget>([handledOn, extra](const Message& m) -> LResult {
                // The thread is recorded before `extra` is consulted, so handledOn also covers
                // messages that `extra` answers.
                handledOn->store(currentThreadId());
                if (extra)
                    return extra(m);
                // For example, wParam 21 gives 42, which
                // SendFromAnotherThreadReturnsTheOwnersResult expects.
                return m.message == WM_USER ? LResult(m.wParam * 2) : 0;
            });
            const Handle window = registerTarget(target);
            // The handle is published only after registerTarget, so the future.get() below returns
            // a window that can already take messages.
            created->set_value(window);
            Message message;
            // The loop ends once getMessage stops returning a message, for example when the worker
            // is stopped. The target is then unregistered on its own thread.
            while (getMessage(message) == GetResult::Message)
                dispatchMessage(message);
            unregisterTarget(window);
        });
        m_worker.resume();
        m_window = future.get();
    }
    ~WindowThread() { m_worker.stop(kGenerous); }

    Handle window() const { return m_window; }
    ThreadId thread() const { return m_worker.threadId(); }
    ThreadId handledOn() const { return m_handledOn->load(); }
    WorkerThread& worker() { return m_worker; }

private:
    WorkerThread m_worker;
    Handle m_window = kNoHandle;
    std::shared_ptr<std::atomic<ThreadId>> m_handledOn = std::make_shared<std::atomic<ThreadId>>(0);
};

// A thread that owns one window but takes no messages until released (the output window's
// thread busy in a bounded wait while a worker sends to it).
class BlockedOwner
{
public:
    BlockedOwner()
    {
        auto created = std::make_shared<std::promise<Handle>>();
        const Event release = m_release;
        m_worker.create([created, release] {
            created->set_value(
                registerTarget(std::make_shared<FunctionTarget>([](const Message&) { return LResult(1); })));
            // This waits with no time limit and never dispatches, so anything sent to the window
            // stays unhandled until release.
            waitForEvent(release, kInfinite);
        });
        m_worker.resume();
        m_window = created->get_future().get();
    }
    ~BlockedOwner()
    {
        // release joins the thread first, so the window is unregistered only after its owner has
        // ended.
        release();
        unregisterTarget(m_window);
    }
    // Lets the thread end without handling what was sent to it.
    bool release()
    {
        m_release.set();
        return m_worker.join(kGenerous);
    }
    Handle window() const { return m_window; }

private:
    Event m_release;
    WorkerThread m_worker;
    Handle m_window = kNoHandle;
};

// A worker that sends one message to `window` and waits for the answer.
class WaitingSender
{
public:
    explicit WaitingSender(Handle window)
    {
        const Event sending;
        auto status = m_status;
        m_worker.create([window, status, sending] {
            // The event is set just before sendMessage, so the constructor returns once the send
            // is about to start, not once it is blocked.
            sending.set();
            status->store(static_cast<int>(sendMessage(window, WM_PLAYCYCLEDONE, 0, 0).status));
        });
        m_worker.resume();
        waitForEvent(sending, kGenerous);
    }
    WorkerThread& worker() { return m_worker; }
    SendStatus status() const { return static_cast<SendStatus>(m_status->load()); }

private:
    // -1 stands until the send returns and its status is stored.
    std::shared_ptr<std::atomic<int>> m_status = std::make_shared<std::atomic<int>>(-1);
    WorkerThread m_worker;
};
} // namespace

TEST(MessageTarget, PostIsHandledOnTheOwnerThread)
{
    Event handled;
    WindowThread owner([handled](const Message& m) mutable -> LResult {
        if (m.message == WM_PLAYWNDCLICK && m.wParam == 105 && m.lParam == 57)
            handled.set();
        return 0;
    });
    ASSERT_EQ(postMessage(owner.window(), WM_PLAYWNDCLICK, 105, 57), PostResult::Posted);
    ASSERT_EQ(waitForEvent(handled, kGenerous).status, WaitStatus::Signalled);
    // The handler ran on the owner's worker and not on the test thread that posted.
    EXPECT_EQ(owner.handledOn(), owner.thread());
    EXPECT_NE(owner.handledOn(), currentThreadId());
}

TEST(MessageTarget, SendFromAnotherThreadReturnsTheOwnersResult)
{
    WindowThread owner;
    const SendResult result = sendMessage(owner.window(), WM_USER, 21, 0);
    ASSERT_TRUE(result.handled());
    EXPECT_EQ(result.value, 42);
    EXPECT_EQ(owner.handledOn(), owner.thread());
}

TEST(MessageTarget, SendOnTheOwnerThreadRunsTheHandlerDirectly)
{
    int calls = 0;
    const Handle window = registerTarget(std::make_shared<FunctionTarget>([&](const Message& m) -> LResult {
        ++calls;
        return LResult(m.lParam) + 1;
    }));
    // On the owner thread the handler runs inline and nothing is queued: lParam 9 comes back as
    // 10.
    const SendResult result = sendMessage(window, WM_PLAYCYCLEDONE, 0, 9);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(result.value, 10);
    Message message;
    EXPECT_FALSE(peekMessage(message)) << "nothing was queued";
    unregisterTarget(window);
}

TEST(MessageTarget, StaleAndUnknownHandlesAreRefused)
{
    const Handle window = registerTarget(std::make_shared<FunctionTarget>([](const Message&) -> LResult {
        ADD_FAILURE() << "a message reached an unregistered window";
        return 0;
    }));
    // The post succeeds while the window is registered, and the message waits in this thread's
    // queue.
    ASSERT_EQ(postMessage(window, WM_USER, 0, 0), PostResult::Posted);
    EXPECT_TRUE(unregisterTarget(window));
    EXPECT_FALSE(unregisterTarget(window));
    EXPECT_EQ(postMessage(window, WM_USER, 0, 0), PostResult::NoSuchTarget);
    EXPECT_EQ(sendMessage(window, WM_USER, 0, 0).status, SendStatus::NoSuchTarget);
    EXPECT_EQ(postMessage(kNoHandle, WM_USER, 0, 0), PostResult::NoSuchTarget);
    // A freshly issued bitmap handle is a handle of another kind, not a window, so the post is
    // refused.
    EXPECT_EQ(postMessage(issueHandle(HandleKind::Bitmap), WM_USER, 0, 0), PostResult::NoSuchTarget);
    // The message queued before the window went away is dropped when it comes up.
    Message message;
    ASSERT_TRUE(peekMessage(message));
    // ADD_FAILURE in the handler shows that dispatch returns 0 without reaching the unregistered
    // target.
    EXPECT_EQ(dispatchMessage(message), 0);
}

TEST(MessageTarget, DispatchRefusesAWindowOfAnotherThread)
{
    std::atomic<int> calls{0};
    WindowThread owner([&](const Message&) -> LResult {
        ++calls;
        return 1;
    });
    // The test thread is not the owner, so the dispatch is refused and the handler count stays 0.
    EXPECT_EQ(dispatchMessage(Message{owner.window(), WM_USER, 0, 0}), 0);
    EXPECT_EQ(calls.load(), 0);
}

TEST(MessageTarget, WindowsOfAnEndedThreadRefusePostsAndSends)
{
    auto created = std::make_shared<std::promise<Handle>>();
    WorkerThread worker;
    ASSERT_TRUE(worker.create([created] {
        // Registered and left behind: the thread ends without unregistering it.
        created->set_value(
            registerTarget(std::make_shared<FunctionTarget>([](const Message&) { return LResult(1); })));
    }));
    worker.resume();
    const Handle window = created->get_future().get();
    ASSERT_TRUE(worker.join(kGenerous));
    // The handle is still registered but its thread has ended, so the result is NoSuchThread
    // rather than NoSuchTarget.
    EXPECT_EQ(postMessage(window, WM_USER, 0, 0), PostResult::NoSuchThread);
    EXPECT_EQ(sendMessage(window, WM_USER, 0, 0).status, SendStatus::NoSuchThread);
    unregisterTarget(window);
}

TEST(MessageTarget, ASendIsReleasedWhenTheOwnerEndsWithoutHandlingIt)
{
    BlockedOwner owner;
    WaitingSender sender(owner.window());
    // The owner ends with the send still pending, which must release the sender with NoSuchThread.
    ASSERT_TRUE(owner.release());
    ASSERT_TRUE(sender.worker().join(kGenerous));
    EXPECT_EQ(sender.status(), SendStatus::NoSuchThread);
}

TEST(MessageTarget, AStoppedSenderStopsWaitingForABusyOwner)
{
    BlockedOwner owner;
    WaitingSender sender(owner.window());
    // Stopping the worker interrupts its wait inside sendMessage, and the send reports Stopped.
    EXPECT_TRUE(sender.worker().stop(kGenerous));
    EXPECT_EQ(sender.status(), SendStatus::Stopped);
}

TEST(MessageTarget, SendTimesOut)
{
    BlockedOwner owner;
    // The owner never takes messages, so the 5 ms limit is what ends the send.
    EXPECT_EQ(sendMessage(owner.window(), WM_USER, 0, 0, std::chrono::milliseconds(5)).status,
              SendStatus::TimedOut);
}

TEST(MessageTarget, TwoThreadsSendingToEachOtherDoNotDeadlock)
{
    // Each window's handler, on WM_USER, sends WM_USER + 1 to the other thread's window
    // while the other thread is itself waiting on a send.
    std::atomic<Handle> windowOfA{kNoHandle};
    // B is made first so that A can capture B's handle by value. A's handle reaches B through the
    // atomic once A exists.
    WindowThread b([&](const Message& m) -> LResult {
        if (m.message == WM_USER)
            return sendMessage(windowOfA.load(), WM_USER + 1, 0, 0).value + 100;
        return 0;
    });
    const Handle windowOfB = b.window();
    WindowThread a([windowOfB](const Message& m) -> LResult {
        if (m.message == WM_USER)
            return sendMessage(windowOfB, WM_USER, 0, 0).value + 1000;
        return m.message == WM_USER + 1 ? 7 : 0;
    });
    windowOfA.store(a.window());
    // main -> A -> B -> A (nested while A waits on B).
    const SendResult result = sendMessage(a.window(), WM_USER, 0, 0, kGenerous);
    ASSERT_TRUE(result.handled());
    EXPECT_EQ(result.value, 7 + 100 + 1000);
}
