#include "PanelPreview.h"

#include "ControlObject.h"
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
        effect.nTextKind = 1;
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
    for (int kind = 0; kind < 4; ++kind)
        if (kind != 1 || info->nKind == KindFile)
            if (CControlObject* player = previews.player(kind))
                player->Stop();
    const bool video = info->nKind == KindFile && info->nFileType == FileTypeOther;
    const int playerKind = video ? 0 : 1;
    WINDOWATTRIBUTE& record = previews.record(playerKind);
    const ItemPlan plan = fill(record, windowInfo, *info, *first->load());
    previews.play(playerKind, plan.madeObjects);
    if (plan.setVolume)
        previews.setVolume(plan.volume);
    return true;
}

} // namespace PanelPreview
