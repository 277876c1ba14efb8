#include "RtfCharsets.h"

#include "TextCodec.h"

#include <QTextCodec>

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

QString decode(const QByteArray& bytes, int codePage)
{
    if (codePage == kSystemCodePage)
        return TextCodec::fromCodePage(bytes);
    QTextCodec* codec = nullptr;
    switch (codePage) {
    case 932:
        codec = QTextCodec::codecForName("Shift_JIS");
        break;
    case 949:
        codec = QTextCodec::codecForName("EUC-KR");
        break;
    case 950:
        codec = QTextCodec::codecForName("Big5");
        break;
    default:
        codec = QTextCodec::codecForName("windows-" + QByteArray::number(codePage));
        break;
    }
    return codec ? codec->toUnicode(bytes) : QString::fromLatin1(bytes);
}

int charsetForFace(const QString& face)
{
    for (const QChar c : face)
        if (c.unicode() >= 0x2E80)
            return kGb2312;
    return kAnsi;
}

} // namespace RtfCharsets
