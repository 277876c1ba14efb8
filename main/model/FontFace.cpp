/*
 * Converts between QString and the fixed 32-unit face-name array of a font record, and builds the
 * default interface font record on top of the setter.
 */
#include "FontFace.h"

#include <algorithm>

QString faceName(const LOGFONTW& font)
{
    int length = 0;
    // Stops at the first terminator or at the array's end, so a face that fills all LF_FACESIZE
    // units without one is still read within bounds.
    while (length < LF_FACESIZE && font.lfFaceName[length] != u'\0')
        ++length;
    return QString::fromUtf16(font.lfFaceName, length);
}

void setFaceName(LOGFONTW& font, const QString& face)
{
    std::fill(std::begin(font.lfFaceName), std::end(font.lfFaceName), u'\0');
    const int length = std::min(face.size(), LF_FACESIZE - 1);
    for (int i = 0; i < length; ++i)
        font.lfFaceName[i] = static_cast<char16_t>(face.at(i).unicode());
}

LOGFONTW defaultGuiFont()
{
    LOGFONTW font;
    font.lfHeight = -12;
    font.lfWeight = 400;  // normal
    font.lfCharSet = 134; // GB2312
    setFaceName(font, QStringLiteral(u"宋体"));
    return font;
}
