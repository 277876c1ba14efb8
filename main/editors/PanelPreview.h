#pragma once

#include "ItemAttribute.h"
#include "ProgramRecords.h"
#include "WindowAttribute.h"

#include <QString>

#include <functional>
#include <memory>

class CProgramData;
class ViewPreviews;

// The live preview of a property panel: the item's record for the view's preview player,
// filled as the panel of the item's kind previews it. The record is filled on the previews'
// background job (an item's pictures are decoded there) and played on the GUI thread once
// ready; the latest preview asked for wins (ViewPreviews::playPrepared).
namespace PanelPreview {

// The preview record of `item`: what the play engine gives the item, except that the text
// kinds show their text opaque, a single-line text from a file gets the file's first line
// and a space (one space for a file that cannot be read), and texts are cut to 254
// characters. Any thread.
ItemPlan fill(WINDOWATTRIBUTE& record, const PLAYWINDOWINFO& window, const PLAYITEMINFO& item,
              const PLAYITEMINFO& firstItem);

// The text a single-line text item previews. Any thread.
QString singleLineText(const PLAYITEMINFO& item);

// Fills the record of player `playerKind` for `item` of `window` with `fillRecord` on the
// previews' background job, then plays it. The job reads its own copies of the window and the
// item, and a picture of the item's own (hBitmap) through a handle of its own. GUI thread.
using Fill =
    std::function<ItemPlan(WINDOWATTRIBUTE& record, const PLAYWINDOWINFO& window, const PLAYITEMINFO& item)>;
void playInBackground(ViewPreviews& previews, int playerKind, const PLAYWINDOWINFO& window,
                      const std::shared_ptr<const PLAYITEMINFO>& item, Fill fillRecord);
// The same with fill() and the window's first item `first`.
void playItem(ViewPreviews& previews, int playerKind, const PLAYWINDOWINFO& window,
              const std::shared_ptr<const PLAYITEMINFO>& item, std::shared_ptr<const PLAYITEMINFO> first);

// Stops the players the kind's preview replaces and has the record of the right player for
// item `item` of `program` filled and played. False (nothing asked for) when the item does
// not exist or its kind has no live preview. GUI thread.
bool play(ViewPreviews& previews, const CProgramData& program, int page, int window, int item);

} // namespace PanelPreview
