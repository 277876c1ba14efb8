#pragma once

#include "EFFECTPARAM.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

// The lamp-effect file (.eff) that the effect designer saves and the playback library plays:
// the frame count and speed, then the record field by field (little-endian numbers, the
// archive's UTF-16 string form, the font members in alphabetical order of their names) and
// the key and transition colour lists, each with its count. No header and no version: the
// reader takes the fields in exactly this order. Pure functions; any thread.
namespace EffectFileWriter {

// The bytes of the file.
QByteArray serialize(const EFFECTPARAM& effect, std::int32_t frameCount, std::int32_t speed);

// Writes the file at `path` through a temporary file and a rename, so a failed write keeps
// the old file. False with the reason in `error` for an empty path, an effect larger than
// kMaxEffectFileBytes (which the player would refuse) or a failed write.
bool write(const QString& path, const EFFECTPARAM& effect, std::int32_t frameCount, std::int32_t speed,
           QString& error);

} // namespace EffectFileWriter
