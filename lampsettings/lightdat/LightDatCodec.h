#pragma once

#include "LightInfo.h"

#include <QByteArray>
#include <QString>

#include <vector>

// Light.dat in memory: a signed 32-bit record count, then the records back to back, all
// numbers little-endian, read and written with the platform's archive reader and writer. A record is a name,
// 13 int32 values, 4 spare bytes, a pin count and 16-bit pins. Files written without the spare bytes are read
// too (told apart by the file size); writing always includes them. Pure functions, any thread.
namespace LightDatCodec {

enum class Layout
{
    WithSpareBytes,    // this plug-in's layout
    WithoutSpareBytes, // the card tool's older layout
};

struct DecodeResult
{
    // Every record that was read completely, in file order. grayBit and gammaValue are
    // not stored in the file and come back as 8 and 1.0.
    std::vector<LightInfo> lights;
    Layout layout = Layout::WithSpareBytes;
    // The number of records the file gives at its start (0 when it is too short to give one).
    // A count of 0 or below is read as an empty library.
    int32_t count = 0;
    // Empty when the whole file was read; otherwise what was wrong. The records read
    // completely before the fault are still in `lights`.
    QString error;

    bool ok() const { return error.isEmpty(); }
};

// Reads a whole file image. Every count and length is checked against the bytes left.
DecodeResult decode(const QByteArray& bytes);

// Writes the library in the layout with spare bytes, names always as UTF-16.
QByteArray encode(const std::vector<LightInfo>& lights);

} // namespace LightDatCodec
