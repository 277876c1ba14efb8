#pragma once

#include "LampLayout.h"
#include "LampTypeRecord.h"

#include <QByteArray>
#include <QString>

#include <vector>

// The layout exchange forms: the binary .dot file and the CSV lamp table. Both place each
// lamp by its cell offset from the smallest column and row any lamp uses. Pure functions;
// any thread.
namespace LayoutExports {

struct DotResult
{
    bool ok = false;
    QString error; // why the layout does not fit the file's fields
    QByteArray bytes;
};

// The .dot file: lamp count, size, per-port counts, lamp offsets times `spacing`, the lamp
// type's name once per port, then every lamp type. Fails when a count does not fit its
// 16-bit field (more than 65535 ports, or lamps in one port).
DotResult writeDot(const LayoutPorts& ports, int spacing, const QString& lampTypeName,
                   const std::vector<LampTypeRecord>& lampTypes);

// Lamps one universe holds and DMX channels one lamp takes.
struct CsvChannels
{
    int lampsPerUniverse;
    int channelsPerLamp;
};
CsvChannels csvChannels(bool rgbw);

// The CSV table: one row per lamp ("#0007,LED,7,3,0,0,0,01,19"), CR LF after every row;
// `universesPerPort` universes for each port, five placeholder rows for an empty port.
QByteArray writeCsv(const LayoutPorts& ports, int universesPerPort, bool rgbw);

} // namespace LayoutExports
