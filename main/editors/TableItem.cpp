/*
 * Keeps a table item's rendered picture in its shared record and plays it. locate finds the record
 * by address across every page, window and item. storeRendering swaps a new bitmap handle into the
 * item inside edit() and deletes the old handle afterwards. rendering copies the image back out,
 * and preview plays a copy of the picture on the text player over the item's window.
 */
#include "TableItem.h"

#include "DrawingObjects.h"
#include "PanelLists.h"
#include "ProgramData.h"
#include "Surface.h"
#include "UnaidedObject.h"
#include "ViewPreviews.h"

#include <vector>

namespace {

constexpr int kTextPlayer = 1;
constexpr int kPictureTiled = 3;   // placement of the table's picture in the window
constexpr int kPictureContent = 1; // the picture is the content, not a text's background

} // namespace

namespace TableItem {

// Compares record addresses, not contents, so two items with equal data are still told apart. The
// scan visits every item of every window of every page.
bool locate(const CProgramData& program, const SharedPlayItem* item, int& page, int& window, int& index)
{
    if (!item)
        return false;
    for (int p = 0; p < program.GetPageCount(); ++p)
        for (int w = 0; w < program.GetWindowCount(p); ++w)
            for (int i = 0; i < program.GetItemCount(p, w); ++i) {
                PlayItemRef ref;
                program.GetItem(ref, p, w, i);
                if (ref.get() == item) {
                    page = p;
                    window = w;
                    index = i;
                    return true;
                }
            }
    return false;
}

void storeRendering(SharedPlayItem& item, const QImage& picture, COLORREF background)
{
    // The surface is adopted by DrawingObjects in exchange for a handle; a null picture stores
    // kNoHandle.
    const HBITMAP rendered =
        picture.isNull() ? kNoHandle : DrawingObjects::adoptBitmap(std::make_shared<Surface>(picture));
    HBITMAP previous = kNoHandle;
    // The old handle is read and replaced in the same edit, so no other edit can slip in between
    // the two.
    item.edit([&](PLAYITEMINFO& info) {
        previous = info.hBitmap;
        info.hBitmap = rendered;
        info.crBack = background;
    });
    // A player that still copies the old picture gets nothing rather than freed memory.
    if (previous != kNoHandle)
        DrawingObjects::deleteObject(previous);
}

void releaseRendering(SharedPlayItem& item)
{
    // Keeps the current background colour and stores a null picture, which deletes the old handle.
    storeRendering(item, QImage(), item.load()->crBack);
}

QImage rendering(const SharedPlayItem& item)
{
    const std::shared_ptr<Surface> surface = DrawingObjects::bitmap(item.load()->hBitmap);
    // copy() gives the caller an image of its own, apart from the surface that a later
    // storeRendering deletes.
    return surface ? surface->image().copy() : QImage();
}

bool preview(ViewPreviews& previews, const CProgramData& program, const SharedPlayItem& item)
{
    int page = -1;
    int window = -1;
    int index = -1;
    if (!locate(program, &item, page, window, index))
        return false;
    PLAYWINDOWINFO windowInfo;
    program.GetWindow(windowInfo, page, window);
    const std::shared_ptr<const PLAYITEMINFO> info = item.load();
    previews.stopAll();
    WINDOWATTRIBUTE& record = previews.record(kTextPlayer);
    const RECT& rect = windowInfo.rcWindow;
    record.rcWindow = rect;
    // The content rectangle is the window's size at the origin. For example, a window from
    // (100,50) to (420,290) gives 0,0,320,240.
    record.textBlock.rcContent = RECT{0, 0, rect.right - rect.left, rect.bottom - rect.top};
    WINDOWEFFECTBLOCK& effect = record.effectBlock;
    // The item's effect goes through PanelLists::effectId before the player gets it.
    effect.nEffect = PanelLists::effectId(info->nEffect);
    effect.nSpeed = info->nSpeed;
    effect.bBackPicture = 1;
    effect.nPictureMode = kPictureContent;
    effect.nPictureFit = kPictureTiled;
    // A table is opaque: a transparent flag left by an earlier text preview would key out
    // its black cells.
    effect.bTransparent = 0;
    // The player gets a copy of the item's bitmap; when there is one, its handle goes to play() in
    // `made` along with the record.
    effect.hPicture = CopyBitmap(info->hBitmap);
    std::vector<std::uint32_t> made;
    if (effect.hPicture != kNoHandle)
        made.push_back(effect.hPicture);
    previews.play(kTextPlayer, made);
    return true;
}

} // namespace TableItem
