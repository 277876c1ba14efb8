#pragma once

#include "EffectFileRecord.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

// The values of a lamp-effect file (.eff) that playback draws from: the frame count and
// rate, and the designer's record as the file stores it (EffectFileFields.h gives the
// order and widths).
struct EffectFileValues
{
    std::int32_t nFrameCount = 0; // the item ends when the frame number exceeds it (unsigned)
    std::int32_t nFrameRate = 0;  // frames per second, above 0
    EffectFileRecord effect;
};

// Pure functions; any thread.
namespace EffectFile {

// Reads the bytes of an effect file; none, with the reason, when they end before the last
// field, a colour count runs past them, or the frame rate is not above 0.
std::optional<EffectFileValues> parse(const QByteArray& bytes, QString& reason);
// Reads the file at `path`; also none for an empty name, a file that cannot be opened, is
// not a regular file or is larger than kMaxEffectFileBytes, and an empty file.
std::optional<EffectFileValues> read(const QString& path, QString& reason);

} // namespace EffectFile
