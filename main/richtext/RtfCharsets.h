#pragma once

#include <QByteArray>
#include <QString>
#include <QTextFormat>

// Font charsets of RTF font tables and the code pages their 8-bit text is written in.
// Pure functions; any thread.
namespace RtfCharsets {

constexpr int kAnsi = 0;
constexpr int kDefault = 1;
constexpr int kGb2312 = 134;
// The code page of this system's 8-bit text (GBK).
constexpr int kSystemCodePage = 936;

// The character-format property that carries the charset of a run's font through a
// QTextDocument, so that a page read and written again keeps its font table.
constexpr int kCharsetProperty = QTextFormat::UserProperty + 0x5254;

// The code page of a font charset; `documentCodePage` for the default charset and for
// charsets without a code page of their own.
int codePageOf(int charset, int documentCodePage);
// 8-bit text of a code page as UTF-16; GBK for 936, Latin-1 for a code page that is none
// of the Windows code pages RTF text is written in.
QString decode(const QByteArray& bytes, int codePage);
// The charset a writer gives a face that carries none: GB2312 for faces named in
// Chinese, ANSI for the others.
int charsetForFace(const QString& face);

// Characters that office suites set in a run's double-byte (East Asian) properties: the
// ideographs, kana, hangul, bopomofo, Yi, CJK punctuation and full-width forms.
bool isDoubleByteText(char32_t codePoint);
// True when `text` holds at least one such character.
bool holdsDoubleByteText(const QString& text);

// What a character is to the choice between a run's plain and double-byte properties.
enum class TextKind
{
    DoubleByte, // East Asian text (isDoubleByteText)
    SingleByte, // letters and marks of the other scripts
    Neutral,    // no script of its own: spaces, digits, punctuation, symbols
    Combining,  // a mark that belongs to the character before it
};
TextKind kindOf(char32_t codePoint);

} // namespace RtfCharsets
