#pragma once

#include "ItemAttribute.h"
#include "ProgramRecords.h"
#include "WindowAttribute.h"

#include <QString>

class CProgramData;
class ViewPreviews;

// The live preview of a property panel: the item's record for the view's preview player,
// filled as the panel of the item's kind previews it. GUI thread only.
namespace PanelPreview {

// The preview record of `item`: what the play engine gives the item, except that the text
// kinds show their text opaque, a single-line text from a file gets the file's first line
// and a space (one space for a file that cannot be read), and texts are cut to 254
// characters.
ItemPlan fill(WINDOWATTRIBUTE& record, const PLAYWINDOWINFO& window, const PLAYITEMINFO& item,
              const PLAYITEMINFO& firstItem);

// The text a single-line text item previews.
QString singleLineText(const PLAYITEMINFO& item);

// Stops the players the kind's preview replaces, fills the record of the right player for
// item `item` of `program` and plays it. False (nothing played) when the item does not exist
// or its kind has no live preview.
bool play(ViewPreviews& previews, const CProgramData& program, int page, int window, int item);

} // namespace PanelPreview
