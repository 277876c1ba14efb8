#include "RtfTextEdit.h"

#include "RtfReader.h"

#include <QImage>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <utility>
#include <vector>

QStringList RtfTextEdit::rtfFormats()
{
    return {QStringLiteral("text/rtf"), QStringLiteral("text/richtext"), QStringLiteral("application/rtf")};
}

bool RtfTextEdit::canInsertFromMimeData(const QMimeData* source) const
{
    for (const QString& format : rtfFormats())
        if (source->hasFormat(format))
            return true;
    return QTextEdit::canInsertFromMimeData(source);
}

void RtfTextEdit::insertFromMimeData(const QMimeData* source)
{
    for (const QString& format : rtfFormats()) {
        if (!source->hasFormat(format))
            continue;
        std::vector<RtfParagraph> paragraphs;
        // RTF that cannot be read falls back to the other forms the data offers.
        if (!RtfReader::parse(source->data(format), paragraphs).usable())
            break;
        QTextCursor cursor = textCursor();
        cursor.beginEditBlock();
        RtfReader::insert(paragraphs, cursor);
        cursor.endEditBlock();
        setTextCursor(cursor);
        ensureCursorVisible();
        return;
    }
    const int start = textCursor().selectionStart();
    QTextEdit::insertFromMimeData(source);
    removePictures(start, textCursor().position());
}

// Pictures of pasted or dropped text leave it, so that no copy of the page (its rendering
// lays out one) reads them either.
void RtfTextEdit::removePictures(int start, int end)
{
    std::vector<std::pair<int, int>> pictures; // position and length
    for (QTextBlock block = document()->findBlock(start); block.isValid() && block.position() < end;
         block = block.next())
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.position() >= start && fragment.position() < end &&
                fragment.charFormat().isImageFormat())
                pictures.emplace_back(fragment.position(), fragment.length());
        }
    if (pictures.empty())
        return;
    QTextCursor cursor(document());
    cursor.joinPreviousEditBlock(); // one step to undo with the insertion
    for (auto picture = pictures.rbegin(); picture != pictures.rend(); ++picture) {
        cursor.setPosition(picture->first);
        cursor.setPosition(picture->first + picture->second, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    cursor.endEditBlock();
}

QVariant RtfTextEdit::loadResource(int type, const QUrl& name)
{
    // Reading one would decode it, whatever its size, on this thread, and the page file keeps
    // no pictures anyway. An empty picture (not none: then the document reads the file or the
    // data itself) leaves its place empty.
    if (type == QTextDocument::ImageResource) {
        QImage empty(1, 1, QImage::Format_ARGB32_Premultiplied);
        empty.fill(Qt::transparent);
        return empty;
    }
    return QTextEdit::loadResource(type, name);
}
