#pragma once

#include "SharedPlayItem.h"
#include "WinTypes.h"

#include <QImage>

class CProgramData;
class ViewPreviews;

// A table of a table window: one item whose content is the picture its editor renders (kept
// in the item in memory, never in program files) and the background colour beside it; its
// cells are in its table file (TableItemFile), named by the key in the item's `strReserved`.
// The editor and the panel reach the item through its record, not its index, so a table
// keeps its picture when the tables before it are deleted or moved. GUI thread only.
namespace TableItem {

// Where `item` lives in `program`: its page, window and position. False (the outputs
// untouched) when no window holds it any more.
bool locate(const CProgramData& program, const SharedPlayItem* item, int& page, int& window, int& index);

// Publishes `picture` as the item's rendered table and `background` as its background
// colour; the item's previous picture is deleted. A null picture stores none.
void storeRendering(SharedPlayItem& item, const QImage& picture, COLORREF background);

// Deletes the item's rendered picture (the item is being removed).
void releaseRendering(SharedPlayItem& item);

// The picture of the item's rendered table, or a null image when it has none.
QImage rendering(const SharedPlayItem& item);

// Stops the four preview players and shows the item's table on the text and effect player
// over its window's rectangle, with the item's entrance effect and speed. False (nothing
// stopped or played) when the item is no longer in `program`.
bool preview(ViewPreviews& previews, const CProgramData& program, const SharedPlayItem& item);

} // namespace TableItem
