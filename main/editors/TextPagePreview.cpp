#include "TextPagePreview.h"

#include "ControlObject.h"
#include "ItemAttribute.h"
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
    for (int kind = 0; kind < 4; ++kind)
        if (kind != 1 || stop == Stop::AllPlayers)
            if (CControlObject* player = previews.player(kind))
                player->Stop();
    const std::shared_ptr<const PLAYITEMINFO> info = current->load();
    WINDOWATTRIBUTE& record = previews.record(1);
    const ItemPlan plan = fillItemAttribute(record, windowInfo, *info, *info);
    // The preview shows the page opaque and without the play's per-pixel alpha.
    record.effectBlock.bTransparent = 0;
    record.effectBlock.anClockOptions[9] = 0;
    previews.play(1, plan.madeObjects);
    return true;
}

} // namespace TextPagePreview
