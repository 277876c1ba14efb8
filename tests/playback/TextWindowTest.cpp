// The text window: speed and hold rules, output modes, clicks, the item-finished message
// and the inputs that must not stall the caller's play list.
#include "CoordinatePicture.h"
#include "DrawingObjects.h"
#include "EffectDriver.h"
#include "HostedTextWindow.h"
#include "WindowHost.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using Outcome = PlaybackPlatform::PostOutcome;

// Builds a picture item whose picture comes from CoordinatePicture::make, so a frame pixel can
// later be decoded back to the picture position it shows (see the placement test). Speed 100 and
// stay 3 are the defaults that other tests change one at a time.
WINDOWEFFECTBLOCK pictureItem(int id, int width, int height)
{
    WINDOWEFFECTBLOCK effect{};
    effect.nEffect = id;
    effect.nExitEffect = EffectId::MoveDown;
    effect.hPicture = CoordinatePicture::make(width, height);
    effect.bBackPicture = 1;
    effect.nPictureMode = PictureMode::Picture;
    effect.nPictureFit = PictureFit::TextPage;
    effect.nSpeed = 100;
    effect.nStay = 3;
    return effect;
}

// Builds a white text item in text mode. The QString's UTF-16 units are copied into szText, cut at
// 255 units; the rest of the block stays as the zero-initialisation left it.
WINDOWEFFECTBLOCK textItem(int id, const QString& text)
{
    WINDOWEFFECTBLOCK effect{};
    effect.nEffect = id;
    effect.nExitEffect = EffectId::MoveDown;
    effect.crText = 0xFFFFFF;
    effect.nPictureMode = PictureMode::Text;
    effect.nSpeed = 100;
    effect.nStay = 3;
    std::memcpy(effect.szText, text.utf16(), sizeof(char16_t) * std::size_t(std::min(text.size(), 255)));
    return effect;
}

// Each row plays one item and ticks twice. m_nStep is the pixels moved per tick and m_nPos after
// two ticks is twice that: speed 45 gives step 2 and position 4.
TEST(TextWindow, SpeedSetsPixelsPerTickAndHoldScale)
{
    struct Row
    {
        int speed;
        int step;
        int holdScale; // 200: a fresh window's scale, kept for speeds of 0 or less
    };
    // Rows come in pairs that straddle each band edge (60/59, 40/39, 20/19, 10/9, 8/7, 6/5, 4/3,
    // 2/1), so moving any threshold by one fails a row. Speeds 0 and -7 fall back to step 1.
    const Row rows[] = {{100, 1, 1000}, {60, 1, 1000}, {59, 2, 800}, {45, 2, 800}, {40, 2, 800},
                        {39, 3, 500},   {20, 3, 500},  {19, 4, 150}, {10, 4, 150}, {9, 5, 70},
                        {8, 5, 70},     {7, 6, 50},    {6, 6, 50},   {5, 7, 40},   {4, 7, 40},
                        {3, 8, 20},     {2, 8, 20},    {1, 9, 10},   {0, 1, 200},  {-7, 1, 200}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.speed);
        // A new driver per row, so nothing from the previous speed carries over into the next
        // row's state.
        EffectDriver driver(QSize(64, 32));
        WINDOWEFFECTBLOCK effect = pictureItem(4002, 64, 32);
        effect.nSpeed = row.speed;
        driver.play(effect);
        ASSERT_TRUE(driver.tick());
        ASSERT_TRUE(driver.tick());
        EXPECT_EQ(driver.window().state().m_nStep, row.step);
        EXPECT_EQ(driver.window().state().m_nPos, 2 * row.step);
        EXPECT_EQ(driver.window().state().m_nHoldScale, row.holdScale);
    }
}

// With stay 0 the hold adds no ticks after the motion. The item is still before its exit phase
// through tick 65, and one more tick flips the phase.
TEST(TextWindow, StayOfZeroEndsTheHoldOnItsFirstTick)
{
    EffectDriver driver(QSize(64, 32));
    WINDOWEFFECTBLOCK effect = pictureItem(4002, 64, 32);
    effect.nStay = 0;
    driver.play(effect);
    while (driver.ticks() < 65)
        driver.tick();
    EXPECT_EQ(driver.window().state().m_bExitPhase, 0);
    driver.tick(); // 66: motion complete, first hold tick
    EXPECT_EQ(driver.window().state().m_bExitPhase, 1);
    // The position starts again from 0 as the exit phase begins.
    EXPECT_EQ(driver.window().state().m_nPos, 0);
}

// Once SetStopped(1) is set, neither a direct RenderEffectStep nor a frame-timer tick may change
// anything. Speed is set to 1 first, which would give hold scale 10 per the speed table, so a
// recomputation would show.
TEST(TextWindow, AStoppedWindowChangesNothing)
{
    EffectDriver driver(QSize(64, 32));
    driver.play(pictureItem(4002, 64, 32));
    driver.tick();
    CShowTextDlg& window = driver.window();
    window.SetStopped(1);
    window.state().m_effect.nSpeed = 1;
    const int scale = window.state().m_nHoldScale;
    // copy() takes a deep copy, so drawing into the window's own buffer after this point changes
    // the comparison.
    const QImage before = window.state().m_dcFrame.image().copy();
    window.RenderEffectStep(4002);
    window.onTimer(CShowTextDlg::kFrameTimer);
    EXPECT_EQ(window.state().m_nHoldScale, scale);
    // Position 1 is what the one tick before the stop left at speed 100, which moves 1 pixel per
    // tick.
    EXPECT_EQ(window.state().m_nPos, 1);
    EXPECT_EQ(window.state().m_dcFrame.image(), before);
}

// The window sits at (100,50) in its parent. A click at client (5,7) must reach the parent as
// exactly one post, with the coordinates offset by that origin: x = 100 + 5 = 105 in wParam and y
// = 50 + 7 = 57 in lParam.
TEST(TextWindow, ClickIsPostedToTheParentInItsClientCoordinates)
{
    EffectDriver driver(QSize(64, 32), QPoint(100, 50));
    driver.play(pictureItem(4000, 64, 32));
    driver.shell().click(QPoint(5, 7));
    ASSERT_EQ(driver.shell().parentPosts().size(), 1u);
    const HeadlessPlatform::Post& post = driver.shell().parentPosts().front();
    EXPECT_EQ(post.message, 2025u);
    EXPECT_EQ(post.wParam, 105u);
    EXPECT_EQ(post.lParam, 57);
}

TEST(TextWindow, TransparencyChoosesHowFramesArePresented)
{
    using Output = TextWindowShell::Output;
    struct Row
    {
        int transparent;
        int fit;
        int option9;
        Output output;
    };
    // Non-transparent items are always opaque. Transparent items use a colour key, except fit 4,
    // which gives per-pixel alpha when clock option 9 is set and falls back to opaque when it is
    // not.
    const Row rows[] = {
        {0, 0, 0, Output::Opaque},    {0, 4, 1, Output::Opaque},        {1, 0, 0, Output::ColourKey},
        {1, 3, 1, Output::ColourKey}, {1, 4, 1, Output::PerPixelAlpha}, {1, 4, 0, Output::Opaque},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.transparent << "/" << row.fit << "/" << row.option9);
        EffectDriver driver(QSize(16, 16));
        WINDOWEFFECTBLOCK effect = textItem(4000, "A");
        effect.bTransparent = row.transparent;
        effect.nPictureFit = row.fit;
        effect.anClockOptions[9] = row.option9;
        driver.play(effect);
        ASSERT_TRUE(driver.tick());
        EXPECT_EQ(driver.shell().lastOutput(), row.output);
    }
}

// The frame is 64 x 32. For the tiled row, the 16 x 16 picture repeats, so probe (37,20) shows (37
// mod 16, 20 mod 16) = (5,4). For stretch, a 32 x 16 picture is scaled by 2 both ways, so (63,31)
// shows (31,15).
TEST(TextWindow, PicturePlacementFollowsTheFit)
{
    struct Row
    {
        int fit;
        QSize picture;
        QPoint probe; // a frame pixel
        QPoint shows; // the picture position it must show
    };
    const Row rows[] = {
        {0, QSize(32, 8), QPoint(16, 12), QPoint(0, 0)}, // centred
        {0, QSize(32, 8), QPoint(47, 19), QPoint(31, 7)},
        {1, QSize(32, 8), QPoint(0, 8), QPoint(0, 0)}, // zoomed: 64 x 16 at y = 8
        {1, QSize(32, 8), QPoint(63, 23), QPoint(31, 7)},
        {1, QSize(8, 8), QPoint(16, 0), QPoint(0, 0)},      // zoomed: 32 x 32 at x = 16
        {2, QSize(32, 16), QPoint(63, 31), QPoint(31, 15)}, // stretched
        {3, QSize(16, 16), QPoint(37, 20), QPoint(5, 4)},   // tiled
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message()
                     << "fit " << row.fit << " probe " << row.probe.x() << "," << row.probe.y());
        // A new driver per row, and a single tick is enough for the picture to be placed in the
        // frame.
        EffectDriver driver(QSize(64, 32));
        WINDOWEFFECTBLOCK effect = pictureItem(4000, row.picture.width(), row.picture.height());
        effect.nPictureFit = row.fit;
        driver.play(effect);
        ASSERT_TRUE(driver.tick());
        EXPECT_EQ(CoordinatePicture::decode(driver.frame().pixel(row.probe)), row.shows);
    }
    // Outside a centred picture lies the background.
    EffectDriver driver(QSize(64, 32));
    WINDOWEFFECTBLOCK effect = pictureItem(4000, 32, 8);
    effect.nPictureFit = PictureFit::Centre;
    driver.play(effect);
    driver.tick();
    EXPECT_TRUE(CoordinatePicture::shows(driver.frame(), QRect(16, 12, 32, 8), QPoint(16, 12)));
}

// Text wider than the window is drawn first onto a separate strip. The strip must be wider than
// the window plus 16, its surface must match m_nStripWidth, and m_nFixedTextLen must count every
// character of the text.
TEST(TextWindow, TextIsDrawnOnAStripAsWideAsTheTextPlusMargin)
{
    EffectDriver driver(QSize(64, 32));
    const QString text = "A line of text much wider than the window";
    driver.play(textItem(4000, text));
    driver.tick();
    CShowTextDlg& window = driver.window();
    EXPECT_GT(window.state().m_nStripWidth, 64 + 16);
    EXPECT_EQ(window.state().m_dcStrip.width(), window.state().m_nStripWidth);
    EXPECT_EQ(window.state().m_nStripHeight, 32); // raised to the window height
    EXPECT_EQ(window.state().m_nFixedTextLen, text.size());
    // Counts frame pixels in the text colour 0xFFFFFF that textItem sets. Any lit pixel shows that
    // strip content reached the frame.
    int lit = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            lit += colourRefFromPixel(driver.frame().pixel(x, y)) == 0xFFFFFF;
    EXPECT_GT(lit, 0);
}

// The script refuses the first two posts. The item's own end attempt is the first refusal, the
// first retry is the second, and the second retry goes through, so exactly one message is posted.
// After that the retry timer is back to 0, meaning stopped.
TEST(TextWindow, RefusedNotificationIsRetriedEvery50msOnTheWindowsOwnTimer)
{
    EffectDriver driver(QSize(8, 8));
    WINDOWEFFECTBLOCK effect = pictureItem(4006, 8, 8);
    effect.nPictureMode = PictureMode::Text; // a scan of text content ends without an exit phase
    effect.nStay = 0;
    driver.platform().scriptPostOutcomes({Outcome::Refused, Outcome::Refused});
    driver.play(effect);
    // No end is reported within 100 ticks, because the only post attempt so far was refused.
    EXPECT_EQ(driver.runUntilEnd(100), -1);
    EXPECT_EQ(driver.platform().postAttempts(), 1);
    EXPECT_EQ(driver.shell().timerPeriod(CShowTextDlg::kNotifyRetryTimer), 50);
    // While only the retry timer runs, the frame timer is off, so no further frames are drawn.
    EXPECT_EQ(driver.shell().timerPeriod(CShowTextDlg::kFrameTimer), 0);
    ASSERT_TRUE(driver.shell().fireTimer(CShowTextDlg::kNotifyRetryTimer));
    EXPECT_TRUE(driver.platform().posts().empty());
    ASSERT_TRUE(driver.shell().fireTimer(CShowTextDlg::kNotifyRetryTimer));
    ASSERT_EQ(driver.platform().posts().size(), 1u);
    EXPECT_EQ(driver.platform().posts()[0].message, 1124u);
    EXPECT_EQ(driver.shell().timerPeriod(CShowTextDlg::kNotifyRetryTimer), 0);
}

TEST(TextWindow, NotificationIsDroppedWhenTheCallerThreadHasEndedOrANewItemStarts)
{
    EffectDriver driver(QSize(8, 8));
    WINDOWEFFECTBLOCK effect = pictureItem(4006, 8, 8);
    effect.nPictureMode = PictureMode::Text;
    effect.nStay = 0;
    // The first post attempt reports that the caller's thread is gone. The window must give up at
    // once, with no second attempt and no retry timer.
    driver.platform().scriptPostOutcomes({Outcome::ThreadGone});
    driver.play(effect);
    driver.runUntilEnd(100);
    EXPECT_EQ(driver.platform().postAttempts(), 1);
    EXPECT_EQ(driver.shell().timerPeriod(CShowTextDlg::kNotifyRetryTimer), 0);

    driver.platform().scriptPostOutcomes({Outcome::Refused});
    // Each play gets a new picture object rather than handing the previous handle over again.
    effect.hPicture = CoordinatePicture::make(8, 8);
    driver.play(effect);
    driver.runUntilEnd(100);
    // The refused post of this second item leaves the retry timer running at 50 ms.
    ASSERT_EQ(driver.shell().timerPeriod(CShowTextDlg::kNotifyRetryTimer), 50);
    effect.hPicture = CoordinatePicture::make(8, 8);
    driver.play(effect); // the caller moved on: the old item's message is not delivered late
    // Starting another item cancels the pending retry: the timer is stopped and nothing is posted.
    EXPECT_EQ(driver.shell().timerPeriod(CShowTextDlg::kNotifyRetryTimer), 0);
    EXPECT_TRUE(driver.platform().posts().empty());
}

TEST(TextWindow, ItemsWithoutAnEffectDrawNothingAndStillEnd)
{
    // Ids just outside the known range on both sides, plus 0 and -1. Each must draw nothing and
    // still end after its hold alone.
    for (int id : {3999, 4057, 4099, 0, -1}) {
        SCOPED_TRACE(id);
        EffectDriver driver(QSize(64, 32));
        driver.play(pictureItem(id, 64, 32));
        EXPECT_EQ(driver.runUntilEnd(1000), 30); // the hold of speed 100, stay 3
        // An empty rectangle: no part of the frame may show the item's picture.
        EXPECT_TRUE(CoordinatePicture::shows(driver.frame(), QRect(), QPoint()));
    }
}

TEST(TextWindow, AnUnknownExitEffectEndsTheItemAtOnce)
{
    EffectDriver driver(QSize(64, 32));
    WINDOWEFFECTBLOCK effect = pictureItem(4002, 64, 32);
    // Exit effect 0 gets no exit steps, so the item ends on the very first tick after the hold.
    effect.nExitEffect = 0;
    driver.play(effect);
    EXPECT_EQ(driver.runUntilEnd(1000), 96); // hold ends on tick 95, first exit step on 96
}

TEST(TextWindow, ZeroSizeWindowsAndEmptyTextsStillEnd)
{
    // Every id from 4001 to 4008 is run with zero width, zero height and both, and then again with
    // an empty text. A result above 0 means the item ended within the 2000-tick limit.
    for (int id = 4001; id <= 4008; ++id) {
        SCOPED_TRACE(id);
        for (const QSize size : {QSize(0, 0), QSize(0, 20), QSize(20, 0)}) {
            EffectDriver driver(size);
            driver.play(pictureItem(id, 4, 4));
            EXPECT_GT(driver.runUntilEnd(2000), 0) << size.width() << "x" << size.height();
        }
        EffectDriver driver(QSize(64, 32));
        driver.play(textItem(id, QString()));
        EXPECT_GT(driver.runUntilEnd(2000), 0) << "empty text";
    }
}

TEST(TextWindow, ANewItemAfterAStopStartsAfreshWithoutAStaleNotification)
{
    EffectDriver driver(QSize(64, 32));
    driver.play(pictureItem(4002, 64, 32));
    // Tick 100 is past the hold, which the unknown-exit test shows ending on tick 95 for this
    // speed and stay.
    while (driver.ticks() < 100)
        driver.tick(); // in the exit phase
    ASSERT_EQ(driver.window().state().m_bExitPhase, 1);
    driver.window().StopEffect();
    WINDOWEFFECTBLOCK next = pictureItem(4006, 64, 32);
    next.nExitEffect = 0;
    // This item ends without an exit. The stopped item's end message must not be posted late, and
    // the first tick draws the new picture from its origin in the frame's left column.
    driver.play(next);
    EXPECT_TRUE(driver.platform().posts().empty());
    driver.tick();
    EXPECT_TRUE(CoordinatePicture::shows(driver.frame(), QRect(0, 0, 1, 32), QPoint(0, 0)));
}

// StopEffect frees the picture and all three fonts handed in with the item, so each lookup now
// returns null. It also stops the frame timer.
TEST(TextWindow, StopFreesTheItemsPictureAndFonts)
{
    EffectDriver driver(QSize(16, 16));
    WINDOWEFFECTBLOCK effect = textItem(4000, "x");
    effect.hPicture = CoordinatePicture::make(4, 4);
    effect.hFont = DrawingObjects::createFont(LogFont{});
    effect.hDateFont = DrawingObjects::createFont(LogFont{});
    effect.hWeekFont = DrawingObjects::createFont(LogFont{});
    driver.play(effect);
    driver.window().StopEffect();
    EXPECT_EQ(DrawingObjects::bitmap(effect.hPicture), nullptr);
    EXPECT_EQ(DrawingObjects::font(effect.hFont), nullptr);
    EXPECT_EQ(DrawingObjects::font(effect.hDateFont), nullptr);
    EXPECT_EQ(DrawingObjects::font(effect.hWeekFont), nullptr);
    EXPECT_EQ(driver.shell().timerPeriod(CShowTextDlg::kFrameTimer), 0);
}

// The first item hands over a font and a date font; the second hands over only the same font
// again. Afterwards the font still resolves and the date font is freed: a new item frees those
// objects of the previous item that it does not hand over again.
TEST(TextWindow, ANewItemKeepsOnlyTheObjectsItHandsOverAgain)
{
    EffectDriver driver(QSize(16, 16));
    WINDOWEFFECTBLOCK first = textItem(4000, "x");
    first.hFont = DrawingObjects::createFont(LogFont{});
    first.hDateFont = DrawingObjects::createFont(LogFont{});
    driver.play(first);
    WINDOWEFFECTBLOCK second = textItem(4000, "y");
    second.hFont = first.hFont; // handed over again
    driver.play(second);
    EXPECT_NE(DrawingObjects::font(first.hFont), nullptr);
    EXPECT_EQ(DrawingObjects::font(first.hDateFont), nullptr);
}

} // namespace

// A shaped window shows its frame inside the shape only; after the shape shrinks, what
// lay in the old shape alone is see-through again, not the frame shown before.
TEST(HostedTextWindowShape, OnlyTheCurrentShapeShowsItsFrame)
{
    constexpr COLORREF kGrey = makeColourRef(50, 50, 50);
    constexpr COLORREF kRed = makeColourRef(255, 0, 0);
    auto host = WindowHost::create(QSize(40, 20));
    ASSERT_TRUE(host);
    host->setBackground(kGrey);
    // The listener ignores timers and clicks, since only what the host composes is checked here.
    struct : TextWindowShell::Listener
    {
        void onTimer(int) override {}
        void onLeftButtonDown(const QPoint&) override {}
    } listener;
    auto shell = HostedTextWindow::create(host->handle(), QRect(0, 0, 40, 20), listener);
    ASSERT_TRUE(shell);
    shell->setVisible(true);
    Surface frame(40, 20);
    frame.fill(kRed);

    // The shape covers x 0 to 29. Pixel 25 shows the red frame and pixel 35 shows the host's grey.
    shell->setShape(Region::rectangle(0, 0, 30, 20));
    shell->present(frame, TextWindowShell::Output::Opaque, 0);
    Surface shown = host->compose();
    EXPECT_EQ(shown.colourAt(25, 5), kRed);
    EXPECT_EQ(shown.colourAt(35, 5), kGrey);

    // After the shape shrinks to x 0 to 9, pixel 25 must be grey again rather than keep the red
    // presented earlier.
    shell->setShape(Region::rectangle(0, 0, 10, 20));
    shell->present(frame, TextWindowShell::Output::Opaque, 0);
    shown = host->compose();
    EXPECT_EQ(shown.colourAt(5, 5), kRed);
    EXPECT_EQ(shown.colourAt(25, 5), kGrey);

    // With no shape, the whole window shows the frame, so x 35 turns red.
    shell->setShape(std::nullopt);
    shell->present(frame, TextWindowShell::Output::Opaque, 0);
    EXPECT_EQ(host->compose().colourAt(35, 5), kRed);
    // The hosted window is destroyed before its host is closed.
    shell.reset();
    host->close();
}

// A window plays item after item at one size: the next item draws into the pictures of the
// one before (no new memory to map at each item), and shows what it shows in a new window.
TEST(TextWindowItems, TheNextItemReusesThePicturesAndShowsTheSame)
{
    // Reference run: a fresh window plays item 4000 up to tick 5.
    const QSize size(64, 32);
    EffectDriver fresh(size);
    fresh.play(pictureItem(4000, 64, 32));
    ASSERT_TRUE(fresh.tickTo(5));

    // A second window first plays a different item to tick 9 and records the frame and page buffer
    // addresses. It then plays 4000: the addresses must not change, and at tick 5 its frame must
    // equal the reference, so nothing from the earlier item shows through.
    EffectDriver driver(size);
    driver.play(pictureItem(4045, 64, 32));
    ASSERT_TRUE(driver.tickTo(9));
    // A reference to the window's state, so the reads after the next play see the current buffers.
    const TextEffectState& state = driver.window().state();
    const uchar* frame = state.m_dcFrame.image().constBits();
    const uchar* page = state.m_dcPage.image().constBits();
    driver.play(pictureItem(4000, 64, 32));
    EXPECT_EQ(state.m_dcFrame.image().constBits(), frame);
    EXPECT_EQ(state.m_dcPage.image().constBits(), page);
    ASSERT_TRUE(driver.tickTo(5));
    EXPECT_EQ(driver.frame(), fresh.frame());
}
