/*
 * Holds the text window's effect rows and the lookups over them. textEffects() builds the rows
 * once, at its first call. EffectCatalogue::entries() copies each row's id and key, in row order.
 * keyOf() searches the rows one by one. findTextEffect() reads a fixed array indexed by id −
 * kFirstId, which is built once from the rows, so finding a step function costs the same for every
 * id. The clock, date and countdown rows are wrapped by drawOnly, so their step function always
 * reports GoOn.
 */
#include "TextEffectTable.h"

#include "AllSidesEffect.h"
#include "BlindEffects.h"
#include "ClockEffects.h"
#include "CloseOpenEffects.h"
#include "CrossEllipseTriangleEffects.h"
#include "DiagonalMoveEffects.h"
#include "DiamondCircleRectEffects.h"
#include "EffectCatalogue.h"
#include "EffectFileEffect.h"
#include "FadeChessboardEffects.h"
#include "GridMosaicEffects.h"
#include "MoveScanEffects.h"
#include "RadarEffects.h"
#include "ZoomEffects.h"

#include <array>

namespace {

// Effects that only draw: the item never ends by itself.
template <void (*draw)(TextEffectState&)> EffectNext drawOnly(TextEffectState& state)
{
    // The wrapped function draws the whole step. The wrapper adds only the result: it never
    // returns Hold, Exit or Finish, so the caller must end such an item by other means.
    draw(state);
    return EffectNext::GoOn;
}

// These two bounds fix the dispatch array's size. A row whose id lies outside them stays in
// textEffects() and the catalogue, but buildDispatch skips it and findTextEffect returns null for
// it.
constexpr int kFirstId = EffectId::Static;
constexpr int kLastId = EffectId::EffectFile;

// Made at the first call: callers may ask during static initialisation (benchmarks register
// their cases from the table), when a table at namespace scope may not be made yet.
std::vector<TextEffect> makeEffects()
{
    // Row order is the catalogue's order, since entries() copies the rows as they stand. With a
    // duplicate id, keyOf returns the first row's key, while buildDispatch keeps the last row's
    // function because later rows overwrite earlier slots.
    return {
        {EffectId::Static, "IS_SHOWSTATIC", &MoveScanEffects::showStatic},
        {EffectId::MoveLeft, "IS_MOVE_LEFT", &MoveScanEffects::moveLeft},
        {EffectId::MoveRight, "IS_MOVE_RIGHT", &MoveScanEffects::moveRight},
        {EffectId::MoveDown, "IS_MOVE_DOWN", &MoveScanEffects::moveDown},
        {EffectId::MoveUp, "IS_MOVE_UP", &MoveScanEffects::moveUp},
        {EffectId::ScanLeft, "IS_SCAN_LEFT", &MoveScanEffects::scanLeft},
        {EffectId::ScanRight, "IS_SCAN_RIGHT", &MoveScanEffects::scanRight},
        {EffectId::ScanDown, "IS_SCAN_DOWN", &MoveScanEffects::scanDown},
        {EffectId::ScanUp, "IS_SCAN_UP", &MoveScanEffects::scanUp},
        {EffectId::MoveFromTopLeft, "IS_MOVE_LEFTTOP_TO_RIGHTBOTTOM", &DiagonalMoveEffects::fromTopLeft},
        {EffectId::MoveFromTopRight, "IS_MOVE_RIGHTTOP_TO_LEFTBOTTOM", &DiagonalMoveEffects::fromTopRight},
        {EffectId::MoveFromBottomLeft, "IS_MOVE_LEFTBOTTOM_TO_RIGHTTOP",
         &DiagonalMoveEffects::fromBottomLeft},
        {EffectId::MoveFromBottomRight, "IS_MOVE_RIGHTBOTTOM_TO_LEFTTOP",
         &DiagonalMoveEffects::fromBottomRight},
        {EffectId::ZoomInToOut, "IS_ZOOM_IN_TO_OUT", &ZoomEffects::inToOut},
        {EffectId::ZoomOutToIn, "IS_ZOOM_OUT_TO_IN", &ZoomEffects::outToIn},
        {EffectId::ZoomFromTopLeft, "IS_ZOOM_LEFTTOP_TO_RIGHTBOTTOM", &ZoomEffects::fromTopLeft},
        {EffectId::ZoomFromTopRight, "IS_ZOOM_RIGHTTOP_TO_LEFTBOTTOM", &ZoomEffects::fromTopRight},
        {EffectId::ZoomFromBottomLeft, "IS_ZOOM_LEFTBOTTOM_TO_RIGHTTOP", &ZoomEffects::fromBottomLeft},
        {EffectId::ZoomFromBottomRight, "IS_ZOOM_RIGHTBOT_TO_MTOLEFTTOP", &ZoomEffects::fromBottomRight},
        {EffectId::CloseHorizontal, "IS_CLOSE_HORIZONTAL", &CloseOpenEffects::closeHorizontal},
        {EffectId::CloseVertical, "IS_CLOSE_VERTICAL", &CloseOpenEffects::closeVertical},
        {EffectId::OpenHorizontal, "IS_OPEN_HORIZONTAL", &CloseOpenEffects::openHorizontal},
        {EffectId::OpenVertical, "IS_OPEN_VERTICAL", &CloseOpenEffects::openVertical},
        {EffectId::DiamondInToOut, "IS_DIAMOND_IN_TO_OUT", &DiamondCircleRectEffects::diamondInToOut},
        {EffectId::DiamondOutToIn, "IS_DIAMOND_OUT_TO_IN", &DiamondCircleRectEffects::diamondOutToIn},
        {EffectId::CircleInToOut, "IS_CIRCLE_IN_TO_OUT", &DiamondCircleRectEffects::circleInToOut},
        {EffectId::CircleOutToIn, "IS_CIRCLE_OUT_TO_IN", &DiamondCircleRectEffects::circleOutToIn},
        {EffectId::RectInToOut, "IS_RECT_IN_TO_OUT", &DiamondCircleRectEffects::rectInToOut},
        {EffectId::RectOutToIn, "IS_RECT_OUT_TO_IN", &DiamondCircleRectEffects::rectOutToIn},
        {EffectId::CrossInToOut, "IS_CROSS_IN_TO_OUT", &CrossEllipseTriangleEffects::crossInToOut},
        {EffectId::CrossOutToIn, "IS_CROSS_OUT_TO_IN", &CrossEllipseTriangleEffects::crossOutToIn},
        {EffectId::EllipseInToOut, "IS_ELLIPSE_IN_TO_OUT", &CrossEllipseTriangleEffects::ellipseInToOut},
        {EffectId::EllipseOutToIn, "IS_ELLIPSE_OUT_TO_IN", &CrossEllipseTriangleEffects::ellipseOutToIn},
        {EffectId::TriangleInToOut, "IS_TRIANGLE_IN_TO_OUT", &CrossEllipseTriangleEffects::triangleInToOut},
        {EffectId::TriangleOutToIn, "IS_TRIANGLE_OUT_TO_IN", &CrossEllipseTriangleEffects::triangleOutToIn},
        {EffectId::HorizontalBlind, "IS_HORIZONTAL_BLIND", &BlindEffects::horizontal},
        {EffectId::VerticalBlind, "IS_VERTICAL_BLIND", &BlindEffects::vertical},
        {EffectId::VerticalGrid, "IS_VERTICAL_GRID", &GridMosaicEffects::verticalGrid},
        {EffectId::HorizontalGrid, "IS_HORIZONTAL_GRID", &GridMosaicEffects::horizontalGrid},
        {EffectId::MosaicSmall, "IS_MOSAIC_SMALL", &GridMosaicEffects::mosaicSmall},
        {EffectId::MosaicMiddle, "IS_MOSAIC_MIDDLE", &GridMosaicEffects::mosaicMiddle},
        {EffectId::MosaicLarge, "IS_MOSAIC_BIT", &GridMosaicEffects::mosaicLarge},
        {EffectId::FromAllSides, "IS_FROMALLSIDES", &AllSidesEffect::fromAllSides},
        {EffectId::FadeIn, "IS_FADE_IN", &FadeChessboardEffects::fadeIn},
        {EffectId::FadeOut, "IS_FADE_OUT", &FadeChessboardEffects::fadeOut},
        {EffectId::HorizontalChessboard, "IS_HORIZONTAL_CHESSBOARD",
         &FadeChessboardEffects::horizontalChessboard},
        {EffectId::VerticalChessboard, "IS_VERTICAL_CHESSBOARD", &FadeChessboardEffects::verticalChessboard},
        {EffectId::Radar1, "IS_RADAR_1", &RadarEffects::radar1},
        {EffectId::Radar2, "IS_RADAR_2", &RadarEffects::radar2},
        {EffectId::Radar3, "IS_RADAR_3", &RadarEffects::radar3},
        {EffectId::Radar4, "IS_RADAR_4", &RadarEffects::radar4},
        {EffectId::Radar5, "IS_RADAR_5", &RadarEffects::radar5},
        {EffectId::Radar6, "IS_RADAR_6", &RadarEffects::radar6},
        {EffectId::Radar7, "IS_RADAR_7", &RadarEffects::radar7},
        {EffectId::Radar8, "IS_RADAR_8", &RadarEffects::radar8},
        // Reached only by callers that set them: the effect list has no entry for these two.
        {EffectId::RadarTopSplit, nullptr, &RadarEffects::topSplit},
        {EffectId::Band, nullptr, &GridMosaicEffects::band},
        // Clock, date and countdown windows: the effect list has no entry for them.
        {EffectId::Countdown, nullptr, &drawOnly<&ClockEffects::countdown>},
        {EffectId::DateYearFirst, nullptr, &drawOnly<&ClockEffects::dateYearFirst>},
        {EffectId::DateDayFirst, nullptr, &drawOnly<&ClockEffects::dateDayFirst>},
        {EffectId::DateChinese, nullptr, &drawOnly<&ClockEffects::dateChinese>},
        {EffectId::AnalogClock, nullptr, &drawOnly<&ClockEffects::analogClock>},
        {EffectId::EffectFile, nullptr, &EffectFileEffect::play}, // an effect file
    };
}

// Dispatch by id - kFirstId over the whole id range, built once from the rows.
using Dispatch = std::array<TextEffectFunction, kLastId - kFirstId + 1>;

Dispatch buildDispatch()
{
    // Value-initialised, so every slot starts null; an id in range that has no row keeps a null
    // slot, and findTextEffect returns null for it.
    Dispatch dispatch{};
    // The range check keeps the index inside the array; for a row at kFirstId + 3, the function
    // lands in slot 3.
    for (const TextEffect& effect : textEffects())
        if (effect.id >= kFirstId && effect.id <= kLastId)
            dispatch[std::size_t(effect.id - kFirstId)] = effect.run;
    return dispatch;
}

} // namespace

const std::vector<TextEffect>& textEffects()
{
    // A function-local static is built at the first call, and C++ makes that initialisation happen
    // once even if threads race. Other files' static initialisers that call in this early
    // therefore get the full table.
    static const std::vector<TextEffect> effects = makeEffects();
    return effects;
}

namespace EffectCatalogue {

const std::vector<Entry>& entries()
{
    // Every row goes in, including those with a null key, so a caller that lists effects to offer
    // must skip null keys itself.
    static const std::vector<Entry> catalogue = [] {
        std::vector<Entry> list;
        for (const TextEffect& effect : textEffects())
            list.push_back({effect.id, effect.key});
        return list;
    }();
    return catalogue;
}

// A linear search over about seventy rows. The result is null both for an unknown id and for a
// known id whose key is null, so null alone cannot tell the two apart.
const char* keyOf(std::int32_t id)
{
    for (const TextEffect& effect : textEffects())
        if (effect.id == id)
            return effect.key;
    return nullptr;
}

} // namespace EffectCatalogue

TextEffectFunction findTextEffect(int id)
{
    // Built at the first lookup; buildDispatch calls textEffects(), which builds the rows first if
    // no one has asked for them yet.
    static const Dispatch dispatch = buildDispatch();
    // Rejecting out-of-range ids here keeps the subtraction below from giving a negative or
    // oversized index into the array.
    if (id < kFirstId || id > kLastId)
        return nullptr;
    // Constant-time lookup: an id of kFirstId + 5 reads slot 5, and an id without a row reads the
    // null left by value-initialisation.
    return dispatch[std::size_t(id - kFirstId)];
}
