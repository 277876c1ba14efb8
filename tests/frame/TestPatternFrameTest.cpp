/*
 * Tests how the frame runs test patterns in the LED output window. Each test message carries a
 * pointer to a TESTPARAM record; the frame copies it, shows a CLedTestStc control over the output
 * window and starts the pattern's timers. The fixture puts in TestOutput, a fixed 64 x 32 window,
 * and advance() moves the fake clock and then dispatches queued messages, so timer ticks draw into
 * the control's back buffer, which at() reads. The tests cover copying the record, effect preview
 * timing and buffer size, each pattern kind, fade frames sent to the library, stopping, a real
 * child window, and the grey dialog pausing network sending.
 */
#include "CFadeTestDlg.h"
#include "CLedTestStc.h"
#include "ChildWnd.h"
#include "FrameTestHost.h"
#include "FrameTestSupport.h"
#include "MessageIds.h"
#include "MessageTarget.h"
#include "ThreadMessages.h"

#include <QAbstractButton>

#include <chrono>

namespace {

// An output window of 64 x 32 pixels with a test-pattern control inside.
class TestOutput final : public FrameOutput
{
public:
    // Spans 100 to 164 by 200 to 232, which gives the 64 x 32 window that the size checks expect.
    RECT screenRect() const override { return RECT{100, 200, 164, 232}; }
    RECT storedRect() const override { return screenRect(); }
    BOOL childTop() const override { return 1; }
    BOOL childMouseMove() const override { return 0; }
    void setFollowMouse(bool) override {}
    void killTimers() override {}
    void resetAfterDiscard() override {}
    // Counts repaints so a test can see that stopping a pattern refreshed the window.
    void refresh() override { ++refreshes; }
    CLedTestStc* testControl() override { return &control; }

    CLedTestStc control;
    int refreshes = 0;
};

class FrameTestPattern : public FrameFixture
{
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        start();
        // Installed after start() so the frame draws into this output; TearDown clears it first so
        // the frame is not left pointing at this fixture's output.
        m_frame->setOutput(&m_testOutput);
    }
    void TearDown() override
    {
        m_frame->setOutput(nullptr);
        FrameFixture::TearDown();
    }

    // Draining every queued message after the clock moves makes each timer that is due by the new
    // time fire before the call returns.
    void advance(std::chrono::milliseconds step)
    {
        m_clock.advance(step);
        Message message;
        while (peekMessage(message))
            dispatchMessage(message);
    }

    std::int32_t send(MessageId message, const TESTPARAM& param)
    {
        // Passes the address of the caller's record as the message argument, so the record is only
        // valid during the call.
        return m_frame->OnTestMessage(message, reinterpret_cast<WParam>(&param));
    }

    // A one-colour red grid on a black background, a tick every 100 ms.
    static TESTPARAM redGrid(int spacing, std::uint8_t flags)
    {
        TESTPARAM grid;
        grid.nKind = TESTPARAM::KindGrid;
        // A COLORREF keeps red in its low byte, so 0x0000FF is pure red.
        grid.clr[0] = 0x0000FF;
        grid.nCount = 1;
        grid.nSpacing = spacing;
        grid.nElapse = 100;
        grid.byFlags = flags;
        return grid;
    }

    const CLedTestStc& control() const { return m_testOutput.control; }
    COLORREF at(int x, int y) const { return control().backBuffer().colourAt(x, y); }
    QStringList sentFrames() const { return trace().filter(QStringLiteral("SendOneFrame")); }

    TestOutput m_testOutput;
};

TEST_F(FrameTestPattern, EveryTestMessageRunsACopyOfItsRecord)
{
    const MessageId messages[] = {WM_TEST_POSITION, WM_TEST_GRAY, WM_TEST_GRID, WM_TEST_GRAYSCALE,
                                  WM_EFFECT_PREVIEW};
    // The colour goes up by one for each message, so each check looks for a value no earlier
    // message drew.
    COLORREF colour = 0x102030;
    for (MessageId message : messages) {
        TESTPARAM request;
        request.nKind = TESTPARAM::KindSingleColour;
        request.clr[0] = ++colour;
        EXPECT_EQ(send(message, request), 0);
        // Overwriting the record after the call while the pixel still shows the sent colour proves
        // that the frame ran its own copy.
        request.clr[0] = 0x0000FF; // the sender reuses its record at once
        EXPECT_TRUE(control().isVisible()) << message;
        EXPECT_EQ(control().geometry(), QRect(0, 0, 64, 32)) << "the control covers the output window";
        EXPECT_EQ(control().backBuffer().width(), 64);
        EXPECT_EQ(at(63, 31), colour) << message;
    }

    // WM_TEST_SINGLECOLOR takes the colour itself as its argument rather than a record pointer.
    EXPECT_EQ(m_frame->OnTestMessage(WM_TEST_SINGLECOLOR, 0x00FF00), 0);
    EXPECT_EQ(at(0, 0), 0x00FF00u);
    // A zero argument means there is no record, so the request is refused and the previous picture
    // stays.
    EXPECT_EQ(m_frame->OnTestMessage(WM_TEST_GRID, 0), -1) << "no record, no test";
    EXPECT_EQ(at(0, 0), 0x00FF00u);
}

TEST_F(FrameTestPattern, EffectPreviewPlaysItsOwnCopyAtTheDesignersPeriod)
{
    m_frame->setEffectPeriod(40); // the designer's 25 frames per second
    TESTPARAM request;
    request.nKind = TESTPARAM::KindEffectPreview;
    request.effect.nEffectKind = 5001; // flash
    request.effect.nStep = 1;
    request.effect.vecKeyColors = {0x0000FF, 0x00FF00};
    ASSERT_EQ(send(WM_EFFECT_PREVIEW, request), 0);
    // Changing the sender's colours after the call leaves the control's copy with the two original
    // key colours.
    request.effect.vecKeyColors = {0xFF0000};
    EXPECT_EQ(control().effectParam().effect.vecKeyColors, (std::vector<COLORREF>{0x0000FF, 0x00FF00}));
    EXPECT_TRUE(control().isVisible());
    EXPECT_TRUE(control().isTimerActive(CLedTestStc::TimerEffect));

    // At a 40 ms period, 39 ms shows nothing, the first tick at 40 ms shows the second key colour,
    // and the tick at 80 ms goes back to the first.
    advance(std::chrono::milliseconds(39));
    EXPECT_EQ(at(0, 0), 0u) << "nothing before the first frame";
    advance(std::chrono::milliseconds(1));
    EXPECT_EQ(at(63, 31), 0x00FF00u) << "tick 1 of a flash with step 1 shows the second key colour";
    advance(std::chrono::milliseconds(40));
    EXPECT_EQ(at(63, 31), 0x0000FFu);
}

TEST_F(FrameTestPattern, EffectPreviewBufferHasTheLedScreensSize)
{
    m_frame->setEffectPeriod(40);
    TESTPARAM request;
    request.nKind = TESTPARAM::KindEffectPreview;
    request.effect.nEffectKind = 5001;
    request.effect.nStep = 1;
    request.effect.vecKeyColors = {0x0000FF, 0x00FF00};

    // The screen rectangle 8 to 40 by 4 to 20 gives a 32 x 16 effect buffer, so pixel (31, 15) is
    // drawn and (32, 16) stays black.
    m_frame->setScreenRect(RECT{8, 4, 40, 20}); // 32 x 16, smaller than the 64 x 32 window
    ASSERT_EQ(send(WM_EFFECT_PREVIEW, request), 0);
    EXPECT_EQ(control().effectBuffer().width(), 32);
    EXPECT_EQ(control().effectBuffer().height(), 16);
    advance(std::chrono::milliseconds(40));
    EXPECT_EQ(at(31, 15), 0x00FF00u);
    EXPECT_EQ(at(32, 16), 0u) << "the window beyond the LED screen stays black";

    // An empty screen rectangle makes the buffer fall back to the output window's 64 x 32.
    m_frame->setScreenRect(RECT{}); // no program: the output window's size
    ASSERT_EQ(send(WM_EFFECT_PREVIEW, request), 0);
    EXPECT_EQ(control().effectBuffer().width(), 64);
    EXPECT_EQ(control().effectBuffer().height(), 32);
}

TEST_F(FrameTestPattern, EachKindStartsItsPattern)
{
    // With a vertical grid of spacing 8, one 100 ms tick draws the line at x 8, so pixel (8, 5) is
    // red.
    send(WM_TEST_GRID, redGrid(8, TESTPARAM::FlagVertical));
    EXPECT_TRUE(control().isTimerActive(CLedTestStc::TimerGrid));
    advance(std::chrono::milliseconds(100));
    EXPECT_EQ(at(8, 5), 0x0000FFu);

    TESTPARAM cross;
    cross.nKind = TESTPARAM::KindPosition;
    cross.clr[0] = 0xFFFFFF;
    cross.bFixedPoint = 1;
    cross.ptFixed.x = 5;
    cross.ptFixed.y = 6;
    send(WM_TEST_POSITION, cross);
    // Starting the position test stops the grid's timer, so a later tick leaves (8, 5) black.
    EXPECT_FALSE(control().isTimerActive(CLedTestStc::TimerGrid)) << "a new test replaces the old one";
    EXPECT_EQ(at(5, 6), 0xFFFFFFu);
    advance(std::chrono::milliseconds(100));
    EXPECT_EQ(at(8, 5), 0u);

    // Without a fixed point, the count, period and horizontal flag make the position test scan
    // lines on its own timer.
    cross.bFixedPoint = 0;
    cross.nCount = 1;
    cross.nElapse = 50;
    cross.byFlags = TESTPARAM::FlagHorizontal;
    send(WM_TEST_POSITION, cross);
    EXPECT_TRUE(control().isTimerActive(CLedTestStc::TimerLineScan));

    TESTPARAM grey;
    grey.nKind = TESTPARAM::KindGrayScale;
    grey.clr[0] = 3;
    grey.nCount = 3;
    // Starting the grey scale replaces the line scan, whose timer is then inactive.
    send(WM_TEST_GRAYSCALE, grey);
    EXPECT_EQ(at(40, 0), 0x282828u);
    EXPECT_FALSE(control().isTimerActive(CLedTestStc::TimerLineScan));
}

TEST_F(FrameTestPattern, FadeSendsFramesOnlyWhileTheFrameAsks)
{
    TESTPARAM fade;
    fade.nKind = TESTPARAM::KindFadeCycle;
    fade.clr[0] = 0x0000FF;
    fade.nCount = 1;
    fade.nElapse = 25;
    // Two 25 ms ticks paint the window, but no frame goes to the library while sending test frames
    // is off.
    send(WM_TEST_GRAY, fade);
    advance(std::chrono::milliseconds(25));
    advance(std::chrono::milliseconds(25));
    EXPECT_EQ(at(0, 0), 0x000001u) << "the window is painted";
    EXPECT_TRUE(sentFrames().isEmpty());

    // With sending on, each of the two ticks sends one frame to the library.
    m_frame->setSendTestFrame(true);
    send(WM_TEST_GRAY, fade);
    advance(std::chrono::milliseconds(25));
    advance(std::chrono::milliseconds(25));
    EXPECT_EQ(sentFrames(), (QStringList{QStringLiteral("SendOneFrame 0x00000000"),
                                         QStringLiteral("SendOneFrame 0x00000001")}));
}

TEST_F(FrameTestPattern, StopHidesTheControlWhateverTheKindAndATestCanStartAgain)
{
    const TESTPARAM grid = redGrid(4, TESTPARAM::FlagHorizontal);
    send(WM_TEST_GRID, grid);
    advance(std::chrono::milliseconds(100));

    TESTPARAM stop;
    stop.nKind = TESTPARAM::KindGrid;
    // The stop colour ends the running test whatever its kind.
    stop.clr[0] = TESTPARAM::kStopColour;
    const int refreshes = m_testOutput.refreshes;
    send(WM_TEST_GRID, stop);
    EXPECT_FALSE(control().isVisible());
    EXPECT_GT(m_testOutput.refreshes, refreshes);
    // None of the timer ids may still run once the pattern is stopped.
    for (int id : {1, 2, 3, 5})
        EXPECT_FALSE(control().isTimerActive(id)) << id;
    advance(std::chrono::seconds(1));
    EXPECT_EQ(at(0, 0), 0u) << "a stopped pattern draws no more";

    // The same stop colour passed directly through WM_TEST_SINGLECOLOR also hides the control.
    EXPECT_EQ(m_frame->OnTestMessage(WM_TEST_SINGLECOLOR, TESTPARAM::kStopColour), 0);
    EXPECT_FALSE(control().isVisible());

    // The grid record kept from the first start runs again and paints red after one tick.
    send(WM_TEST_GRID, grid);
    EXPECT_TRUE(control().isVisible());
    advance(std::chrono::milliseconds(100));
    EXPECT_EQ(at(0, 0), 0x0000FFu);
}

TEST_F(FrameTestPattern, TheOutputWindowShowsTheControlAboveEverythingOnlyWhileItIsShown)
{
    // A real 32 x 16 child window replaces TestOutput so the grabbed picture shows what is on
    // screen.
    CChildWnd window;
    window.resize(32, 16);
    m_frame->setOutput(&window);
    const RECT rect = window.screenRect();
    ASSERT_EQ(rect.right - rect.left, 32);

    EXPECT_EQ(m_frame->OnTestMessage(WM_TEST_SINGLECOLOR, 0x00FF00), 0);
    QImage shown = window.grabOutput();
    // QImage::pixel returns ARGB, so opaque green reads as 0xFF00FF00.
    EXPECT_EQ(shown.pixel(0, 0), 0xFF00FF00u);
    EXPECT_EQ(shown.pixel(31, 15), 0xFF00FF00u);

    EXPECT_EQ(m_frame->OnTestMessage(WM_TEST_SINGLECOLOR, TESTPARAM::kStopColour), 0);
    shown = window.grabOutput();
    EXPECT_NE(shown.pixel(0, 0), 0xFF00FF00u) << "the window's own picture is back";
    // Cleared before the window goes out of scope so the frame holds no pointer to it.
    m_frame->setOutput(nullptr);
}

} // namespace

namespace {

TEST_F(FrameTestPattern, GreyDialogPausesTheLibrarysNetworkSendingWhileItsFadeRuns)
{
    FrameTestHost host(*m_frame, m_view, {});
    CSetShadowDlg grey(host, nullptr);
    // Clicking the white button and then starting network sending sets up the state the dialog
    // must pause.
    qobject_cast<QAbstractButton*>(grey.control(CFadeTestDlg::IDC_WHITE))->click();
    m_frame->sending().StartNetSend();
    ASSERT_NE(m_frame->sending().GetNetIsSending(), 0);

    // OnTest stops network sending and starts the fade, whose two 25 ms ticks each send one frame.
    grey.OnTest();
    EXPECT_EQ(m_frame->sending().GetNetIsSending(), 0);
    EXPECT_TRUE(control().isVisible());
    advance(std::chrono::milliseconds(25));
    advance(std::chrono::milliseconds(25));
    EXPECT_EQ(sentFrames(), (QStringList{QStringLiteral("SendOneFrame 0x00000000"),
                                         QStringLiteral("SendOneFrame 0x00010101")}));

    // Closing the dialog resumes network sending, hides the control and stops the fade timer.
    grey.reject();
    EXPECT_NE(m_frame->sending().GetNetIsSending(), 0) << "sending runs again";
    EXPECT_FALSE(control().isVisible());
    EXPECT_FALSE(control().isTimerActive(CLedTestStc::TimerFade));
}

} // namespace
