/*
 * Turns a QTextDocument into RTF bytes in two steps. The body is built first, one \pard per block
 * and one brace group per fragment, while a Tables object records each font (face plus charset)
 * and colour the first time a fragment uses it. Only then are the header, font table and colour
 * table written, and the body is appended after them, because the table indices are fixed only
 * once the whole document has been walked.
 */
#include "RtfWriter.h"

#include "RtfCharsets.h"
#include "TextCodec.h"

#include <QColor>
#include <QFont>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextDocument>

#include <cmath>
#include <utility>
#include <vector>

namespace {

// One font table entry: the same face under two charsets gets two entries.
struct FontKey
{
    QString face;
    int charset;
    bool operator==(const FontKey& o) const { return face == o.face && charset == o.charset; }
};

// The fonts and colours a document uses, in order of first use.
class Tables
{
public:
    explicit Tables(const QTextDocument& document) : m_defaultFace(document.defaultFont().family())
    {
        // Registers the default face first, so it takes index 0, the font that \deff0 in the
        // header names.
        fontIndex(QTextCharFormat());
    }

    int fontIndex(const QTextCharFormat& format)
    {
        const QString face = format.fontFamily().isEmpty() ? m_defaultFace : format.fontFamily();
        // A charset stored on the format wins; otherwise it is derived from the face name.
        const QVariant stored = format.property(RtfCharsets::kCharsetProperty);
        const FontKey key{face, stored.isValid() ? stored.toInt() : RtfCharsets::charsetForFace(face)};
        return indexOf(m_fonts, key);
    }

    // 0 for the automatic colour.
    int colourIndex(const QTextCharFormat& format)
    {
        // A format without a foreground brush, or with NoBrush, gets 0, which writes \cf0.
        if (!format.hasProperty(QTextFormat::ForegroundBrush) || format.foreground().style() == Qt::NoBrush)
            return 0;
        // Alpha is masked off, so colours that differ only in alpha share one entry; +1 skips the
        // empty entry 0 of the colour table.
        return indexOf(m_colours, format.foreground().color().rgb() & 0xFFFFFFu) + 1;
    }

    const std::vector<FontKey>& fonts() const { return m_fonts; }
    const std::vector<QRgb>& colours() const { return m_colours; }

private:
    // Linear search; a value not found is appended, and its new index is returned.
    template <typename T> static int indexOf(std::vector<T>& list, const T& value)
    {
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i] == value)
                return int(i);
        list.push_back(value);
        return int(list.size()) - 1;
    }

    QString m_defaultFace;
    std::vector<FontKey> m_fonts;
    std::vector<QRgb> m_colours;
};

void appendUnicode(QByteArray& out, char16_t unit)
{
    out += "\\u" + QByteArray::number(unit > 0x7FFF ? int(unit) - 0x10000 : int(unit)) + '?';
}

void appendText(QByteArray& out, const QString& text)
{
    // Control characters below 0x20 other than tab, DEL (0x7F) and U+FFFC produce no output.
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        if (unit == u'\\' || unit == u'{' || unit == u'}') {
            out += '\\';
            out += char(unit);
        } else if (unit == u'\t') {
            out += "\\tab ";
        } else if (unit == 0x2028) {
            out += "\\line ";
        } else if (unit == 0x00A0) {
            out += "\\~";
        } else if (unit >= 0x20 && unit < 0x7F) {
            out += char(unit);
        } else if (unit >= 0x80 && unit != QChar::ObjectReplacementCharacter) {
            appendUnicode(out, unit);
        }
    }
}

// A face name in the bytes of its charset where GBK holds it, as \uN otherwise.
void appendFaceName(QByteArray& out, const FontKey& font)
{
    // A ';' would end the font table entry early, so it is removed.
    const QString face = QString(font.face).remove(QLatin1Char(';'));
    if (font.charset == RtfCharsets::kGb2312 && TextCodec::canEncodeInCodePage(face)) {
        for (const char byte : TextCodec::toCodePage(face)) {
            const auto value = static_cast<unsigned char>(byte);
            // Bytes of 0x80 and above, and RTF's special characters, go as two lowercase hex
            // digits: '\' (0x5C) becomes \'5c.
            if (value < 0x80 && value != '\\' && value != '{' && value != '}')
                out += byte;
            else
                out += "\\'" + QByteArray::number(value, 16).rightJustified(2, '0');
        }
        return;
    }
    appendText(out, face);
}

QByteArray alignmentWord(Qt::Alignment alignment)
{
    // Only the horizontal bits count, with AlignAbsolute cleared, so AlignRight|AlignAbsolute
    // still gives \qr; anything unmatched gives \ql.
    switch (alignment & Qt::AlignHorizontal_Mask & ~Qt::AlignAbsolute) {
    case Qt::AlignHCenter:
        return "\\qc";
    case Qt::AlignRight:
        return "\\qr";
    case Qt::AlignJustify:
        return "\\qj";
    default:
        return "\\ql";
    }
}

} // namespace

QByteArray RtfWriter::write(const QTextDocument& document)
{
    Tables tables(document);
    // Falls back to 12 points when the default font's size is not set in points.
    const double defaultPoints =
        document.defaultFont().pointSizeF() > 0 ? document.defaultFont().pointSizeF() : 12.0;
    QByteArray body;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // \pard resets paragraph properties, so one block's alignment does not carry into the
        // next.
        body += "\\pard" + alignmentWord(block.blockFormat().alignment());
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            const QTextCharFormat format = fragment.charFormat();
            const double points = format.fontPointSize() > 0 ? format.fontPointSize() : defaultPoints;
            const QByteArray font = QByteArray::number(tables.fontIndex(format));
            // Half-points, rounded: 10.5 pt gives 21, and 10.25 pt (20.5) also gives 21.
            const QByteArray halfPoints = QByteArray::number(int(std::lround(points * 2)));
            // Any weight above Normal, Medium included, is written as bold.
            const bool bold = format.fontWeight() > QFont::Normal;
            // Each fragment is its own group, so its properties end at its closing brace.
            body += "{\\f" + font + "\\fs" + halfPoints;
            if (bold)
                body += "\\b";
            if (format.fontItalic())
                body += "\\i";
            if (format.fontUnderline())
                body += "\\ul";
            body += "\\cf" + QByteArray::number(tables.colourIndex(format));
            // Office suites take \f for Latin text only and show East Asian text in the
            // run's double-byte properties.
            if (RtfCharsets::holdsDoubleByteText(fragment.text())) {
                // Repeats the same font index and size as the double-byte properties.
                body += "\\dbch\\af" + font + "\\afs" + halfPoints;
                if (bold)
                    body += "\\ab";
                if (format.fontItalic())
                    body += "\\ai";
            }
            // The space ends the last control word, so text that begins with a letter or digit is
            // not read as part of it.
            body += ' ';
            appendText(body, fragment.text());
            body += '}';
        }
        body += "\\par\r\n";
    }

    QByteArray out =
        "{\\rtf1\\ansi\\ansicpg" + QByteArray::number(RtfCharsets::kSystemCodePage) + "\\deff0\\uc1\r\n";
    out += "{\\fonttbl";
    for (std::size_t i = 0; i < tables.fonts().size(); ++i) {
        const FontKey& font = tables.fonts()[i];
        out +=
            "{\\f" + QByteArray::number(int(i)) + "\\fnil\\fcharset" + QByteArray::number(font.charset) + ' ';
        appendFaceName(out, font);
        out += ";}";
    }
    // The ';' right after \colortbl is entry 0, the automatic colour, which keeps colourIndex's +1
    // in line.
    out += "}\r\n{\\colortbl;";
    for (const QRgb colour : tables.colours())
        out += "\\red" + QByteArray::number(qRed(colour)) + "\\green" + QByteArray::number(qGreen(colour)) +
               "\\blue" + QByteArray::number(qBlue(colour)) + ';';
    out += "}\r\n";
    out += body;
    out += "}\r\n";
    return out;
}
