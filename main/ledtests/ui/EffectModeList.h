#pragma once

#include "EFFECTPARAM.h"

#include <QIcon>

#include <vector>

// The effect designer's mode list as a table: the rows each effect kind offers (language key
// and picture), the step label each kind shows, and the row that describes a record. Angles are
// radians from whole degrees with pi taken as 3.1415926535, as the effect record stores them.
// Pure functions, except the pictures, which need a GUI application; GUI thread.
namespace EffectModeList {

constexpr double kPi = 3.1415926535;
constexpr int kKindCount = 7; // move, flash, stack, gradient, diffuse, rotate, symmetric
constexpr int kImageCount = 27;

enum KindIndex
{
    Move = 0,
    Flash = 1,
    Stack = 2,
    Gradient = 3,
    Diffuse = 4,
    Rotate = 5,
    Symmetric = 6,
};

// Stack sides as the records hold them, compared exactly.
constexpr double kStackRight = 1.57079632675;
constexpr double kStackLeft = 4.71238898025;
constexpr double kStackUp = 3.1415926535;
constexpr double kStackDown = 0.0;

struct Row
{
    const char* key; // language key of the row's text; the bracketed number is part of it
    int image;       // 0..26 in the designer's image list
};

// The language key of kind index `kind`'s name ("IS_MODEL1".."IS_MODEL7"; null outside 0..6).
const char* kindKey(int kind);

// The rows of kind index `kind` in list order; none for flash and for indices outside 0..6.
const std::vector<Row>& rows(int kind);

// degrees * pi / 180 with the record's pi.
double radians(int degrees);
// The record's angle in whole degrees, truncated toward zero.
int degrees(double angle);
// True for the eight directions the move rows offer (90, -90, -180, 0, 135, -135, 45, -45).
bool isListedMoveAngle(int degrees);

// The control id of the step label that kind index `kind` shows (0 outside 0..6).
int stepLabel(int kind);

// The row that describes `effect`: -1 for flash and unknown kinds. `showAngle` is set for a
// move angle no row lists (the "other" row); `userColours` for the gradient of the user's
// colours.
struct Selection
{
    int row = -1;
    bool showAngle = false;
    bool userColours = false;
};
Selection rowFor(const EFFECTPARAM& effect);

// The picture of image `image` (0..26), 16 x 16 pixels: arrows for the directions, coloured
// bars for the gradient schemes, four-way arrows, pinwheels and double arrows.
QIcon picture(int image);

} // namespace EffectModeList
