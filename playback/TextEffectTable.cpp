#include "TextEffectTable.h"

#include "AllSidesEffect.h"
#include "BlindEffects.h"
#include "ClockEffects.h"
#include "CloseOpenEffects.h"
#include "CrossEllipseTriangleEffects.h"
#include "DiagonalMoveEffects.h"
#include "DiamondCircleRectEffects.h"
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
    draw(state);
    return EffectNext::GoOn;
}

constexpr int kFirstId = 4000;
constexpr int kLastId = 4200;

const std::vector<TextEffect> kEffects = {
    {4000, "IS_SHOWSTATIC", &MoveScanEffects::showStatic},
    {4001, "IS_MOVE_LEFT", &MoveScanEffects::moveLeft},
    {4002, "IS_MOVE_RIGHT", &MoveScanEffects::moveRight},
    {4003, "IS_MOVE_DOWN", &MoveScanEffects::moveDown},
    {4004, "IS_MOVE_UP", &MoveScanEffects::moveUp},
    {4005, "IS_SCAN_LEFT", &MoveScanEffects::scanLeft},
    {4006, "IS_SCAN_RIGHT", &MoveScanEffects::scanRight},
    {4007, "IS_SCAN_DOWN", &MoveScanEffects::scanDown},
    {4008, "IS_SCAN_UP", &MoveScanEffects::scanUp},
    {4009, "IS_MOVE_LEFTTOP_TO_RIGHTBOTTOM", &DiagonalMoveEffects::fromTopLeft},
    {4010, "IS_MOVE_RIGHTTOP_TO_LEFTBOTTOM", &DiagonalMoveEffects::fromTopRight},
    {4011, "IS_MOVE_LEFTBOTTOM_TO_RIGHTTOP", &DiagonalMoveEffects::fromBottomLeft},
    {4012, "IS_MOVE_RIGHTBOTTOM_TO_LEFTTOP", &DiagonalMoveEffects::fromBottomRight},
    {4013, "IS_ZOOM_IN_TO_OUT", &ZoomEffects::inToOut},
    {4014, "IS_ZOOM_OUT_TO_IN", &ZoomEffects::outToIn},
    {4015, "IS_ZOOM_LEFTTOP_TO_RIGHTBOTTOM", &ZoomEffects::fromTopLeft},
    {4016, "IS_ZOOM_RIGHTTOP_TO_LEFTBOTTOM", &ZoomEffects::fromTopRight},
    {4017, "IS_ZOOM_LEFTBOTTOM_TO_RIGHTTOP", &ZoomEffects::fromBottomLeft},
    {4018, "IS_ZOOM_RIGHTBOT_TO_MTOLEFTTOP", &ZoomEffects::fromBottomRight},
    {4019, "IS_CLOSE_HORIZONTAL", &CloseOpenEffects::closeHorizontal},
    {4020, "IS_CLOSE_VERTICAL", &CloseOpenEffects::closeVertical},
    {4021, "IS_OPEN_HORIZONTAL", &CloseOpenEffects::openHorizontal},
    {4022, "IS_OPEN_VERTICAL", &CloseOpenEffects::openVertical},
    {4023, "IS_DIAMOND_IN_TO_OUT", &DiamondCircleRectEffects::diamondInToOut},
    {4024, "IS_DIAMOND_OUT_TO_IN", &DiamondCircleRectEffects::diamondOutToIn},
    {4025, "IS_CIRCLE_IN_TO_OUT", &DiamondCircleRectEffects::circleInToOut},
    {4026, "IS_CIRCLE_OUT_TO_IN", &DiamondCircleRectEffects::circleOutToIn},
    {4027, "IS_RECT_IN_TO_OUT", &DiamondCircleRectEffects::rectInToOut},
    {4028, "IS_RECT_OUT_TO_IN", &DiamondCircleRectEffects::rectOutToIn},
    {4029, "IS_CROSS_IN_TO_OUT", &CrossEllipseTriangleEffects::crossInToOut},
    {4030, "IS_CROSS_OUT_TO_IN", &CrossEllipseTriangleEffects::crossOutToIn},
    {4031, "IS_ELLIPSE_IN_TO_OUT", &CrossEllipseTriangleEffects::ellipseInToOut},
    {4032, "IS_ELLIPSE_OUT_TO_IN", &CrossEllipseTriangleEffects::ellipseOutToIn},
    {4033, "IS_TRIANGLE_IN_TO_OUT", &CrossEllipseTriangleEffects::triangleInToOut},
    {4034, "IS_TRIANGLE_OUT_TO_IN", &CrossEllipseTriangleEffects::triangleOutToIn},
    {4035, "IS_HORIZONTAL_BLIND", &BlindEffects::horizontal},
    {4036, "IS_VERTICAL_BLIND", &BlindEffects::vertical},
    {4037, "IS_VERTICAL_GRID", &GridMosaicEffects::verticalGrid},
    {4038, "IS_HORIZONTAL_GRID", &GridMosaicEffects::horizontalGrid},
    {4039, "IS_MOSAIC_SMALL", &GridMosaicEffects::mosaicSmall},
    {4040, "IS_MOSAIC_MIDDLE", &GridMosaicEffects::mosaicMiddle},
    {4041, "IS_MOSAIC_BIT", &GridMosaicEffects::mosaicLarge},
    {4042, "IS_FROMALLSIDES", &AllSidesEffect::fromAllSides},
    {4043, "IS_FADE_IN", &FadeChessboardEffects::fadeIn},
    {4044, "IS_FADE_OUT", &FadeChessboardEffects::fadeOut},
    {4045, "IS_HORIZONTAL_CHESSBOARD", &FadeChessboardEffects::horizontalChessboard},
    {4046, "IS_VERTICAL_CHESSBOARD", &FadeChessboardEffects::verticalChessboard},
    {4047, "IS_RADAR_1", &RadarEffects::radar1},
    {4048, "IS_RADAR_2", &RadarEffects::radar2},
    {4049, "IS_RADAR_3", &RadarEffects::radar3},
    {4050, "IS_RADAR_4", &RadarEffects::radar4},
    {4051, "IS_RADAR_5", &RadarEffects::radar5},
    {4052, "IS_RADAR_6", &RadarEffects::radar6},
    {4053, "IS_RADAR_7", &RadarEffects::radar7},
    {4054, "IS_RADAR_8", &RadarEffects::radar8},
    // Reached only by callers that set them: the effect list has no entry for these two.
    {4055, "", &RadarEffects::topSplit},
    {4056, "", &GridMosaicEffects::band},
    // Clock, date and countdown windows: the effect list has no entry for them.
    {4100, "", &drawOnly<&ClockEffects::countdown>},
    {4101, "", &drawOnly<&ClockEffects::dateYearFirst>},
    {4102, "", &drawOnly<&ClockEffects::dateDayFirst>},
    {4103, "", &drawOnly<&ClockEffects::dateChinese>},
    {4104, "", &drawOnly<&ClockEffects::analogClock>},
    {4200, "", &EffectFileEffect::play}, // an effect file
};

// Dispatch by id - 4000 over the whole id range, built once from the rows.
using Dispatch = std::array<TextEffectFunction, kLastId - kFirstId + 1>;

Dispatch buildDispatch()
{
    Dispatch dispatch{};
    for (const TextEffect& effect : kEffects)
        if (effect.id >= kFirstId && effect.id <= kLastId)
            dispatch[std::size_t(effect.id - kFirstId)] = effect.run;
    return dispatch;
}

} // namespace

const std::vector<TextEffect>& textEffects()
{
    return kEffects;
}

TextEffectFunction findTextEffect(int id)
{
    static const Dispatch dispatch = buildDispatch();
    if (id < kFirstId || id > kLastId)
        return nullptr;
    return dispatch[std::size_t(id - kFirstId)];
}
