// The static text control in a headless window with a simulated clock: its window shape
// from the background mask, the present/render alternation of its timer, a rendered clock,
// the end of a finished move and the ownership of its picture and font.
#include "ShowTxt.h"
#include "Clock.h"
#include "DrawingObjects.h"
#include "HeadlessPlatform.h"
#include "MessageIds.h"
#include "ScriptedPrompter.h"

#include <gtest/gtest.h>

namespace {

// Parent handle given to every control that make() creates.
constexpr HWND kParent = 0x10000001;
constexpr std::uint32_t kThread = 31;
// Background colour of every item built by item(); the shape test counts a pixel as shown exactly
// when its colour differs from this one.
constexpr COLORREF kBlueBack = 0x336699;
constexpr COLORREF kWhiteText = 0xFFFFFF;

class ShowTxt : public ::testing::Test
{
protected:
    // The simulated clock is installed before any control exists, so every render reads m_clock,
    // and the clock tests' expected text carries the time set here, 08:05:09.
    void SetUp() override
    {
        Clock::install(&m_clock);
        setTime(8, 5, 9);
    }
    // Uninstalling keeps later tests from reading a clock that was a member of this destroyed
    // fixture.
    void TearDown() override { Clock::install(nullptr); }

    // The day is fixed as well as the time, so a clock's whole date-and-time text can be compared
    // as one string.
    void setTime(int h, int m, int s) { m_clock.setNow(QDateTime(QDate(2011, 10, 15), QTime(h, m, s))); }

    // EXPECT rather than ASSERT because gtest's fatal assertions only compile in functions
    // returning void; a failed create is still reported, and the null pointer is returned to the
    // caller.
    std::unique_ptr<CShowTxt> make(const QSize& size)
    {
        std::unique_ptr<CShowTxt> control = CShowTxt::create(kParent, QRect(QPoint(5, 7), size));
        EXPECT_TRUE(control);
        return control;
    }
    // Looks up the headless window by the control's handle and dereferences the result, so the
    // control must already have made its window.
    HeadlessPlatform::Window& shell(const CShowTxt& control)
    {
        return *m_platform.window(control.GetSafeHwnd());
    }

    // Every item shares these colours and speed 10, which OpaqueClock checks as the timer period;
    // the zero fill from {} ends the copied text.
    static WINDOWEFFECTBLOCK item(int effectId, int pictureMode, const char16_t* text = u"")
    {
        WINDOWEFFECTBLOCK effect{};
        effect.nEffect = effectId;
        effect.nPictureMode = pictureMode;
        effect.crBack = kBlueBack;
        effect.crText = kWhiteText;
        effect.nSpeed = 10;
        effect.anDateShow[1] = 1; // 24-hour
        effect.anDateShow[3] = 1; // year
        effect.anDateShow[4] = 1; // month
        for (int part = 0; part < 4; ++part)
            effect.anCountdownShow[part] = 1; // day, hours, minutes, seconds
        for (int i = 0; text[i] != 0; ++i)
            effect.szText[i] = text[i];
        return effect;
    }

    SimulatedClock m_clock;
    HeadlessPlatform m_platform;
};

TEST_F(ShowTxt, ShapeIsWhatTheFrameShowsBesideTheBackgroundColour)
{
    // Without text every pixel has the background colour: nothing of the window remains.
    auto blank = make(QSize(64, 32));
    blank->SetEffect(item(4000, 1), RECT{0, 0, 64, 32});
    blank->StartEffect();
    // A single timer tick renders a frame and sets the window's shape; has_value tells a shape
    // that was set but is empty apart from no shape at all.
    ASSERT_TRUE(shell(*blank).fireTimer(CShowTxt::kTimer));
    ASSERT_TRUE(shell(*blank).shape().has_value());
    EXPECT_TRUE(shell(*blank).shape()->isEmpty());

    // With text the shape holds exactly the text's pixels.
    auto text = make(QSize(64, 32));
    WINDOWEFFECTBLOCK effect = item(4000, 2, u"HI");
    effect.hFont = DrawingObjects::createFont(LogFont{});
    text->SetEffect(effect, RECT{0, 0, 64, 32});
    text->StartEffect();
    ASSERT_TRUE(shell(*text).fireTimer(CShowTxt::kTimer));
    ASSERT_TRUE(shell(*text).shape().has_value());
    const Region& shape = *shell(*text).shape();
    EXPECT_FALSE(shape.isEmpty());
    const Surface& frame = text->framePicture();
    // Every pixel of the rendered frame is checked, and ASSERT stops at the first mismatch with
    // its coordinates.
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            ASSERT_EQ(shape.contains(x, y), frame.colourAt(x, y) != kBlueBack) << x << "," << y;

    // The mask itself, on a picture of known pixels.
    Surface picture(4, 3);
    // Worked case: neighbours (1, 0) and (2, 0) merge into rectangle(1, 0, 3, 1), whose right and
    // bottom edges are exclusive, and (3, 2) alone becomes rectangle(3, 2, 4, 3).
    picture.fill(kBlueBack);
    picture.setPixel(1, 0, 0xFF000000u);
    picture.setPixel(2, 0, 0xFFFFFFFFu);
    picture.setPixel(3, 2, 0xFF102030u);
    EXPECT_EQ(CShowTxt::backgroundMask(picture, kBlueBack),
              Region::combine(Region::rectangle(1, 0, 3, 1), Region::rectangle(3, 2, 4, 3), RegionOp::Or));
}

// U+FEFF and U+FFFE are characters of the item's text like any other, also in its first unit:
// the text is kept unit for unit and a clock's text follows it whole.
TEST_F(ShowTxt, TextStartingWithByteOrderMarksIsKeptWhole)
{
    for (const char16_t first : {u'\xFEFF', u'\xFFFE'}) {
        // The trace names which of the two marks a failure belongs to.
        SCOPED_TRACE(int(first));
        const char16_t text[] = {first, u'a', u'b', 0};
        const QString expected = QString(QChar(first)) + QStringLiteral("ab");
        auto control = make(QSize(200, 24));
        control->SetEffect(item(4000, 2, text), RECT{0, 0, 200, 24});
        EXPECT_EQ(control->GetText(), expected);
        // SetText must keep a leading mark just as SetEffect does.
        control->SetText(expected + QStringLiteral("c"));
        EXPECT_EQ(control->GetText(), expected + QStringLiteral("c"));

        auto clock = make(QSize(200, 24));
        WINDOWEFFECTBLOCK effect = item(4101, 2, text);
        effect.hFont = DrawingObjects::createFont(LogFont{});
        clock->SetEffect(effect, RECT{0, 0, 200, 24});
        clock->StartEffect();
        // The clock's text is produced on the first tick's render, with the item's text in front
        // of the formatted time.
        ASSERT_TRUE(shell(*clock).fireTimer(CShowTxt::kTimer));
        // Year and month are shown, with 24-hour time: date, two spaces, 08:05:09, then a trailing
        // space.
        EXPECT_EQ(clock->GetText(), expected + QStringLiteral("2011-10-15  08:05:09 "));
    }
}

TEST_F(ShowTxt, OpaqueClockPresentsTwiceAndRendersOnceInEveryThreeTicks)
{
    auto control = make(QSize(200, 24));
    WINDOWEFFECTBLOCK effect = item(4101, 2);
    effect.hFont = DrawingObjects::createFont(LogFont{});
    control->SetEffect(effect, RECT{0, 0, 200, 24});
    control->StartEffect();
    EXPECT_EQ(shell(*control).timerPeriod(CShowTxt::kTimer), 10)
        << "the timer runs nSpeed milliseconds apart";

    std::vector<int> presented;
    std::vector<int> counters;
    // The clock advances only before tick 3, so only the render on that tick can show the new
    // second.
    for (int tick = 1; tick <= 6; ++tick) {
        const int before = shell(*control).presentedFrames();
        if (tick == 3)
            m_clock.advance(std::chrono::seconds(1));
        ASSERT_TRUE(shell(*control).fireTimer(CShowTxt::kTimer));
        presented.push_back(shell(*control).presentedFrames() - before);
        counters.push_back(control->tickCount());
    }
    // Ticks 1 and 2 present with counters 1 and 2; tick 3 renders instead of presenting and resets
    // the counter to 0, and ticks 4 to 6 repeat the pattern.
    EXPECT_EQ(presented, (std::vector<int>{1, 1, 0, 1, 1, 0}));
    EXPECT_EQ(counters, (std::vector<int>{1, 2, 0, 1, 2, 0})) << "rendering resets the tick counter";
    EXPECT_EQ(control->GetText(), QStringLiteral("2011-10-15  08:05:10 "))
        << "the render of tick 3 read the clock";
}

TEST_F(ShowTxt, AnalogueClockIsDrawnIntoTheContentAndShown)
{
    // 3:00:00 on a 100 x 100 dial centred at (50, 50), as the text window draws it.
    setTime(3, 0, 0);
    auto control = make(QSize(100, 100));
    WINDOWEFFECTBLOCK effect = item(4104, 1);
    // A black background makes 0 the expected colour wherever no hand is drawn, as in the
    // left-pointing probe.
    effect.crBack = 0;
    effect.acrClockColors[2] = 0x0000FF; // hour hand red
    effect.acrClockColors[3] = 0x00FF00; // minute hand green
    effect.acrClockColors[4] = 0xFF0000; // second hand blue
    effect.anClockOptions[5] = 3;        // no marks
    effect.anClockOptions[8] = 3;
    control->SetEffect(effect, RECT{0, 0, 100, 100});
    const struct
    {
        QPoint point;
        COLORREF colour;
        const char* what;
    } probes[] = {
        {{62, 50}, 0x0000FF, "hour hand points right"},
        {{50, 35}, 0x00FF00, "minute hand points up"},
        {{50, 15}, 0xFF0000, "second hand reaches past the minute hand"},
        {{38, 50}, 0, "nothing points left"},
        {{47, 53}, 0x646464, "centre dot"},
    };
    // No StartEffect is called: SetEffect alone must draw the dial and present it, and each probe
    // is checked both in the control's picture and in the frame the platform received.
    const QImage shown = shell(*control).lastFrame();
    for (const auto& probe : probes) {
        EXPECT_EQ(control->framePicture().colourAt(probe.point.x(), probe.point.y()), probe.colour)
            << probe.what;
        EXPECT_EQ(colourRefFromPixel(shown.pixel(probe.point)), probe.colour) << "shown: " << probe.what;
    }
}

TEST_F(ShowTxt, FinishedScanEndsTheItemOnceAndStops)
{
    auto control = make(QSize(8, 4));
    control->SetThreadId(kThread);
    control->SetEffect(item(4006, 1), RECT{0, 0, 8, 4});
    control->StartEffect();
    int ticks = 0;
    // ticks counts only the fires that succeeded; the bound of 100 ends the loop if the timer is
    // never killed.
    while (shell(*control).fireTimer(CShowTxt::kTimer) && ++ticks < 100) {
    }
    // Ticks 1 and 2 present; from tick 3 the scan runs one pixel a tick and is past the
    // width of 8 on tick 9.
    EXPECT_EQ(ticks, 9);
    // The end is posted exactly once, to the thread given by SetThreadId, with the control's
    // handle as wParam.
    ASSERT_EQ(m_platform.posts().size(), 1u);
    EXPECT_EQ(m_platform.posts()[0].threadId, kThread);
    EXPECT_EQ(m_platform.posts()[0].message, WM_PLAYITEMDONE);
    EXPECT_EQ(m_platform.posts()[0].wParam, std::uintptr_t(control->GetSafeHwnd()));
    EXPECT_FALSE(shell(*control).isVisible());
    // Ending the move also hides the window and clears the tick counter.
    EXPECT_EQ(control->tickCount(), 0);
}

TEST_F(ShowTxt, OwnsItsPictureAndFontAndAsksForColoursOnlyWhenTold)
{
    ScriptedPrompter prompter;
    // The scripted prompter records each colour dialog shown and supplies the answer queued by
    // answerColor.
    Prompter::install(&prompter);
    auto control = make(QSize(16, 16));
    WINDOWEFFECTBLOCK effect = item(4000, 1);
    effect.hPicture = DrawingObjects::createBitmap(4, 4);
    effect.hFont = DrawingObjects::createFont(LogFont{});
    const HBITMAP picture = effect.hPicture;
    const HFONT font = effect.hFont;
    control->SetEffect(effect, RECT{0, 0, 16, 16});

    control->SetBackColor(0x123456);
    EXPECT_EQ(control->effect().crBack, 0x123456u);
    EXPECT_TRUE(prompter.shown().empty()) << "a colour is set silently";
    prompter.answerColor(QColor(1, 2, 3));
    // 0xFFFFFFFF asks the prompter for a colour, and the answered colour is the one stored.
    control->SetBackColor(0xFFFFFFFF);
    EXPECT_EQ(control->effect().crBack, makeColourRef(1, 2, 3));
    EXPECT_EQ(prompter.shown().size(), 1u);

    // Stopping deletes both the picture and the font handed in with the item, then zeroes the
    // item's handles.
    control->StopEffect();
    EXPECT_FALSE(DrawingObjects::bitmap(picture));
    EXPECT_FALSE(DrawingObjects::font(font));
    EXPECT_EQ(control->effect().hPicture, 0u);
    EXPECT_EQ(control->effect().hFont, 0u);
    // With zeroed handles, the destructor finds nothing left to delete.
    control.reset(); // nothing is deleted twice
    // Every check above is non-fatal, so this uninstall is reached even when one of them fails.
    Prompter::install(nullptr);
}

} // namespace
