#include "TextPagePictures.h"

#include "DrawingObjects.h"
#include "ProgramData.h"
#include "RichTextPageFiles.h"
#include "RichTextPageRenderer.h"
#include "RtfReader.h"
#include "SharedPlayItem.h"

#include <QTextDocument>

namespace TextPagePictures {

int renderMissing(CProgramData& program, int page, int window, const RichTextPageFiles& files,
                  QStringList* unusable)
{
    PLAYWINDOWINFO info;
    program.GetWindow(info, page, window);
    if (info.nKind != KindText)
        return 0;
    const QSize size(info.rcWindow.right - info.rcWindow.left, info.rcWindow.bottom - info.rcWindow.top);
    int made = 0;
    for (int i = 0; i < int(info.vecItems.size()); ++i) {
        const PlayItemRef& ref = info.vecItems[std::size_t(i)];
        if (!ref)
            continue;
        const std::shared_ptr<const PLAYITEMINFO> item = ref->load();
        if (item->hBitmap && DrawingObjects::bitmap(item->hBitmap))
            continue;
        QByteArray rtf;
        QString path;
        QString why;
        QTextDocument document;
        const QString key = RichTextPageFiles::isKey(item->strReserved) ? item->strReserved : QString();
        const RichTextPageFiles::Source source = files.load(key, i, rtf, &path, &why);
        if (source == RichTextPageFiles::Source::None) {
            if (path.isEmpty()) {
                path = files.missingFile(key, i);
                why = QStringLiteral("%1 does not exist").arg(path);
            }
            if (unusable && !path.isEmpty())
                unusable->append(why);
            continue;
        }
        const RtfReadResult read = RtfReader::read(rtf, document);
        if (!read.usable()) {
            if (unusable)
                unusable->append(QStringLiteral("%1 is not a text page: %2").arg(path, read.detail));
            continue;
        }
        const HBITMAP bitmap =
            DrawingObjects::adoptBitmap(RichTextPageRenderer::render(document, size, item->crBack));
        if (storeUnlessShown(*ref, bitmap))
            ++made;
    }
    return made;
}

bool storeUnlessShown(SharedPlayItem& item, HBITMAP bitmap, const std::function<void(PLAYITEMINFO&)>& alsoSet)
{
    bool stored = false;
    item.edit([&](PLAYITEMINFO& edited) {
        // Another picture may have arrived meanwhile (its editor rendered one); that one stays.
        if (edited.hBitmap && DrawingObjects::bitmap(edited.hBitmap))
            return;
        edited.hBitmap = bitmap;
        if (alsoSet)
            alsoSet(edited);
        stored = true;
    });
    if (!stored)
        DrawingObjects::deleteObject(bitmap);
    return stored;
}

int renderMissing(CProgramData& program, const RichTextPageFiles& files, QStringList* unusable)
{
    int made = 0;
    for (int page = 0; page < program.GetPageCount(); ++page)
        for (int window = 0; window < program.GetWindowCount(page); ++window)
            made += renderMissing(program, page, window, files, unusable);
    return made;
}

} // namespace TextPagePictures
