#include "RtfTextEdit.h"

#include "RtfReader.h"

#include <QMimeData>
#include <QTextCursor>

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
    QTextEdit::insertFromMimeData(source);
}
