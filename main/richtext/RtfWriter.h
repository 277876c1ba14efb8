#pragma once

#include <QByteArray>

class QTextDocument;

// Writes a QTextDocument as RTF that word processors open with the same text and
// formatting: a font table with charsets, a colour table, and per run the font, size,
// bold, italic, underline and colour (a run holding East Asian text carries its face, size,
// bold and italic also as double-byte properties); per paragraph the alignment. Text outside ASCII is
// written as \uN with "?" for readers that lack Unicode. Pure; any thread.
class RtfWriter
{
public:
    static QByteArray write(const QTextDocument& document);
};
