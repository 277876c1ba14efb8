#include "RtfCharsets.h"

#include "TextCodec.h"

#include <QTextCodec>
#include <QVector>

#include <algorithm>
#include <map>

namespace RtfCharsets {

int codePageOf(int charset, int documentCodePage)
{
    // The charsets whose text an RTF file may hold in \'hh bytes.
    static const struct
    {
        int charset, codePage;
    } kTable[] = {{0, 1252},   {128, 932},  {129, 949},  {134, 936},  {136, 950},  {161, 1253}, {162, 1254},
                  {163, 1258}, {177, 1255}, {178, 1256}, {186, 1257}, {204, 1251}, {222, 874},  {238, 1250}};
    for (const auto& entry : kTable)
        if (entry.charset == charset)
            return entry.codePage;
    return documentCodePage;
}

namespace {

QTextCodec* lookUpCodec(int codePage)
{
    switch (codePage) {
    case 932:
        return QTextCodec::codecForName("Shift_JIS");
    case 949:
        return QTextCodec::codecForName("EUC-KR");
    case 950:
        return QTextCodec::codecForName("Big5");
    default:
        return QTextCodec::codecForName("windows-" + QByteArray::number(codePage));
    }
}

// The codecs of the code pages RTF text comes in, looked up once: a look-up by name takes
// longer than decoding a run of text.
QTextCodec* codecOf(int codePage)
{
    static const std::map<int, QTextCodec*> kCodecs = [] {
        std::map<int, QTextCodec*> codecs;
        for (const int known : {874, 932, 949, 950, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258})
            codecs[known] = lookUpCodec(known);
        return codecs;
    }();
    const auto found = kCodecs.find(codePage);
    return found == kCodecs.end() ? nullptr : found->second;
}

} // namespace

QString decode(const QByteArray& bytes, int codePage)
{
    if (codePage == kSystemCodePage)
        return TextCodec::fromCodePage(bytes);
    QTextCodec* codec = codecOf(codePage);
    return codec ? codec->toUnicode(bytes) : QString::fromLatin1(bytes);
}

int charsetForFace(const QString& face)
{
    for (const QChar c : face)
        if (c.unicode() >= 0x2E80)
            return kGb2312;
    return kAnsi;
}

bool isDoubleByteText(char32_t codePoint)
{
    static const struct
    {
        char32_t first, last;
    } kRanges[] = {
        {0x1100, 0x11FF},   // hangul jamo
        {0x2E80, 0xA4CF},   // radicals, CJK punctuation, kana, bopomofo, ideographs, Yi
        {0xA960, 0xA97F},   // hangul jamo extended
        {0xAC00, 0xD7FF},   // hangul syllables
        {0xF900, 0xFAFF},   // compatibility ideographs
        {0xFE30, 0xFE4F},   // vertical and compatibility forms
        {0xFF00, 0xFFEF},   // full-width and half-width forms
        {0x20000, 0x3FFFF}, // the supplementary ideographic planes
    };
    for (const auto& range : kRanges)
        if (codePoint >= range.first && codePoint <= range.last)
            return true;
    return false;
}

bool holdsDoubleByteText(const QString& text)
{
    const QVector<uint> codePoints = text.toUcs4();
    return std::any_of(codePoints.begin(), codePoints.end(), [](uint c) { return isDoubleByteText(c); });
}

TextKind kindOf(char32_t codePoint)
{
    if (isDoubleByteText(codePoint))
        return TextKind::DoubleByte;
    switch (QChar::script(codePoint)) {
    case QChar::Script_Common:
    case QChar::Script_Unknown:
        return TextKind::Neutral;
    case QChar::Script_Inherited:
        return TextKind::Combining;
    default:
        return TextKind::SingleByte;
    }
}

} // namespace RtfCharsets
