#pragma once

#include <QImage>

// The 8 by 16 pictures the calendar shows beside each date: the name of the lunar day, or of
// the lunar month on its first day, as two small characters one above the other, black on
// white. Made by drawing text, so a QGuiApplication must exist; GUI thread.
namespace LunarPictures {

constexpr int kWidth = 8;
constexpr int kHeight = 16;

// The picture of a resource id of CalendarMonth (408..437 lunar days 1..30, 438..449 lunar
// months 1..12); a null image for any other id.
QImage picture(int resourceId);

} // namespace LunarPictures
