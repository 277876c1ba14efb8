/*
 * Plays a rich-text page item on the text player. It reads the window and the item, and it asks
 * nothing when the item is missing. It stops the other players, or all of them, and then has
 * PanelPreview fill the record on the background job, with the item as its own first item and with
 * transparency and per-pixel alpha turned off.
 */
#include "TextPagePreview.h"

#include "ControlObject.h"
#include "ItemAttribute.h"
#include "PanelPreview.h"
#include "PlaybackCodes.h"
#include "ProgramData.h"
#include "ViewPreviews.h"

namespace TextPagePreview {

bool play(ViewPreviews& previews, const CProgramData& program, int page, int window, int item, Stop stop)
{
    PLAYWINDOWINFO windowInfo;
    PlayItemRef current;
    program.GetWindow(windowInfo, page, window);
    program.GetItem(current, page, window, item);
    if (!current)
        return false;
    // With OtherPlayers the text player is left running and only the other kinds are stopped.
    for (int kind = 0; kind < PlayerKind::kCount; ++kind)
        if (kind != PlayerKind::Text || stop == Stop::AllPlayers)
            if (CControlObject* player = previews.player(kind))
                player->Stop();
    PanelPreview::playInBackground(
        previews, PlayerKind::Text, windowInfo, current->load(),
        [](WINDOWATTRIBUTE& record, const PLAYWINDOWINFO& window, const PLAYITEMINFO& info) {
            // The page is passed as both the item and the first item, so fill uses no other item
            // of the window.
            const ItemPlan plan = fillItemAttribute(record, window, info, info);
            // The preview shows the page opaque and without the play's per-pixel alpha.
            record.effectBlock.bTransparent = 0;
            record.effectBlock.anClockOptions[kPerPixelAlphaOption] = 0;
            return plan;
        });
    return true;
}

} // namespace TextPagePreview
