#pragma once

#include "DxfRead.h"
#include "LampLayout.h"

#include <QByteArray>
#include <QString>

// The layout as a DXF drawing (AC1015, ASCII) through dxflib: per port with lamps a label
// text "P<n>" two units left of and one above the first lamp (half a unit each way where a
// lamp stands there), a lead-in line from it to the first lamp and a chain of lines through
// circles of radius 0.5, one per lamp, so that the DXF import reads it back as it was.
// Drawing units are cells: x = column - smallest column, y = largest row - row (the
// drawing's y axis points up). Any thread.
namespace DxfExport {

// The drawing's bytes; empty (and why in `error`) when dxflib could not write them or they
// would be more than `maxBytes`, by default what the import reads.
QByteArray write(const LayoutPorts& ports, QString* error = nullptr,
                 qint64 maxBytes = DxfRead::kMaxFileBytes);

} // namespace DxfExport
