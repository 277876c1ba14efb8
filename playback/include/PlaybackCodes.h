#pragma once

// The codes of the window-attribute record (WindowAttribute.h): which playback window plays
// it, which effect, how its picture is placed and what its content is. The main program
// writes them and the playback library reads them; the values are those of the record and of
// program files, where items keep the list positions they are made from. Constants only.

#include <cstdint>

// WINDOWATTRIBUTE::nKind: the playback window that plays the record. The view keeps one
// preview control of each kind, indexed by these values.
namespace PlayerKind {
enum Value : std::int32_t
{
    Video = 0,   // video or Flash file
    Text = 1,    // text, picture and effect window
    Capture = 2, // TV or capture preview
    Program = 3, // another program's window, started and shown inside the play window
};
constexpr int kCount = 4;
} // namespace PlayerKind

// WINDOWEFFECTBLOCK::nPictureFit: how hPicture is placed in the window. The first four are
// also the picture mode that items and pages store (the position in the panels' list of
// picture modes).
namespace PictureFit {
enum Value : std::int32_t
{
    Centre = 0,   // in its own size, centred
    Zoom = 1,     // aspect kept, centred, fitted to the window
    Stretch = 2,  // to the whole window
    Tile = 3,     // copies from the top-left corner
    TextPage = 4, // text pages and tables: the rendered picture as it is, at the origin
};
} // namespace PictureFit

// WINDOWEFFECTBLOCK::nPictureMode: the content the effects show, and what the text window's
// content step composes.
namespace PictureMode {
enum Value : std::int32_t
{
    Frame = 0,   // no content picture: the text goes straight onto the frame
    Picture = 1, // the window-size page (pictures, text pages, tables, the analogue clock)
    Text = 2,    // the content-size strip with the text (texts, countdowns, dates)
};
} // namespace PictureMode

// WINDOWEFFECTBLOCK::nTextKind: which text window a text item comes from.
namespace TextKind {
enum Value : std::int32_t
{
    Other = 0,
    Static = 1,
    Weather = 2,
    SingleLine = 3,
};
} // namespace TextKind

// WINDOWEFFECTBLOCK::anClockOptions: with nPictureFit TextPage, element 9 set to 1 shows the
// page with per-pixel alpha (for clocks the same element switches the date line).
constexpr int kPerPixelAlphaOption = 9;

// WINDOWEFFECTBLOCK::nEffect: the effect ids of the text window. A transition's id is 4000
// plus its position in the panels' effect list, which items store; the list ends at Radar8,
// and the two ids after it are set by callers only.
namespace EffectId {
enum Value : std::int32_t
{
    Static = 4000,
    MoveLeft = 4001,
    MoveRight = 4002,
    MoveDown = 4003,
    MoveUp = 4004,
    ScanLeft = 4005,
    ScanRight = 4006,
    ScanDown = 4007,
    ScanUp = 4008,
    MoveFromTopLeft = 4009,
    MoveFromTopRight = 4010,
    MoveFromBottomLeft = 4011,
    MoveFromBottomRight = 4012,
    ZoomInToOut = 4013,
    ZoomOutToIn = 4014,
    ZoomFromTopLeft = 4015,
    ZoomFromTopRight = 4016,
    ZoomFromBottomLeft = 4017,
    ZoomFromBottomRight = 4018,
    CloseHorizontal = 4019,
    CloseVertical = 4020,
    OpenHorizontal = 4021,
    OpenVertical = 4022,
    DiamondInToOut = 4023,
    DiamondOutToIn = 4024,
    CircleInToOut = 4025,
    CircleOutToIn = 4026,
    RectInToOut = 4027,
    RectOutToIn = 4028,
    CrossInToOut = 4029,
    CrossOutToIn = 4030,
    EllipseInToOut = 4031,
    EllipseOutToIn = 4032,
    TriangleInToOut = 4033,
    TriangleOutToIn = 4034,
    HorizontalBlind = 4035,
    VerticalBlind = 4036,
    VerticalGrid = 4037,
    HorizontalGrid = 4038,
    MosaicSmall = 4039,
    MosaicMiddle = 4040,
    MosaicLarge = 4041,
    FromAllSides = 4042,
    FadeIn = 4043,
    FadeOut = 4044,
    HorizontalChessboard = 4045,
    VerticalChessboard = 4046,
    Radar1 = 4047,
    Radar2 = 4048,
    Radar3 = 4049,
    Radar4 = 4050,
    Radar5 = 4051,
    Radar6 = 4052,
    Radar7 = 4053,
    Radar8 = 4054,
    RadarTopSplit = 4055, // no list entry
    Band = 4056,          // no list entry
    // Countdown, date and clock windows.
    Countdown = 4100,
    DateYearFirst = 4101, // "2011-10-15"
    DateDayFirst = 4102,  // "15/10/2010"
    DateChinese = 4103,   // "2010年10月15日"
    AnalogClock = 4104,
    // Plays the effect file named in szFile.
    EffectFile = 4200,
};

// The id of the effect list's entry at `position`, the value an item stores.
constexpr std::int32_t transition(std::int32_t position)
{
    return Static + position;
}
} // namespace EffectId

// The display style a date and time item stores (the position in its panel's style list);
// its effect id is EffectId::DateYearFirst plus the style.
namespace DateStyle {
enum Value : std::int32_t
{
    YearFirst = 0,
    DayFirst = 1,
    Chinese = 2,
    AnalogClock = 3,
};

constexpr std::int32_t effectId(std::int32_t style)
{
    return EffectId::DateYearFirst + style;
}
} // namespace DateStyle

// WINDOWEFFECTBLOCK::nExitEffect: how a picture leaves once its entry has held, 4000 plus
// the position in the file panel's exit list. The first nine are the ids of the moves and
// scans (EffectId::Static to ScanUp) and leave the way those enter; the last two fade,
// unlike the diagonal moves that enter by the same ids.
namespace ExitEffectId {
enum Value : std::int32_t
{
    FadeIn = 4009,
    FadeOut = 4010,
};

constexpr std::int32_t fromPosition(std::int32_t position)
{
    return EffectId::Static + position;
}
} // namespace ExitEffectId

static_assert(DateStyle::effectId(DateStyle::AnalogClock) == EffectId::AnalogClock, "date styles");
static_assert(EffectId::transition(54) == EffectId::Radar8, "the effect list has 55 entries");
static_assert(ExitEffectId::fromPosition(9) == ExitEffectId::FadeIn,
              "the exit list: nine moves and scans, two fades");
static_assert(EffectId::ScanUp == EffectId::Static + 8, "the moves and scans are the first nine exits");
