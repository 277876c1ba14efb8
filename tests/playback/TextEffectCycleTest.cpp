// The grids, mosaics, band, from-all-sides, fades, chessboards and radar sweeps played in
// headless windows. Each row gives frames at chosen ticks (what shows the picture: pieces
// moved by an offset, and wedges in place), the tick the motion completes, the end of its
// hold and how the item goes on: to the exit phase, finished, or a new cycle that shows the
// whole page and starts again. Speed 100 (one pixel per tick, so the progress equals the
// tick), stay 3 (a hold of 30 ticks), exit effect 4003 (leaving downward over H + 1 ticks).
#include "DrawingObjects.h"
#include "EffectDriver.h"
#include "FrameExpect.h"
#include "TextEffectTable.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

std::set<int> cycleRowIds();

namespace {

using FrameExpect::Shape;
using FrameExpect::Side;

// A picture whose pixels tell their position for windows of any size up to 2048 pixels and
// are never the background (blue is at least 0x80).
std::shared_ptr<Surface> positionPicture(const QSize& size)
{
    auto picture = std::make_shared<Surface>(size.width(), size.height());
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            picture->setPixel(x, y,
                              pixelFromColourRef(makeColourRef(std::uint8_t(x), std::uint8_t(y),
                                                               std::uint8_t(0x80 | (x >> 8) << 3 | y >> 8))));
    return picture;
}

struct Piece
{
    QRect rect;
    QPoint offset; // frame point - picture point
};

// What a frame shows: the picture moved by each piece's offset inside the piece, the picture
// in place inside any wedge, the background everywhere else.
struct View
{
    std::vector<Piece> pieces;
    std::vector<Shape> wedges;
};

View inPlace(std::vector<QRect> rects)
{
    View view;
    for (const QRect& r : rects)
        view.pieces.push_back({r, {}});
    return view;
}

View whole(const QSize& size)
{
    return inPlace({QRect(QPoint(0, 0), size)});
}

View wedges(std::vector<std::vector<QPointF>> polygons)
{
    View view;
    for (auto& points : polygons)
        view.wedges.push_back(FrameExpect::polygon(std::move(points)));
    return view;
}

::testing::AssertionResult frameShows(const QImage& frame, const Surface& picture, const View& view)
{
    if (frame.isNull())
        return ::testing::AssertionFailure() << "no frame was presented";
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            std::optional<QPoint> from;
            bool unsure = false;
            for (const Piece& piece : view.pieces)
                if (!from && piece.rect.contains(x, y))
                    from = QPoint(x, y) - piece.offset;
            for (const Shape& shape : view.wedges) {
                if (from)
                    break;
                const Side side = FrameExpect::sideOf(shape, QPointF(x + 0.5, y + 0.5));
                if (side == Side::Inside)
                    from = QPoint(x, y);
                unsure = unsure || side == Side::Edge;
            }
            if (unsure && !from)
                continue;
            const std::uint32_t wanted =
                from && picture.rect().contains(*from) ? picture.pixel(from->x(), from->y()) & 0xFFFFFF : 0;
            const std::uint32_t has = frame.pixel(x, y) & 0xFFFFFF;
            if (has != wanted)
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") has 0x" << std::hex
                                                     << has << ", wants 0x" << wanted;
        }
    }
    return ::testing::AssertionSuccess();
}

enum class End
{
    Exit,    // the hold hands over to exit effect 4003
    Finish,  // the hold ends the item
    Restart, // the hold ends the cycle: the whole page, then the motion again
    Never,   // no hold: the item plays until it is stopped
};

struct Sample
{
    int tick;
    View view;
};

struct CycleRow
{
    int id;
    QSize size;
    int mode;
    std::vector<Sample> samples;
    int holdStart; // first tick on which the hold counts
    End end;
    int holdTicks = 30;
    std::vector<int> picks = {}; // the mosaic's cells, repeated; empty: the seeded engine
    int stay = 3;
};

std::vector<Piece> gridColumns(int W, int q, int H)
{
    std::vector<Piece> pieces;
    for (int x = 0; x < W; x += 16) {
        pieces.push_back({QRect(x, 0, 8, q), QPoint(0, q - H)});
        pieces.push_back({QRect(x + 8, H - q, 8, q), QPoint(0, H - q)});
    }
    return pieces;
}

std::vector<Piece> gridRows(int W, int q, int end)
{
    std::vector<Piece> pieces;
    for (int y = 0; y < end; y += 16) {
        pieces.push_back({QRect(0, y, q, 8), QPoint(q - W, 0)});
        pieces.push_back({QRect(W - q, y + 8, q, 8), QPoint(W - q, 0)});
    }
    return pieces;
}

const QSize kSquare(64, 64);
const QSize kRays(200, 100);
const QSize kWideRays(400, 100);

const std::vector<CycleRow> kRows = {
    // Grids: q = min(P, side); the top columns show one row more, which lies below the
    // picture (background).
    {4037, {64, 32}, 1, {{10, {gridColumns(64, 10, 32), {}}}, {32, whole({64, 32})}}, 34, End::Exit},
    {4037, {64, 32}, 2, {{10, {gridColumns(64, 10, 32), {}}}}, 34, End::Finish},
    // Taller than wide: rows reach the bottom.
    {4038, {21, 45}, 1, {{5, {gridRows(21, 5, 45), {}}}, {21, whole({21, 45})}}, 23, End::Exit},
    {4038, {21, 45}, 2, {{5, {gridRows(21, 5, 45), {}}}}, 23, End::Finish},

    // Mosaics with fixed picks. 24 x 24 in 12-pixel cells: N = 4, three picks a call; always
    // the first entry shows cells 0, 3 and 2, never cell 1.
    {4039,
     {24, 24},
     1,
     {{1, inPlace({{0, 0, 12, 12}, {12, 12, 12, 12}, {0, 12, 12, 12}})}},
     4,
     End::Exit,
     30,
     {0}},
    {4039,
     {24, 24},
     2,
     {{3, inPlace({{0, 0, 12, 12}, {12, 12, 12, 12}, {0, 12, 12, 12}})}},
     4,
     End::Finish,
     30,
     {0}},
    // 30 wide in 24-pixel cells: 2 cells, the last cut at the edge.
    {4040, {30, 24}, 1, {{1, inPlace({{24, 0, 6, 24}})}}, 2, End::Exit, 30, {1}},
    // 100 x 50 in 48-pixel cells: 3 x 2 cells; always the last entry: cells 5, 4, 3 and 2,
    // as each pick's entry takes the last unpicked one.
    {4041, {100, 50}, 1, {{3, inPlace({{96, 0, 4, 48}, {0, 48, 100, 2}})}}, 6, End::Exit, 30, {5}},
    // The seeded engine: every cell has shown by the end of the motion.
    {4039, {64, 32}, 1, {{18, whole({64, 32})}}, 18, End::Exit},

    // From all sides at 400 x 100: B = 25; at P = 10 the corners are 40 x 10 and the centre
    // block spans x 160 .. 240, y 40 .. 60.
    {4042,
     kWideRays,
     1,
     {{10, inPlace({{0, 0, 40, 10},
                    {360, 0, 40, 10},
                    {0, 90, 40, 10},
                    {360, 90, 40, 10},
                    {160, 40, 80, 20},
                    {360, 40, 40, 20},
                    {0, 40, 40, 20},
                    {160, 0, 80, 10},
                    {160, 90, 80, 10}})},
      {25, whole(kWideRays)}},
     27,
     End::Exit},
    // Tall: the roles swap; at P = 10 the corners are 10 x 40.
    {4042,
     {100, 400},
     2,
     {{10, inPlace({{0, 0, 10, 40},
                    {90, 0, 10, 40},
                    {0, 360, 10, 40},
                    {90, 360, 10, 40},
                    {40, 160, 20, 80},
                    {90, 160, 10, 80},
                    {0, 160, 10, 80},
                    {40, 0, 20, 40},
                    {40, 360, 20, 40}})}},
     27,
     End::Finish},

    // Fades: the accumulated blends reach the picture at alpha 255; the hold is weighed by the
    // stay alone: stay 1000 holds 10 ticks (100 x 10 >= 1000).
    {4043, kSquare, 1, {{255, whole(kSquare)}}, 256, End::Exit, 10, {}, 1000},
    {4043, kSquare, 2, {{255, whole(kSquare)}}, 256, End::Finish, 10, {}, 1000},
    // Fade out of picture content: towards the (blank) strip; of text content: the strip throughout.
    {4044, kSquare, 1, {{255, inPlace({})}}, 256, End::Exit, 10, {}, 1000},
    {4044, kSquare, 2, {{1, whole(kSquare)}, {255, whole(kSquare)}}, 256, End::Finish, 10, {}, 1000},

    // Chessboards: the even lines' first cell starts half a cell back, at -16, and from
    // P = 16 on the line's first P pixels show as well.
    {4045,
     kSquare,
     1,
     {{10, inPlace({{0, 32, 10, 32}, {16, 0, 10, 32}, {32, 32, 10, 32}, {48, 0, 10, 32}})},
      {20, inPlace({{0, 0, 20, 32}, {16, 0, 20, 32}, {48, 0, 16, 32}, {0, 32, 20, 32}, {32, 32, 20, 32}})}},
     33,
     End::Restart},
    {4046,
     kSquare,
     2,
     {{10, inPlace({{32, 0, 32, 10}, {0, 16, 32, 10}, {32, 32, 32, 10}, {0, 48, 32, 10}})}},
     33,
     End::Restart},

    // Radar sweeps at 200 x 100 and 400 x 100; M is the middle.
    // RADAR_1: top-right corner at P = 200, bottom-right at 300, bottom-left at 500, done at 601.
    {4047,
     kRays,
     1,
     {{100, wedges({{{0, 0}, {100, 50}, {100, 0}}})},
      {250, wedges({{{0, 0}, {200, 0}, {200, 50}, {100, 50}}})},
      {400, wedges({{{0, 0}, {200, 0}, {200, 100}, {100, 100}, {100, 50}}})},
      {550, wedges({{{0, 0}, {200, 0}, {200, 100}, {0, 100}, {0, 50}, {100, 50}}})}},
     601,
     End::Restart},
    {4048,
     kRays,
     1,
     {{50, wedges({{{0, 0}, {100, 50}, {0, 50}}})},
      {150, wedges({{{0, 0}, {0, 100}, {50, 100}, {100, 50}}})}},
     601,
     End::Restart},
    {4049,
     kWideRays,
     1,
     {{200, wedges({{{400, 100}, {200, 100}, {200, 50}}, {{0, 0}, {200, 0}, {200, 50}}})},
      {450, wedges({{{400, 100}, {0, 100}, {200, 50}},
                    {{0, 0}, {400, 0}, {200, 50}},
                    {{0, 100}, {0, 50}, {200, 50}},
                    {{400, 0}, {400, 50}, {200, 50}}})}},
     501,
     End::Restart},
    {4050,
     kWideRays,
     2,
     {{50, wedges({{{400, 100}, {400, 50}, {200, 50}}, {{0, 0}, {0, 50}, {200, 50}}})}},
     501,
     End::Restart},
    // RADAR_5 at 400 x 100: at P = 50 the top ray is at x = 200 and the right ray at y = 50.
    {4051,
     kWideRays,
     1,
     {{50, wedges({{{0, 0}, {200, 0}, {200, 50}},
                   {{400, 0}, {400, 50}, {200, 50}},
                   {{400, 100}, {200, 100}, {200, 50}},
                   {{0, 100}, {0, 50}, {200, 50}}})}},
     101,
     End::Restart},
    {4052,
     kWideRays,
     1,
     {{50, wedges({{{0, 0}, {0, 50}, {200, 50}},
                   {{0, 100}, {200, 50}, {200, 100}},
                   {{400, 100}, {400, 50}, {200, 50}},
                   {{400, 0}, {200, 0}, {200, 50}}})}},
     101,
     End::Restart},
    {4053,
     kRays,
     1,
     {{20, wedges({{{0, 0}, {40, 0}, {100, 50}},
                   {{0, 50}, {0, 30}, {100, 50}},
                   {{100, 0}, {140, 0}, {100, 50}},
                   {{200, 0}, {200, 20}, {100, 50}},
                   {{200, 50}, {200, 70}, {100, 50}},
                   {{200, 100}, {160, 100}, {100, 50}},
                   {{100, 100}, {60, 100}, {100, 50}},
                   {{0, 100}, {0, 80}, {100, 50}}})}},
     51,
     End::Restart},
    {4054,
     kRays,
     2,
     {{20, wedges({{{0, 50}, {0, 70}, {100, 50}},
                   {{0, 0}, {0, 20}, {100, 50}},
                   {{0, 100}, {40, 100}, {100, 50}},
                   {{100, 100}, {140, 100}, {100, 50}},
                   {{200, 100}, {200, 80}, {100, 50}},
                   {{200, 50}, {200, 30}, {100, 50}},
                   {{200, 0}, {160, 0}, {100, 50}},
                   {{100, 0}, {60, 0}, {100, 50}}})}},
     51,
     End::Restart},
    // 4055: from the top middle both ways, then down the sides one pixel a tick.
    {4055,
     kRays,
     2,
     {{50, wedges({{{50, 0}, {150, 0}, {100, 50}}})},
      {150,
       wedges(
           {{{0, 0}, {200, 0}, {100, 50}}, {{0, 0}, {0, 50}, {100, 50}}, {{200, 0}, {200, 50}, {100, 50}}})},
      {250, wedges({{{0, 0}, {200, 0}, {100, 50}},
                    {{0, 0}, {0, 100}, {100, 50}},
                    {{200, 0}, {200, 100}, {100, 50}},
                    {{0, 100}, {50, 100}, {100, 50}},
                    {{200, 100}, {150, 100}, {100, 50}}})}},
     301,
     End::Restart},

    // The band: the strip's bottom 32 rows over the page (blank for text content), moving down.
    {4056,
     kSquare,
     2,
     {{10, {{{QRect(0, 10, 64, 32), QPoint(0, -22)}}, {}}}, {40, {{{QRect(0, 32, 64, 32), {}}}, {}}}},
     0,
     End::Never},
};

WINDOWEFFECTBLOCK cycleItem(int id, int mode, const std::shared_ptr<Surface>& picture, int stay = 3)
{
    return EffectDriver::pictureItem(id, mode,
                                     DrawingObjects::adoptBitmap(std::make_shared<Surface>(*picture)), stay);
}

// Plays a row's item in a fresh window, with the row's mosaic picks.
struct Played
{
    std::shared_ptr<Surface> picture;
    std::unique_ptr<EffectDriver> driver;

    explicit Played(const CycleRow& row)
        : picture(positionPicture(row.size)), driver(std::make_unique<EffectDriver>(row.size))
    {
        if (!row.picks.empty())
            driver->window().state().m_cellPicker.setSource(
                [picks = row.picks, i = std::size_t(0)](int) mutable { return picks[i++ % picks.size()]; });
        driver->play(cycleItem(row.id, row.mode, picture, row.stay));
    }
};

TEST(TextEffectCycle, FramesShowWhatEachStepReveals)
{
    for (const CycleRow& row : kRows) {
        SCOPED_TRACE(EffectDriver::rowName(row.id, row.size, row.mode));
        Played played(row);
        for (const Sample& sample : row.samples) {
            ASSERT_TRUE(played.driver->tickTo(sample.tick));
            EXPECT_TRUE(frameShows(played.driver->frame(), *played.picture, sample.view))
                << "tick " << sample.tick;
        }
    }
}

TEST(TextEffectCycle, MotionCompletesHoldsAndGoesOnAsEachEffectSays)
{
    for (const CycleRow& row : kRows) {
        SCOPED_TRACE(EffectDriver::rowName(row.id, row.size, row.mode));
        Played played(row);
        EffectDriver& driver = *played.driver;
        const TextEffectState& state = driver.window().state();
        if (row.end == End::Never) {
            EXPECT_EQ(driver.runUntilEnd(500), -1);
            EXPECT_EQ(state.m_nHoldCount, 0);
            continue;
        }
        ASSERT_TRUE(driver.tickTo(row.holdStart - 1));
        EXPECT_EQ(state.m_nHoldCount, 0) << "held before the motion is complete";
        ASSERT_TRUE(driver.tickTo(row.holdStart));
        EXPECT_EQ(state.m_nHoldCount, 1) << "the motion is not complete";
        const int holdEnd = row.holdStart + row.holdTicks - 1;
        ASSERT_TRUE(driver.tickTo(holdEnd - 1));
        EXPECT_EQ(state.m_bExitPhase, 0);
        switch (row.end) {
        case End::Finish:
            EXPECT_EQ(driver.runUntilEnd(holdEnd + 500), holdEnd) << "the hold does not end the item";
            break;
        case End::Exit:
            ASSERT_TRUE(driver.tickTo(holdEnd));
            EXPECT_EQ(state.m_bExitPhase, 1) << "no exit phase after the hold";
            EXPECT_EQ(driver.runUntilEnd(holdEnd + 500), holdEnd + 1 + row.size.height()) << "exit 4003";
            break;
        case End::Restart:
            ASSERT_TRUE(driver.tickTo(holdEnd));
            EXPECT_EQ(state.m_nPos, 0);
            EXPECT_EQ(state.m_nHoldCount, 0);
            // The whole page, blank for text content.
            EXPECT_TRUE(frameShows(driver.frame(), *played.picture, row.mode == 1 ? whole(row.size) : View{}))
                << "end of cycle";
            ASSERT_TRUE(driver.tickTo(holdEnd + row.holdStart - 1));
            EXPECT_EQ(state.m_nHoldCount, 0);
            ASSERT_TRUE(driver.tickTo(holdEnd + row.holdStart));
            EXPECT_EQ(state.m_nHoldCount, 1) << "the second cycle does not complete like the first";
            EXPECT_EQ(driver.runUntilEnd(2 * holdEnd + 100), -1) << "a cycling effect ended the item";
            break;
        case End::Never:
            break;
        }
    }
}

TEST(TextEffectCycle, OtherPictureModesDrawNothingAndStillGoOn)
{
    for (const int id : {4037, 4038, 4039, 4042, 4043, 4044, 4045, 4047, 4051}) {
        SCOPED_TRACE(id);
        const QSize size(40, 20);
        const auto picture = positionPicture(size);
        EffectDriver driver(size);
        WINDOWEFFECTBLOCK effect = cycleItem(id, 1, picture);
        effect.nPictureMode = 3;
        driver.play(effect);
        ASSERT_TRUE(driver.tickTo(5));
        EXPECT_TRUE(frameShows(driver.frame(), *picture, View{}));
        const int end = driver.runUntilEnd(1000);
        const bool cycles = id >= 4045;
        EXPECT_EQ(end > 0, !cycles) << "ended on tick " << end;
    }
}

TEST(TextEffectCycle, EmptyAreasStillGoOn)
{
    for (const CycleRow& row : kRows) {
        SCOPED_TRACE(EffectDriver::rowName(row.id, row.size, row.mode));
        for (const QSize size : {QSize(0, 0), QSize(0, 20), QSize(20, 0)}) {
            EffectDriver driver(size);
            driver.play(cycleItem(row.id, row.mode, positionPicture({4, 4})));
            for (int tick = 0; tick < 300; ++tick)
                ASSERT_TRUE(driver.tick() || driver.endTick() > 0);
        }
    }
}

// The sweep counters belong to the window: an item stopped mid-sweep and played again goes
// on from where they stood.
TEST(TextEffectCycle, RadarCountersOutliveTheItem)
{
    const CycleRow row{4049, kWideRays, 1, {}, 501, End::Restart};
    Played played(row);
    EffectDriver& driver = *played.driver;
    ASSERT_TRUE(driver.tickTo(450));
    EXPECT_EQ(driver.window().state().m_nSweepA, 50);
    driver.play(cycleItem(row.id, row.mode, played.picture));
    ASSERT_TRUE(driver.tickTo(401));
    EXPECT_EQ(driver.window().state().m_nSweepA, 51);
    // The clip of the last wedge stays on the frame.
    ASSERT_TRUE(driver.window().state().m_dcFrame.clip().has_value());
    EXPECT_TRUE(driver.window().state().m_dcFrame.clip()->contains(399, 10));
    EXPECT_FALSE(driver.window().state().m_dcFrame.clip()->contains(10, 10));
}

// A chessboard cell's pixels of the background colour leave the frame as it was.
TEST(TextEffectCycle, ChessboardCellsLeaveTheBackgroundColourOut)
{
    const CycleRow row{4045, kSquare, 1, {}, 33, End::Restart};
    Played played(row);
    EffectDriver& driver = *played.driver;
    ASSERT_TRUE(driver.tickTo(40)); // in the hold: the cells are copied whole on every tick
    TextEffectState& state = driver.window().state();
    state.m_dcPage.setPixel(40, 40, 0);
    state.m_dcPage.setPixel(41, 40, pixelFromColourRef(0x654321));
    state.m_dcFrame.setPixel(40, 40, pixelFromColourRef(0x123456));
    ASSERT_TRUE(driver.tickTo(41));
    EXPECT_EQ(state.m_dcFrame.colourAt(40, 40), 0x123456u);
    EXPECT_EQ(state.m_dcFrame.colourAt(41, 40), 0x654321u);
}

} // namespace

std::set<int> cycleRowIds()
{
    std::set<int> ids;
    for (const CycleRow& row : kRows)
        ids.insert(row.id);
    return ids;
}
