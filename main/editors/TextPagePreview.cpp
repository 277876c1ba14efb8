#include "TextPagePreview.h"

#include "ControlObject.h"
#include "ItemAttribute.h"
#include "PlaybackCodes.h"
#include "TaviscoView.h"

namespace TextPagePreview {

bool play(CTaviscoView& view, int page, int window, int item, Stop stop)
{
    const CProgramData& program = view.program();
    PLAYWINDOWINFO windowInfo;
    PlayItemRef current;
    program.GetWindow(windowInfo, page, window);
    program.GetItem(current, page, window, item);
    if (!current)
        return false;
    for (int kind = 0; kind < PlayerKind::kCount; ++kind)
        if (kind != PlayerKind::Text || stop == Stop::AllPlayers)
            if (CControlObject* player = view.preview(kind))
                player->Stop();
    const std::shared_ptr<const PLAYITEMINFO> info = current->load();
    WINDOWATTRIBUTE& record = view.previewRecord(PlayerKind::Text);
    const ItemPlan plan = fillItemAttribute(record, windowInfo, *info, *info);
    // The preview shows the page opaque and without the play's per-pixel alpha.
    record.effectBlock.bTransparent = 0;
    record.effectBlock.anClockOptions[kPerPixelAlphaOption] = 0;
    view.PlayPreview(PlayerKind::Text, plan.madeObjects);
    return true;
}

} // namespace TextPagePreview
