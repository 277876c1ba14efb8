// The exported control object: window creation by kind, playing items in the window,
// stop, pause and the library's record defaults.
#include "ControlObject.h"
#include "DrawingObjects.h"
#include "HeadlessPlatform.h"
#include "ShowTextDlg.h"

#include <gtest/gtest.h>

namespace {

// Tests CControlObject against a HeadlessPlatform that records windows, timers and posted messages
// instead of showing anything. Each test creates a window with CreateOneControl from a record
// built by textRecord, then drives it with Play, Pause, Stop and MovePlayWindow and reads the
// window's state from the platform. Frames come from firing the frame timer by hand. kThread is
// the creator's thread id, which end messages are expected to be posted to.
constexpr std::uint32_t kThread = 42;

// rcWindow is left, top, right, bottom, while the platform reports x, y, width, height: {10, 20,
// 74, 52} becomes QRect(10, 20, 64, 32).
WINDOWATTRIBUTE textRecord(RECT rect = RECT{10, 20, 74, 52})
{
    WINDOWATTRIBUTE attribute{};
    attribute.rcWindow = rect;
    attribute.nKind = PlayerKind::Text;
    attribute.effectBlock.nEffect = EffectId::MoveRight;
    attribute.effectBlock.nPictureMode = PictureMode::Picture;
    attribute.effectBlock.nSpeed = 100;
    attribute.effectBlock.nStay = 3;
    return attribute;
}

class ControlObject : public ::testing::Test
{
protected:
    HeadlessPlatform platform;
    CControlObject control;

    // nullptr when the control's current handle names no live platform window.
    HeadlessPlatform::Window* window() { return platform.window(control.GetSafeHwnd()); }
};

TEST_F(ControlObject, FreshObjectHasNoWindowAndNoDevices)
{
    EXPECT_EQ(control.GetSafeHwnd(), 0u);
    EXPECT_TRUE(control.FillAudioDevices().isEmpty());
    EXPECT_TRUE(control.FillVideoDevices().isEmpty());
}

TEST_F(ControlObject, CreatesAHiddenTextWindowAtTheRecordsRectangle)
{
    EXPECT_EQ(control.CreateOneControl(HeadlessPlatform::kParent, kThread, textRecord()), 1);
    ASSERT_NE(window(), nullptr);
    EXPECT_EQ(window()->parent(), HeadlessPlatform::kParent);
    EXPECT_EQ(window()->rect(), QRect(10, 20, 64, 32));
    EXPECT_FALSE(window()->isVisible());
    EXPECT_GE(window()->raisedCount(), 1);
    // A timer period of 0 means that the frame timer is not running.
    EXPECT_EQ(window()->timerPeriod(CShowTextDlg::kFrameTimer), 0) << "nothing plays before Play";
}

TEST_F(ControlObject, CreationResultsByKind)
{
    struct Row
    {
        int kind;
        HWND parent;
        int result;
        bool window;
    };
    const Row rows[] = {
        {1, HeadlessPlatform::kParent, 1, true},
        {3, HeadlessPlatform::kParent, 1, true},  // text and external-program windows
        {2, HeadlessPlatform::kParent, 0, false}, // the capture preview never reports success
        {7, HeadlessPlatform::kParent, 0, false},
        {-1, HeadlessPlatform::kParent, 0, false}, // unknown kinds
        {1, 0, 0, false},                          // no parent to hold the window
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        // Whatever the object held before is gone once a new creation is asked for.
        ASSERT_EQ(control.CreateOneControl(HeadlessPlatform::kParent, kThread, textRecord()), 1);
        const HWND before = control.GetSafeHwnd();
        WINDOWATTRIBUTE attribute = textRecord();
        attribute.nKind = row.kind;
        EXPECT_EQ(control.CreateOneControl(row.parent, kThread, attribute), row.result);
        EXPECT_EQ(platform.window(before), nullptr);
        EXPECT_EQ(control.GetSafeHwnd() != 0, row.window);
        // Exactly one live window when the new creation kept one, otherwise none.
        EXPECT_EQ(platform.liveWindows(), row.window ? 1u : 0u);
    }
}

TEST_F(ControlObject, PlayShowsMovesAndStartsTheFrameTimerStopAndPauseHalt)
{
    ASSERT_EQ(control.CreateOneControl(HeadlessPlatform::kParent, kThread, textRecord()), 1);
    control.Play(textRecord(RECT{0, 0, 32, 16}));
    ASSERT_NE(window(), nullptr);
    EXPECT_TRUE(window()->isVisible());
    EXPECT_EQ(window()->rect(), QRect(0, 0, 32, 16));
    // Play with a record shows the window, moves it to the record's rectangle and starts the frame
    // timer with period 60.
    EXPECT_EQ(window()->timerPeriod(CShowTextDlg::kFrameTimer), 60);
    ASSERT_TRUE(window()->fireTimer(CShowTextDlg::kFrameTimer));
    EXPECT_EQ(window()->lastFrame().size(), QSize(32, 16));

    // Pause stops the timer but leaves the window visible; Play with no record restarts the timer
    // at the same period.
    control.Pause();
    EXPECT_EQ(window()->timerPeriod(CShowTextDlg::kFrameTimer), 0);
    EXPECT_TRUE(window()->isVisible());
    control.Play();
    EXPECT_EQ(window()->timerPeriod(CShowTextDlg::kFrameTimer), 60);

    // Stop both hides the window and stops the timer; MovePlayWindow still moves the stopped
    // window.
    control.Stop();
    EXPECT_FALSE(window()->isVisible());
    EXPECT_EQ(window()->timerPeriod(CShowTextDlg::kFrameTimer), 0);

    control.MovePlayWindow(RECT{5, 6, 15, 26});
    EXPECT_EQ(window()->rect(), QRect(5, 6, 10, 20));
}

TEST_F(ControlObject, ResizingAPlayingWindowKeepsItsContent)
{
    ASSERT_EQ(control.CreateOneControl(HeadlessPlatform::kParent, kThread, textRecord()), 1);
    WINDOWATTRIBUTE record = textRecord(RECT{0, 0, 32, 16});
    record.effectBlock.nEffect = EffectId::Static;
    record.effectBlock.nPictureMode = PictureMode::Text;
    record.effectBlock.crBack = 0x0000FF;
    control.Play(record);
    control.MovePlayWindow(RECT{0, 0, 16, 8});
    ASSERT_TRUE(window()->fireTimer(CShowTextDlg::kFrameTimer));
    // The COLORREF 0x0000FF (red) background must still fill the frame after the resize to 16 x 8.
    EXPECT_EQ(colourRefFromPixel(window()->lastFrame().pixel(0, 0)), 0x0000FFu) << "content lost on resize";
}

TEST_F(ControlObject, PlayedItemEndsWithTheWindowHandleToTheCreatorsThread)
{
    ASSERT_EQ(control.CreateOneControl(HeadlessPlatform::kParent, kThread, textRecord()), 1);
    WINDOWATTRIBUTE record = textRecord(RECT{0, 0, 4, 4});
    record.effectBlock.nPictureMode = PictureMode::Text;
    record.effectBlock.nEffect = EffectId::ScanRight; // a text scan ends after its hold
    record.effectBlock.nStay = 0;
    control.Play(record);
    // Fires the timer at most 100 times and stops as soon as fireTimer returns false.
    for (int tick = 0; tick < 100 && window()->fireTimer(CShowTextDlg::kFrameTimer); ++tick) {
    }
    // Exactly one message, 1124, goes to the creator's thread, with the window handle as wParam.
    ASSERT_EQ(platform.posts().size(), 1u);
    EXPECT_EQ(platform.posts()[0].threadId, kThread);
    EXPECT_EQ(platform.posts()[0].message, 1124u);
    EXPECT_EQ(platform.posts()[0].wParam, std::uintptr_t(control.GetSafeHwnd()));
}

TEST_F(ControlObject, ExternalProgramWindowRunsNoTimerAndNeverEndsByItself)
{
    WINDOWATTRIBUTE record = textRecord();
    record.nKind = PlayerKind::Program;
    ASSERT_EQ(control.CreateOneControl(HeadlessPlatform::kParent, kThread, record), 1);
    control.Play(record);
    EXPECT_TRUE(window()->isVisible());
    EXPECT_EQ(window()->timerPeriod(CShowTextDlg::kFrameTimer), 0);
    EXPECT_TRUE(platform.posts().empty());
}

TEST_F(ControlObject, PlayWithoutAWindowEndsTheItemAtOnce)
{
    WINDOWATTRIBUTE record = textRecord();
    record.nKind = PlayerKind::Capture;
    // A capture record leaves no window, so Play posts the end message at once with wParam 0.
    EXPECT_EQ(control.CreateOneControl(HeadlessPlatform::kParent, kThread, record), 0);
    control.Play(record);
    ASSERT_EQ(platform.posts().size(), 1u);
    EXPECT_EQ(platform.posts()[0].threadId, kThread);
    EXPECT_EQ(platform.posts()[0].message, 1124u);
    EXPECT_EQ(platform.posts()[0].wParam, 0u);
}

TEST_F(ControlObject, InitWinAttrGivesTheLibraryDefaults)
{
    WINDOWATTRIBUTE attribute{};
    // Non-zero first units, so that the checks below show InitWinAttr clearing both strings.
    attribute.textBlock.szFile[0] = u'x';
    attribute.effectBlock.szText[0] = u'y';
    control.InitWinAttr(attribute);
    EXPECT_EQ(attribute.rcWindow.left, 0);
    EXPECT_EQ(attribute.rcWindow.top, 0);
    EXPECT_EQ(attribute.rcWindow.right, 100);
    EXPECT_EQ(attribute.rcWindow.bottom, 100);
    EXPECT_EQ(attribute.textBlock.rcContent.right, 100);
    EXPECT_EQ(attribute.nKind, 0);
    EXPECT_EQ(attribute.textBlock.szFile[0], 0);
    EXPECT_EQ(attribute.effectBlock.szText[0], 0);
    EXPECT_EQ(attribute.textBlock.nTextAlpha, 255);
    EXPECT_EQ(attribute.effectBlock.nEffect, 4000);
    EXPECT_EQ(attribute.effectBlock.nSpeed, 100);
    EXPECT_EQ(attribute.effectBlock.crText, 0xFFFFFFu);
    EXPECT_EQ(attribute.effectBlock.crBack, 0u);
    EXPECT_NE(attribute.effectBlock.hFont, 0u);
    // Both blocks share the one font handle, so it is deleted only once.
    EXPECT_EQ(attribute.textBlock.hTextFont, attribute.effectBlock.hFont);
    EXPECT_TRUE(DrawingObjects::logFontOf(attribute.effectBlock.hFont).has_value());
    DrawingObjects::deleteObject(attribute.effectBlock.hFont);
}

} // namespace
