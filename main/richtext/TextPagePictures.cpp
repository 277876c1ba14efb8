/*
 * Draws the missing pictures of rich-text pages. For each text window, every item without a live
 * bitmap has its page file loaded through RichTextPageFiles, read into a QTextDocument by
 * RtfReader, and drawn through the shared played-pictures cache under a key made from the file
 * bytes, the picture size and the background. The resulting bitmap is stored by storeUnlessShown,
 * which keeps any picture that arrived in the meantime. Every page left without a picture adds a
 * reason to the caller's list.
 */
#include "TextPagePictures.h"

#include "DrawingObjects.h"
#include "ItemResources.h"
#include "ProgramData.h"
#include "RichTextPageFiles.h"
#include "RichTextPageRenderer.h"
#include "RtfReader.h"
#include "SharedPlayItem.h"
#include "Surface.h"

#include <QCryptographicHash>
#include <QTextDocument>

namespace TextPagePictures {

namespace {

// What a page's picture is drawn from: its file's bytes, the picture's size and the background.
QByteArray pictureKey(const QByteArray& rtf, QSize size, COLORREF background)
{
    // The key hashes the bytes, not the path, so identical files at one size and background share
    // a picture, and a changed file gets a new key, e.g. "page <hex> 320x64 0".
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(rtf);
    return QByteArrayLiteral("page ") + hash.result().toHex() + ' ' + QByteArray::number(size.width()) + 'x' +
           QByteArray::number(size.height()) + ' ' + QByteArray::number(quint32(background));
}

} // namespace

int renderMissing(CProgramData& program, int page, int window, const RichTextPageFiles& files,
                  QStringList* unusable)
{
    PLAYWINDOWINFO info;
    program.GetWindow(info, page, window);
    if (info.nKind != KindText)
        return 0;
    // The window's size in pixels, taken from its rectangle.
    const QSize size(info.rcWindow.right - info.rcWindow.left, info.rcWindow.bottom - info.rcWindow.top);
    int made = 0;
    for (int i = 0; i < int(info.vecItems.size()); ++i) {
        const PlayItemRef& ref = info.vecItems[std::size_t(i)];
        if (!ref)
            continue;
        // A snapshot that can go stale before the store, which is why storeUnlessShown checks
        // again.
        const std::shared_ptr<const PLAYITEMINFO> item = ref->load();
        // A handle that DrawingObjects no longer resolves counts as no picture, so the page is
        // drawn again.
        if (item->hBitmap && DrawingObjects::bitmap(item->hBitmap))
            continue;
        QByteArray rtf;
        QString path;
        QString why;
        QTextDocument document;
        // strReserved serves as the key only when isKey accepts it; otherwise the item's index i
        // locates the file.
        const QString key = RichTextPageFiles::isKey(item->strReserved) ? item->strReserved : QString();
        const RichTextPageFiles::Source source = files.load(key, i, rtf, &path, &why);
        if (source == RichTextPageFiles::Source::None) {
            // With no path from load, the file is named by missingFile; if that too is empty (a
            // new page), nothing is reported.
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
        // The windows that play one page at one size share one picture of it, within the bound
        // of all pictures held.
        const QSize pictureSize = RichTextPageRenderer::pictureSize(size);
        const PictureCache::Picture picture = ItemResources::playedPictures().draw(
            pictureKey(rtf, pictureSize, item->crBack), path, pictureSize, [&document, size, item] {
                return RichTextPageRenderer::render(document, size, item->crBack)->image();
            });
        if (!picture.held) {
            if (unusable)
                unusable->append(picture.note);
            continue;
        }
        // Only a bitmap that was actually stored is counted.
        if (storeUnlessShown(*ref, ItemResources::bitmapSharing(picture)))
            ++made;
    }
    return made;
}

bool storeUnlessShown(SharedPlayItem& item, HBITMAP bitmap, const std::function<void(PLAYITEMINFO&)>& alsoSet)
{
    bool stored = false;
    // The test and the store run inside one edit, so both see the same item state.
    item.edit([&](PLAYITEMINFO& edited) {
        // Another picture may have arrived meanwhile (its editor rendered one); that one stays.
        if (edited.hBitmap && DrawingObjects::bitmap(edited.hBitmap))
            return;
        edited.hBitmap = bitmap;
        if (alsoSet)
            alsoSet(edited);
        stored = true;
    });
    // A refused bitmap is deleted here, so the caller must not use it after false is returned.
    if (!stored)
        DrawingObjects::deleteObject(bitmap);
    return stored;
}

// Visits every page and window in order and sums the pictures made.
int renderMissing(CProgramData& program, const RichTextPageFiles& files, QStringList* unusable)
{
    int made = 0;
    for (int page = 0; page < program.GetPageCount(); ++page)
        for (int window = 0; window < program.GetWindowCount(page); ++window)
            made += renderMissing(program, page, window, files, unusable);
    return made;
}

} // namespace TextPagePictures
