#pragma once

#include <QByteArray>
#include <QString>
#include <QTextCharFormat>

#include <vector>

class QTextCursor;
class QTextDocument;

// One run of text in one character format, and one paragraph of runs.
struct RtfRun
{
    QString text;
    QTextCharFormat format;
};

struct RtfParagraph
{
    Qt::Alignment alignment = Qt::AlignLeft;
    std::vector<RtfRun> runs;
};

// What a read gave: the whole text, a best reading of a damaged file, or nothing.
struct RtfReadResult
{
    enum class Status
    {
        Read,     // the file was whole
        Repaired, // damaged (cut short): what could be read was read
        Refused,  // not RTF, or nested beyond the limit: nothing was read
    };
    Status status = Status::Read;
    QString detail; // why a file was repaired or refused (for logs and tests)

    bool usable() const { return status != Status::Refused; }
};

// Reads RTF: the font table with charsets, the colour table, font, size, bold, italic,
// underline, colour and paragraph alignment, text in \uN, in \'hh bytes of the font's
// charset (GBK for charset 134) and in plain bytes. After \dbch (and \ltrch) East Asian
// characters and neutral ones (spaces, digits, punctuation) take the double-byte face, size,
// bold and italic (\af \afs \ab \ai) where they are set, letters of other scripts the plain
// ones; after \loch or \hich every character takes the plain ones. Destinations and control words it does
// not know are skipped. Nesting and every number are bounded, so no input makes it fail
// other than by a refusal. Pure; any thread.
class RtfReader
{
public:
    static constexpr int kMaxDepth = 256;
    static constexpr int kMaxFonts = 4096;
    static constexpr int kMaxColours = 4096;

    // The paragraphs of `rtf` into `paragraphs` (emptied first).
    static RtfReadResult parse(const QByteArray& rtf, std::vector<RtfParagraph>& paragraphs);
    // The text of `rtf` replaces the document's, in one edit that cannot be undone, and leaves
    // the document unmodified; a refused file leaves it untouched.
    static RtfReadResult read(const QByteArray& rtf, QTextDocument& document);
    // Inserts paragraphs at the cursor (a paste): the first continues the cursor's
    // paragraph, each further one starts a paragraph of its own alignment.
    static void insert(const std::vector<RtfParagraph>& paragraphs, QTextCursor& cursor);
};
