/*
 * Converts the fixed face-name array to and from QString through TextCodec and compares two fonts
 * member by member.
 */
#include "LogFont.h"

#include "TextCodec.h"

#include <algorithm>
#include <cstring>

QString LogFont::face() const
{
    return TextCodec::fromFixed(lfFaceName);
}

void LogFont::setFace(const QString& face)
{
    TextCodec::toFixed(face, lfFaceName);
}

// The face name is compared over its whole 32-unit array, so names that read the same up to the
// terminator but differ after it compare unequal.
bool operator==(const LogFont& a, const LogFont& b)
{
    return a.lfHeight == b.lfHeight && a.lfWidth == b.lfWidth && a.lfEscapement == b.lfEscapement &&
           a.lfOrientation == b.lfOrientation && a.lfWeight == b.lfWeight && a.lfItalic == b.lfItalic &&
           a.lfUnderline == b.lfUnderline && a.lfStrikeOut == b.lfStrikeOut && a.lfCharSet == b.lfCharSet &&
           a.lfOutPrecision == b.lfOutPrecision && a.lfClipPrecision == b.lfClipPrecision &&
           a.lfQuality == b.lfQuality && a.lfPitchAndFamily == b.lfPitchAndFamily &&
           std::memcmp(a.lfFaceName, b.lfFaceName, sizeof(a.lfFaceName)) == 0;
}
