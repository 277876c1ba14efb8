// A control object on a worker thread of its own, its window in a real window host: the
// item plays on the worker's timers and the item-finished message reaches that worker.
#include "ControlObject.h"
#include "MessageIds.h"
#include "MessageTarget.h"
#include "ThreadMessages.h"
#include "WindowHost.h"
#include "WorkerThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

namespace {

// Returns a new record on each call, so the worker and the test each build their own; the 8-by-8
// rectangle at (10,10) lies inside the 64-by-32 host.
WINDOWATTRIBUTE quickTextItem()
{
    WINDOWATTRIBUTE record{};
    record.rcWindow = RECT{10, 10, 18, 18};
    record.nKind = PlayerKind::Text;
    record.effectBlock.nEffect = EffectId::ScanRight; // a scan of text content ends when its hold does
    record.effectBlock.nPictureMode = PictureMode::Text;
    record.effectBlock.nSpeed = 1; // 9 pixels per tick: done on the second tick
    // With no hold, the scan ends, and with it the item, soon after the second tick.
    record.effectBlock.nStay = 0;
    record.effectBlock.crText = 0xFFFFFF;
    record.effectBlock.szText[0] = u'A';
    return record;
}

// Written on the worker and read by the test after join, hence atomics; each start value is one a
// correct run always overwrites, so an unwritten field fails its check.
struct PlayOutcome
{
    std::atomic<int> created{-1};
    std::atomic<HWND> window{0};
    std::atomic<ThreadId> creator{0};
    std::atomic<ThreadId> receiver{0};
    std::atomic<std::uintptr_t> doneWParam{~std::uintptr_t(0)};
    std::atomic<std::intptr_t> doneLParam{-1};
    std::atomic<std::uint64_t> presented{0};
};

TEST(WorkerThreadPlay, ItemDoneReachesTheCreatingWorkerWithTheWindowHandle)
{
    std::shared_ptr<WindowHost> host = WindowHost::create(QSize(64, 32));
    ASSERT_TRUE(host);
    const HWND parent = host->handle();
    auto outcome = std::make_shared<PlayOutcome>();

    WorkerThread worker;
    ASSERT_TRUE(worker.create([parent, outcome] {
        // Made inside the worker so its window, timers and messages belong to that thread, and
        // destroyed when the function returns, before join does.
        CControlObject control;
        outcome->creator = currentThreadId();
        outcome->created = control.CreateOneControl(parent, currentThreadId(), quickTextItem());
        outcome->window = control.GetSafeHwnd();
        control.Play(quickTextItem());
        Message message;
        while (getMessage(message, std::chrono::seconds(10)) == GetResult::Message) {
            // The done message arrives as a thread message with no window, so it is taken here
            // rather than dispatched; the loop also ends when a 10-second wait brings nothing.
            if (message.window == kNoHandle && message.message == WM_PLAYITEMDONE) {
                outcome->receiver = currentThreadId();
                outcome->doneWParam = message.wParam;
                outcome->doneLParam = message.lParam;
                break;
            }
            dispatchMessage(message);
        }
        control.Stop();
    }));
    worker.resume();
    // Twenty seconds leave room for the worker's own 10-second wait to run out and for Stop to
    // follow.
    ASSERT_TRUE(worker.join(std::chrono::seconds(20))) << "the worker did not finish";

    EXPECT_EQ(outcome->created.load(), 1);
    ASSERT_NE(outcome->window.load(), 0u);
    EXPECT_EQ(outcome->receiver.load(), outcome->creator.load());
    // wParam carries the handle of the window whose item finished.
    EXPECT_EQ(outcome->doneWParam.load(), std::uintptr_t(outcome->window.load()));
    EXPECT_EQ(outcome->doneLParam.load(), 0);
    EXPECT_TRUE(host->windowsInZOrder().empty()) << "the window outlived its control object";
}

TEST(WorkerThreadPlay, ClickInTheHostReachesTheParentInItsCoordinates)
{
    std::atomic<std::uintptr_t> clickX{0};
    std::atomic<std::intptr_t> clickY{0};
    std::atomic<bool> clicked{false};
    std::shared_ptr<WindowHost> host =
        WindowHost::create(QSize(64, 32), [&](const Message& message) -> LResult {
            if (message.message == WM_PLAYWNDCLICK) {
                clickX = message.wParam;
                clickY = message.lParam;
                clicked = true;
            }
            return 0;
        });
    const HWND parent = host->handle();

    CControlObject control;
    WINDOWATTRIBUTE record = quickTextItem();
    record.effectBlock.nEffect = EffectId::Static; // static: stays on screen
    ASSERT_EQ(control.CreateOneControl(parent, currentThreadId(), record), 1);
    control.Play(record);
    // (15,17) is a host point inside the window's 10..18 rectangle; the checks below expect the
    // parent to get exactly 15 and 17, host coordinates rather than ones relative to the window.
    ASSERT_EQ(host->routeMouse(WM_LBUTTONDOWN, QPoint(15, 17)), control.GetSafeHwnd());

    // The control was made on this thread, so this thread must pump messages for the click to
    // reach the parent; the loop stops at the click, at the deadline or on a Stopped result.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    Message message;
    while (!clicked && std::chrono::steady_clock::now() < deadline &&
           getMessage(message, std::chrono::seconds(1)) != GetResult::Stopped)
        dispatchMessage(message);
    ASSERT_TRUE(clicked);
    EXPECT_EQ(clickX.load(), 15u);
    EXPECT_EQ(clickY.load(), 17);
}

} // namespace
