#pragma once

#include "Colour.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// The values of a lamp-effect file (.eff) that playback draws from. The effect designer
// writes the file field by field (little-endian numbers, the archive's string forms, two
// counted colour lists); the reader takes every field in that order and width and keeps
// these.
struct EffectFileValues
{
    std::int32_t nFrameCount = 0; // the item ends when the frame number exceeds it (unsigned)
    std::int32_t nFrameRate = 0;  // frames per second, above 0
    std::int32_t nEffectMode = 0; // 5000..5006
    std::int32_t nBandWidth = 0;
    double dAngle = 0;            // radians
    std::int32_t nSubMode3 = 0;
    std::int32_t bAltShape4 = 0;
    std::int32_t nShapeParam4 = 0;
    std::int32_t bUseColorList2 = 0;
    std::int32_t bAltShape5 = 0;
    std::int32_t nSubMode6 = 0;
    std::vector<COLORREF> colorList1;
    std::vector<COLORREF> colorList2;
};

// Pure functions; any thread.
namespace EffectFile {

// Reads the bytes of an effect file; none, with the reason, when they end before the last
// field, a colour count runs past them, or the frame rate is not above 0.
std::optional<EffectFileValues> parse(const QByteArray& bytes, QString& reason);
// Reads the file at `path`; also none for an empty name, a file that cannot be opened and
// an empty file.
std::optional<EffectFileValues> read(const QString& path, QString& reason);

} // namespace EffectFile
