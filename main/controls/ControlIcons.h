#pragma once

#include <QImage>

// The icons of the image buttons, by the resource ids the dialogs name: 265 bold, 266 italic,
// 267 underline, 270 delete, 271 add, 274 up, 275 down, 276 align left, 277 centre,
// 278 align right, 321 export. Drawn at 16 by 16 pixels on a transparent ground.
// Draws text, so a QGuiApplication must exist; GUI thread.
namespace ControlIcons {

constexpr int kSize = 16;

// The icon of `resourceId`; a null image for an id that has none.
QImage icon(int resourceId);
// The mark of the font list's scalable faces: "TT" on a transparent ground, 15 pixels square.
QImage trueTypeMark();

} // namespace ControlIcons
