#include "PanelPreview.h"

#include "ControlObject.h"
#include "DrawingObjects.h"
#include "PlaybackCodes.h"
#include "ProgramData.h"
#include "RegularFile.h"
#include "TextCodec.h"
#include "ViewPreviews.h"

#include <limits>

namespace {

constexpr int kPreviewTextLength = 254;

void setPreviewText(WINDOWATTRIBUTE& record, const QString& text)
{
    TextCodec::toFixed(text.left(kPreviewTextLength), record.effectBlock.szText);
}

bool hasLivePreview(int kind)
{
    switch (kind) {
    case KindFile:
    case KindSingleText:
    case KindStaticText:
    case KindCountdown:
    case KindDateTime:
    case KindWeather:
        return true;
    default:
        return false;
    }
}

// The item as a background preparation reads it. Its rendered picture (a text page's) is
// read through a handle of the copy's own: an editor that renders the item anew deletes the
// item's handle at once. A stored rendering is never drawn on (a new one is a new bitmap).
class JobItem
{
public:
    explicit JobItem(const PLAYITEMINFO& item) : m_item(item)
    {
        if (item.hBitmap != kNoHandle)
            m_item.hBitmap = DrawingObjects::adoptBitmap(DrawingObjects::bitmap(item.hBitmap));
    }
    ~JobItem()
    {
        if (m_item.hBitmap != kNoHandle)
            DrawingObjects::deleteObject(m_item.hBitmap);
    }
    JobItem(const JobItem&) = delete;
    JobItem& operator=(const JobItem&) = delete;

    const PLAYITEMINFO& item() const { return m_item; }

private:
    PLAYITEMINFO m_item;
};

} // namespace

namespace PanelPreview {

QString singleLineText(const PLAYITEMINFO& item)
{
    if (!item.bTextFromFile)
        return item.strText;
    // Checked without blocking: a FIFO named as the text file would hold the user-interface
    // thread in open().
    if (item.strTextFile.isEmpty() ||
        !RegularFile::check(item.strTextFile, std::numeric_limits<qint64>::max()).ok())
        return QStringLiteral(" ");
    return itemText(true, QString(), item.strTextFile) + QLatin1Char(' ');
}

ItemPlan fill(WINDOWATTRIBUTE& record, const PLAYWINDOWINFO& window, const PLAYITEMINFO& item,
              const PLAYITEMINFO& firstItem)
{
    ItemPlan plan = fillItemAttribute(record, window, item, firstItem);
    WINDOWEFFECTBLOCK& effect = record.effectBlock;
    switch (item.nKind) {
    case KindSingleText:
        setPreviewText(record, singleLineText(item));
        effect.bTransparent = 0;
        break;
    case KindStaticText:
        setPreviewText(record, itemText(item.bTextFromFile != 0, item.strText, item.strTextFile));
        effect.bTransparent = 0;
        break;
    case KindCountdown:
        setPreviewText(record, item.strText);
        effect.bTransparent = 0;
        break;
    case KindDateTime:
        setPreviewText(record, item.strText);
        break;
    case KindWeather:
        // The panel shows the three lines as a static, opaque text.
        setPreviewText(record, item.strText);
        effect.nTextKind = TextKind::Static;
        effect.bTransparent = 0;
        break;
    case KindFile:
        if (item.nFileType == FileTypePicture)
            effect.bTransparent = 0;
        break;
    default:
        break;
    }
    return plan;
}

void playInBackground(ViewPreviews& previews, int playerKind, const PLAYWINDOWINFO& window,
                      const std::shared_ptr<const PLAYITEMINFO>& item, Fill fillRecord)
{
    previews.playPrepared(playerKind, [window, item = std::make_shared<const JobItem>(*item),
                                       fillRecord = std::move(fillRecord)](WINDOWATTRIBUTE& record) {
        return fillRecord(record, window, item->item());
    });
}

void playItem(ViewPreviews& previews, int playerKind, const PLAYWINDOWINFO& window,
              const std::shared_ptr<const PLAYITEMINFO>& item, std::shared_ptr<const PLAYITEMINFO> first)
{
    playInBackground(previews, playerKind, window, item,
                     [first = std::move(first)](WINDOWATTRIBUTE& record, const PLAYWINDOWINFO& windowInfo,
                                                const PLAYITEMINFO& info) {
                         return fill(record, windowInfo, info, *first);
                     });
}

bool play(ViewPreviews& previews, const CProgramData& program, int page, int window, int item)
{
    PLAYWINDOWINFO windowInfo;
    PlayItemRef current;
    PlayItemRef first;
    program.GetWindow(windowInfo, page, window);
    program.GetItem(current, page, window, item);
    program.GetItem(first, page, window, 0);
    if (!current || !first)
        return false;
    const std::shared_ptr<const PLAYITEMINFO> info = current->load();
    if (!hasLivePreview(info->nKind))
        return false;
    // A file window may switch between the video and the text player: every player stops.
    // The other kinds keep the text player running and play over it.
    for (int kind = 0; kind < PlayerKind::kCount; ++kind)
        if (kind != PlayerKind::Text || info->nKind == KindFile)
            if (CControlObject* player = previews.player(kind))
                player->Stop();
    const bool video = info->nKind == KindFile && info->nFileType == FileTypeOther;
    playItem(previews, video ? PlayerKind::Video : PlayerKind::Text, windowInfo, info, first->load());
    return true;
}

} // namespace PanelPreview
