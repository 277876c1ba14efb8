// Clock, date and countdown items played in a headless text window with a simulated clock.
#include "Clock.h"
#include "CoordinatePicture.h"
#include "DrawingObjects.h"
#include "EffectDriver.h"
#include "TextCodec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <vector>

namespace {

// Checks that clock, date and countdown items played through EffectDriver draw the right text and
// picture. Times come from a SimulatedClock that the fixture installs before each test and removes
// afterwards, so every test sets the time before it builds a driver. Helpers build a text item or
// a bare analogue dial, read back the window's text field, or count pixels of one colour. Each
// test ticks the driver, moves the clock, and compares the window state's text, the pixels of the
// composed frame, or the cache keys of the content pictures. The last test compares every frame of
// an item drawn step by step with a new driver that draws the same item whole at that moment.
constexpr COLORREF kBlackBack = 0x000000;
constexpr COLORREF kYellowText = 0x00FFFF; // yellow
constexpr COLORREF kHourHand = 0x0000FF;   // red
constexpr COLORREF kMinuteHand = 0x00FF00; // green
constexpr COLORREF kSecondHand = 0xFF0000; // blue
constexpr COLORREF kHourMark = 0xFFFFFF;

class ClockEffects : public ::testing::Test
{
protected:
    // While installed, the played items read the time from m_clock; TearDown removes it so that no
    // later test sees this fixture's clock.
    void SetUp() override { Clock::install(&m_clock); }
    void TearDown() override { Clock::install(nullptr); }

    // The date is always 2011-10-15, so only the time of day varies; the expected date texts below
    // rely on this.
    void setTime(int h, int m, int s) { m_clock.setNow(QDateTime(QDate(2011, 10, 15), QTime(h, m, s))); }

    static QString shownText(CShowTextDlg& window)
    {
        const char16_t* text = window.state().m_effect.szText;
        // Fails the test when no zero unit lies within the first kPlayTextLength units, before the
        // field is decoded.
        EXPECT_NE(std::find(text, text + kPlayTextLength, u'\0'), text + kPlayTextLength)
            << "text field not terminated";
        return TextCodec::fromFixed(window.state().m_effect.szText);
    }

    static WINDOWEFFECTBLOCK textClock(int id, const char16_t* fixed)
    {
        // Value-initialised, so every switch that is not set below is zero.
        WINDOWEFFECTBLOCK effect{};
        effect.nEffect = id;
        effect.nPictureMode = PictureMode::Text;
        effect.crBack = kBlackBack;
        effect.crText = kYellowText;
        effect.nSpeed = 1;
        effect.nStay = 1;
        effect.hFont = DrawingObjects::createFont(LogFont{});
        // Copies the fixed text without its zero; the zeroed field supplies the terminator.
        for (int i = 0; fixed[i] != 0; ++i)
            effect.szText[i] = fixed[i];
        // All countdown switches are turned on and then 4 and 5 are cleared; in ClockTextTest
        // switch 5 drops the minus sign, so here a countdown past its target keeps its sign.
        for (int& on : effect.anCountdownShow)
            on = 1;
        effect.anCountdownShow[4] = 0;
        effect.anCountdownShow[5] = 0;
        effect.anDateShow[1] = 1; // 24-hour
        // With indices 3 and 4 (year and month) on, plus the countdown's day, hour, minute and
        // second switches, and weekday (5) and AM/PM (6) off, 08:05:09 on this date reads
        // "2011-10-15  08:05:09 ": the empty weekday leaves two spaces and the empty AM/PM a
        // trailing one.
        effect.anDateShow[3] = 1;
        effect.anDateShow[4] = 1;
        return effect;
    }

    // An analogue clock without marks or lower lines: only the hands and the centre dot.
    static WINDOWEFFECTBLOCK analogue()
    {
        WINDOWEFFECTBLOCK effect{};
        effect.nEffect = EffectId::AnalogClock;
        effect.nPictureMode = PictureMode::Picture;
        effect.crBack = kBlackBack;
        // Colour 0 is the colour that the dial test looks for once it turns hour marks on.
        effect.acrClockColors[0] = kHourMark;
        effect.acrClockColors[2] = kHourHand;
        effect.acrClockColors[3] = kMinuteHand;
        effect.acrClockColors[4] = kSecondHand;
        effect.anClockOptions[5] = 3; // no hour marks
        effect.anClockOptions[8] = 3; // no minute marks
        return effect;
    }

    // Counts exact matches only, so blended edge pixels of another shade are left out.
    static int pixelsOf(const Surface& frame, COLORREF colour)
    {
        int count = 0;
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x)
                count += frame.colourAt(x, y) == colour ? 1 : 0;
        return count;
    }

    SimulatedClock m_clock;
};

TEST_F(ClockEffects, DateTextFollowsTheClockEveryTickAfterTheFixedText)
{
    setTime(8, 5, 9);
    EffectDriver driver(QSize(200, 24));
    driver.play(textClock(4101, u"T "));
    // The text field holds the fixed "T " followed by the date text as soon as the item is played,
    // before any tick.
    EXPECT_EQ(shownText(driver.window()), QStringLiteral("T 2011-10-15  08:05:09 "));
    ASSERT_TRUE(driver.tick());
    const QImage first = driver.frame();
    // m_dcFrame is the composed picture of the window; any yellow pixel shows that the text was
    // drawn.
    EXPECT_GT(pixelsOf(driver.window().state().m_dcFrame, kYellowText), 0) << "the text is drawn";

    // One simulated second later, the next tick rebuilds the text with 10 seconds and draws a
    // different picture.
    m_clock.advance(std::chrono::seconds(1));
    ASSERT_TRUE(driver.tick());
    EXPECT_EQ(shownText(driver.window()), QStringLiteral("T 2011-10-15  08:05:10 "));
    EXPECT_NE(driver.frame(), first) << "the picture shows the new second";
    EXPECT_EQ(driver.window().state().m_nPos, 0);
}

TEST_F(ClockEffects, EveryStyleShowsItsTextInTheWindow)
{
    setTime(8, 5, 9);
    // Style 4101 puts the year first with dashes, 4102 the day first with slashes, and 4103 uses
    // Chinese units; 4103 has no trailing space because it joins its empty AM/PM part without one.
    const std::pair<int, const char16_t*> cases[] = {
        {4101, u"2011-10-15  08:05:09 "},
        {4102, u"15/10/2011  08:05:09 "},
        {4103, u"2011年10月15日  08:05:09"},
    };
    for (const auto& [id, expected] : cases) {
        EffectDriver driver(QSize(200, 24));
        driver.play(textClock(id, u""));
        driver.tick();
        EXPECT_EQ(shownText(driver.window()), QString::fromUtf16(expected)) << id;
    }
}

TEST_F(ClockEffects, CountdownShowsItsPartsAndNeverEndsTheItem)
{
    setTime(8, 5, 9);
    WINDOWEFFECTBLOCK effect = textClock(4100, u"");
    // SYSTEMTIME fields run year, month, day of week, day, hour, minute, second, milliseconds.
    effect.stTarget = SYSTEMTIME{2011, 10, 0, 16, 10, 8, 13, 0}; // 1 day 2:03:04 ahead
    EffectDriver driver(QSize(200, 24));
    driver.play(effect);
    driver.tick();
    EXPECT_EQ(shownText(driver.window()), QString::fromUtf16(u"1天2小时3分钟4秒"));
    // Past the target it counts on, and the item stays until the caller replaces it.
    m_clock.setNow(QDateTime(QDate(2011, 10, 16), QTime(10, 8, 23)));
    // 10:08:23 is ten seconds past the 10:08:13 target, hence -10 below; runUntilEnd gives -1 here
    // because the item does not end within 500 ticks.
    EXPECT_EQ(driver.runUntilEnd(500), -1);
    EXPECT_EQ(shownText(driver.window()), QString::fromUtf16(u"0天0小时0分钟-10秒"));
}

// U+FEFF and U+FFFE are characters of the item's text like any other, also in its first unit.
TEST_F(ClockEffects, FixedTextStartingWithByteOrderMarksIsKeptWhole)
{
    setTime(8, 5, 9);
    for (const char16_t first : {u'\xFEFF', u'\xFFFE'}) {
        // Labels each failure with the unit's numeric value so that the two passes can be told
        // apart.
        SCOPED_TRACE(int(first));
        const char16_t fixed[] = {first, u'T', u' ', 0};
        EffectDriver driver(QSize(200, 24));
        driver.play(textClock(4101, fixed));
        driver.tick();
        EXPECT_EQ(shownText(driver.window()),
                  QString(QChar(first)) + QStringLiteral("T 2011-10-15  08:05:09 "));
    }
}

TEST_F(ClockEffects, LongFixedTextIsCutToTheTextField)
{
    setTime(8, 5, 9);
    std::u16string fixed(250, u'x');
    EffectDriver driver(QSize(100, 24));
    driver.play(textClock(4101, fixed.c_str()));
    driver.tick();
    const QString shown = shownText(driver.window());
    // 255 units in all fit before the terminator, so 250 units of fixed text leave room for 255 -
    // 250 = 5 units of the date, "2011-".
    EXPECT_EQ(shown.size(), kPlayTextLength - 1);
    EXPECT_EQ(shown.mid(250), QStringLiteral("2011-"));
}

// The colour expected at one pixel of the dial at one time of day.
struct HandProbe
{
    int h, m, s;
    QPoint point;
    COLORREF colour;
    const char* what;
};

// For example, at 9:30 the point (38, 47) is 12 px left of and 3 px above the centre, about 14
// degrees above the 9 direction and close to the 15 degrees halfway to 10; (62, 50) is 12 px
// right, inside the 20 px hour hand at 3:00.
TEST_F(ClockEffects, AnalogueHandsPointAlongTheTime)
{
    // 100 x 100 dial centred at (50, 50): hour hand 20 px, minute 30 px, second 38 px.
    const HandProbe probes[] = {
        {3, 0, 0, {62, 50}, kHourHand, "3:00 hour hand points right"},
        {3, 0, 0, {50, 35}, kMinuteHand, "3:00 minute hand points up"},
        {3, 0, 0, {50, 15}, kSecondHand, "3:00 second hand reaches past the minute hand"},
        {3, 0, 0, {38, 50}, kBlackBack, "3:00 nothing points left"},
        {3, 0, 0, {50, 65}, kBlackBack, "3:00 nothing points down"},
        {9, 30, 0, {38, 47}, kHourHand, "9:30 hour hand halfway between 9 and 10"},
        {9, 30, 0, {50, 68}, kMinuteHand, "9:30 minute hand points down"},
        {9, 30, 0, {50, 25}, kSecondHand, "9:30 second hand points up"},
        {9, 30, 0, {62, 50}, kBlackBack, "9:30 nothing points right"},
        {9, 30, 15, {72, 50}, kSecondHand, "9:30:15 second hand points right"},
    };
    // Each probe plays a new driver, so every frame checked is the first drawing at that time.
    for (const HandProbe& probe : probes) {
        setTime(probe.h, probe.m, probe.s);
        EffectDriver driver(QSize(100, 100));
        driver.play(analogue());
        driver.tick();
        EXPECT_EQ(driver.window().state().m_dcFrame.colourAt(probe.point.x(), probe.point.y()), probe.colour)
            << probe.what;
        // The grey centre dot is checked on every pass, whatever the probe's time.
        EXPECT_EQ(driver.window().state().m_dcFrame.colourAt(47, 53), 0x646464u)
            << "centre dot below left of the hands";
    }
}

TEST_F(ClockEffects, ContentIsLaidOutAgainOnlyWhenTheTextOrSecondChanges)
{
    // The content picture is written only when laid out again (its cache key then changes).
    struct Case
    {
        WINDOWEFFECTBLOCK effect;
        QSize size;
        // Picks the surface that the case's item lays out into: the strip for text, the page for
        // the dial.
        const Surface& (*content)(CShowTextDlg&);
        const char* what;
    };
    const auto strip = [](CShowTextDlg& w) -> const Surface& { return w.state().m_dcStrip; };
    const auto page = [](CShowTextDlg& w) -> const Surface& { return w.state().m_dcPage; };
    const Case cases[] = {{textClock(4101, u"T "), QSize(200, 24), strip, "date text"},
                          {analogue(), QSize(100, 100), page, "analogue clock"}};
    for (const Case& c : cases) {
        setTime(8, 5, 9);
        EffectDriver driver(c.size);
        driver.play(c.effect);
        driver.tick();
        // A QImage's cache key changes whenever its pixels are written, so an unchanged key means
        // no new layout took place.
        const qint64 laidOut = c.content(driver.window()).image().cacheKey();
        const QImage shown = driver.frame();
        // Two more ticks within the same simulated second must reuse that layout and show the same
        // picture.
        driver.tick();
        driver.tick();
        EXPECT_EQ(c.content(driver.window()).image().cacheKey(), laidOut) << c.what << ": same second";
        EXPECT_EQ(driver.frame(), shown) << c.what << ": the same picture is shown";

        // Moving to the next second must lay the content out again and change the shown picture.
        setTime(8, 5, 10);
        driver.tick();
        EXPECT_NE(c.content(driver.window()).image().cacheKey(), laidOut) << c.what << ": next second";
        EXPECT_NE(driver.frame(), shown) << c.what;

        // A change of the item's colours lays the content out again within the second.
        const qint64 second = c.content(driver.window()).image().cacheKey();
        // Both colour fields are changed for each case, so whichever one the item draws with
        // differs.
        driver.window().state().m_effect.crText = 0x00FF00;
        driver.window().state().m_effect.acrClockColors[4] = 0x00FF00;
        driver.tick();
        EXPECT_NE(c.content(driver.window()).image().cacheKey(), second) << c.what << ": changed item";
    }
}

TEST_F(ClockEffects, DialIsTheSquareOfTheShorterSideCentredInTheWindow)
{
    setTime(3, 0, 0);
    WINDOWEFFECTBLOCK effect = analogue();
    effect.anClockOptions[5] = 2; // square hour marks, 3 px half size
    effect.anClockOptions[3] = 3;
    effect.anClockOptions[4] = 3;
    // side 100: marks at radius 45 from the centre; twelve o'clock above, three to the right
    const std::pair<QSize, std::pair<QPoint, QPoint>> cases[] = {
        {QSize(200, 100), {QPoint(100, 5), QPoint(145, 50)}},
        {QSize(100, 200), {QPoint(50, 55), QPoint(95, 100)}},
    };
    // The dial is a 100 px square centred in the window, with marks 45 px from its centre: for 200
    // x 100 the centre is (100, 50), so twelve is at (100, 5) and three at (145, 50); for 100 x
    // 200 the centre is (50, 100), giving (50, 55) and (95, 100).
    for (const auto& [size, marks] : cases) {
        EffectDriver driver(size);
        driver.play(effect);
        driver.tick();
        EXPECT_EQ(driver.window().state().m_dcFrame.colourAt(marks.first.x(), marks.first.y()), kHourMark)
            << size.width() << "x" << size.height() << " twelve";
        EXPECT_EQ(driver.window().state().m_dcFrame.colourAt(marks.second.x(), marks.second.y()), kHourMark)
            << size.width() << "x" << size.height() << " three";
    }
}

TEST_F(ClockEffects, LowerLinesDrawInTheLowerHalfOnly)
{
    setTime(3, 0, 0);
    constexpr COLORREF kDateColour = 0x00FF00FF;
    WINDOWEFFECTBLOCK effect = analogue();
    effect.hDateFont = DrawingObjects::createFont(LogFont{});
    effect.hWeekFont = DrawingObjects::createFont(LogFont{});
    // Options 0 and 1 both get the same colour (magenta as a COLORREF), so one count covers both
    // lower lines.
    effect.anClockOptions[0] = std::int32_t(kDateColour);
    effect.anClockOptions[1] = std::int32_t(kDateColour);
    effect.anClockOptions[9] = 1;
    effect.anClockOptions[10] = 1;
    effect.anClockOptions[11] = 1;
    EffectDriver driver(QSize(160, 160));
    driver.play(effect);
    driver.tick();
    const Surface& frame = driver.window().state().m_dcFrame;
    int upper = 0;
    int lower = 0;
    // Counts pixels of the date colour in each half of the 160 px frame, split at y = 80.
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 160; ++x)
            if (frame.colourAt(x, y) == kDateColour)
                ++(y < 80 ? upper : lower);
    EXPECT_EQ(upper, 0);
    EXPECT_GT(lower, 0);
}

TEST_F(ClockEffects, BadRecordsDrawWhatTheyCanWithoutFailing)
{
    setTime(9, 30, 0);
    WINDOWEFFECTBLOCK bad = analogue();
    bad.hFont = 0x7654321; // stale handles: no text
    bad.hDateFont = 0x7654322;
    bad.hWeekFont = 0;
    // Every option is set to INT_MAX, then two are given the values 1 and -7.
    for (int& option : bad.anClockOptions)
        option = INT_MAX;
    bad.anClockOptions[5] = 1;
    bad.anClockOptions[8] = -7;
    bad.anDateShow[10] = INT_MAX;
    bad.anDateShow[0] = 1;
    // A target with every field at 0xFFFF is not a valid date.
    bad.stTarget = SYSTEMTIME{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    // Each of the ids 4100 to 4104 runs at an empty size, one pixel, zero width and a small
    // window; 4104 gets picture mode 1 and the others mode 2.
    for (int id = 4100; id <= 4104; ++id) {
        for (const QSize& size : {QSize(0, 0), QSize(1, 1), QSize(0, 50), QSize(40, 30)}) {
            WINDOWEFFECTBLOCK effect = bad;
            effect.nEffect = id;
            effect.nPictureMode = id == 4104 ? 1 : 2;
            EffectDriver driver(size);
            driver.play(effect);
            // Each must run three ticks without ending and keep its position at 0.
            EXPECT_EQ(driver.runUntilEnd(3), -1) << id;
            EXPECT_EQ(driver.window().state().m_nPos, 0);
        }
    }
}

// The first tick of a second redraws only what the new second changes. Every frame of a
// played item must still be what a window drawing the item whole at that moment shows:
// over text whose width changes, hands that move, a day that ends, and after something
// else drew on the window's pictures.
struct RedrawCase
{
    const char* name;
    WINDOWEFFECTBLOCK (*make)(); // a fresh item each call: a window owns its item's objects
    // The clock time that is set before the item is played.
    QDateTime start;
    std::vector<int> steps; // seconds the clock moves before each tick
};

LogFont fontOf(int height, int weight, bool italic)
{
    LogFont font;
    // Negated, following the LOGFONT convention in which a negative height asks for the character
    // height and not the cell height.
    font.lfHeight = -height;
    font.lfWeight = weight;
    font.lfItalic = italic ? 1 : 0;
    return font;
}

// The item's background picture, stretched: its colour (0x3C3C80 at 60, 60) is keyed out of
// the text content.
WINDOWEFFECTBLOCK withPicture(WINDOWEFFECTBLOCK effect)
{
    // A 90 x 70 picture, stretched to whatever size the window has.
    effect.hPicture = CoordinatePicture::make(90, 70);
    effect.bBackPicture = 1;
    effect.nPictureFit = PictureFit::Stretch;
    effect.crBack = CoordinatePicture::colourAt(60, 60);
    return effect;
}

WINDOWEFFECTBLOCK countdownItem()
{
    WINDOWEFFECTBLOCK effect{};
    effect.nEffect = EffectId::Countdown;
    effect.nPictureMode = PictureMode::Text;
    effect.crText = 0x00FFFF;
    effect.nSpeed = 1;
    // Seconds alone in a large font: "10秒" to "9秒" narrows the text by a wide digit.
    effect.hFont = DrawingObjects::createFont(fontOf(40, 700, true));
    effect.anCountdownShow[3] = 1;
    // The target, 08:05:20, is 13 s after the case's start at 08:05:07; the steps add up to 0, 1,
    // 1, 2, ... 78, so the remaining time goes 13, 12, ... 10, 9, ... 7, then -2 and on to -65.
    effect.stTarget = SYSTEMTIME{2011, 10, 0, 15, 8, 5, 20, 0};
    return withPicture(effect);
}

// 12-hour time with the weekday and AM or PM: the text's width changes at noon and midnight.
WINDOWEFFECTBLOCK dateItem(int id, int mode)
{
    WINDOWEFFECTBLOCK effect{};
    effect.nEffect = id;
    effect.nPictureMode = mode;
    effect.crText = 0xFFFFFF;
    effect.nSpeed = 1;
    effect.hFont = DrawingObjects::createFont(fontOf(14, 400, false));
    const char16_t fixed[] = u"Now: ";
    std::copy(std::begin(fixed), std::end(fixed), effect.szText);
    for (int& on : effect.anCountdownShow)
        on = 1;
    // Year, month, weekday and AM/PM are on; anDateShow[1] stays zero, which gives 12-hour time.
    for (const int shown : {3, 4, 5, 6})
        effect.anDateShow[shown] = 1;
    return withPicture(effect);
}

WINDOWEFFECTBLOCK analogueItem()
{
    WINDOWEFFECTBLOCK effect{};
    effect.nEffect = EffectId::AnalogClock;
    effect.nPictureMode = PictureMode::Picture;
    effect.crText = 0x00FFFF;
    effect.hFont = DrawingObjects::createFont(fontOf(12, 700, false));
    effect.hDateFont = DrawingObjects::createFont(fontOf(10, 400, false));
    effect.hWeekFont = DrawingObjects::createFont(fontOf(10, 400, true));
    const char16_t fixed[] = u"Clock";
    std::copy(std::begin(fixed), std::end(fixed), effect.szText);
    effect.acrClockColors[0] = 0xFFFFFF;
    effect.acrClockColors[1] = 0x808080;
    effect.acrClockColors[2] = 0x0000FF;
    effect.acrClockColors[3] = 0x00FF00;
    effect.acrClockColors[4] = 0xFF0000;
    effect.anClockOptions[0] = 0x00FF00FF;
    effect.anClockOptions[1] = 0x0000FFFF;
    effect.anClockOptions[3] = 3; // round hour marks
    effect.anClockOptions[4] = 3;
    effect.anClockOptions[5] = 0;
    effect.anClockOptions[6] = 1; // square minute marks
    effect.anClockOptions[7] = 1;
    effect.anClockOptions[8] = 2;
    effect.anClockOptions[9] = 1;
    effect.anClockOptions[10] = 1;
    effect.anClockOptions[11] = 1;
    return withPicture(effect);
}

::testing::AssertionResult samePixels(const QImage& shown, const QImage& whole)
{
    // Returns at the first differing pixel in row order and gives both values in hex.
    if (shown.size() != whole.size())
        return ::testing::AssertionFailure() << "sizes differ";
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (shown.pixel(x, y) != whole.pixel(x, y))
                return ::testing::AssertionFailure()
                       << "pixel (" << x << ", " << y << ") is " << std::hex << shown.pixel(x, y)
                       << ", drawn whole " << whole.pixel(x, y);
    return ::testing::AssertionSuccess();
}

// Something else draws on the window's content picture or frame.
enum class Scribble
{
    None,
    // The content picture: the page in picture mode 1, otherwise the strip.
    Content,
    // The composed frame that the window shows.
    Frame,
};

TEST_F(ClockEffects, EveryFrameIsWhatDrawingTheItemWholeShows)
{
    const QDate day(2011, 10, 14); // a Friday
    const RedrawCase cases[] = {
        {"countdown past ten and zero",
         &countdownItem,
         QDateTime(day.addDays(1), QTime(8, 5, 7)),
         {0, 1, 0, 1, 1, 1, 1, 0, 1, 9, 1, 1, 60, 1}},
        {"date over noon and midnight",
         [] { return dateItem(4101, 2); },
         QDateTime(day, QTime(11, 59, 57)),
         {0, 1, 1, 1, 1, 0, 1, 43190, 1, 1, 0, 1, 1}},
        {"Chinese date into a new month",
         [] { return dateItem(4103, 2); },
         QDateTime(QDate(2011, 9, 30), QTime(23, 59, 58)),
         {0, 1, 1, 0, 1, 1, 1, 1}},
        {"date of the page",
         [] { return dateItem(4102, 1); },
         QDateTime(day, QTime(9, 9, 58)),
         {0, 1, 1, 0, 1, 1, 1}},
        {"analogue clock over minutes and midnight",
         &analogueItem,
         QDateTime(day, QTime(23, 58, 57)),
         {0, 1, 1, 1, 0, 1, 1, 57, 1, 1, 1, 0, 1, 1, 1, 1}},
    };
    for (const RedrawCase& c : cases) {
        // Each case also runs in a window as small as 7 x 3.
        for (const QSize& size : {QSize(255, 63), QSize(160, 120), QSize(7, 3)}) {
            for (const Scribble scribble : {Scribble::None, Scribble::Content, Scribble::Frame}) {
                SCOPED_TRACE(testing::Message() << c.name << " " << size.width() << "x" << size.height()
                                                << " scribble " << int(scribble));
                m_clock.setNow(c.start);
                EffectDriver driver(size);
                driver.play(c.make());
                for (std::size_t i = 0; i < c.steps.size(); ++i) {
                    m_clock.advance(std::chrono::seconds(c.steps[i]));
                    // On every third step (i = 2, 5, 8, ...) the chosen picture gets a 0x123456
                    // rectangle before the tick, so the next frame must not rely on what that
                    // picture held.
                    if (i % 3 == 2 && scribble != Scribble::None) {
                        TextEffectState& state = driver.window().state();
                        Surface& drawn = scribble == Scribble::Frame        ? state.m_dcFrame
                                         : state.m_effect.nPictureMode == 1 ? state.m_dcPage
                                                                            : state.m_dcStrip;
                        drawn.fillRect(
                            QRect(size.width() / 3, 0, size.width() / 2 + 1, size.height() / 2 + 1),
                            0x123456);
                    }
                    ASSERT_TRUE(driver.tick());
                    // A new driver plays a fresh item at the same clock time and ticks once; its
                    // frame is the reference for the frame drawn step by step.
                    EffectDriver whole(size);
                    whole.play(c.make());
                    ASSERT_TRUE(whole.tick());
                    ASSERT_TRUE(samePixels(driver.frame(), whole.frame())) << "tick " << i + 1;
                }
            }
        }
    }
}

} // namespace
