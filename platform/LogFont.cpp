#include "LogFont.h"

#include <algorithm>

QString LogFont::face() const
{
    std::size_t length = 0;
    while (length < std::size(faceName) && faceName[length] != 0)
        ++length;
    return QString::fromUtf16(faceName, int(length));
}

void LogFont::setFace(const QString& face)
{
    std::fill(std::begin(faceName), std::end(faceName), char16_t(0));
    const int length = std::min(face.size(), int(std::size(faceName)) - 1);
    for (int i = 0; i < length; ++i)
        faceName[i] = face.at(i).unicode();
}
