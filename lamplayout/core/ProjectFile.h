#pragma once

#include "LampLayout.h"

#include <QByteArray>
#include <QString>

// The .dotj project file: one JSON object (UTF-8, four-space indentation, keys in ascending
// order, whole numbers without a decimal point). Pure functions; any thread.
namespace ProjectFile {

// What a save writes and what the window hands over.
struct Project
{
    int canvasStartX = 0; // scene units
    int canvasStartY = 0;
    int canvasHDots = 0; // cells
    int canvasVDots = 0;
    int portsPerControl = 0;
    LayoutPorts ports;
};

// What a read gives: the layout scaled to this program's lamp radius, ready for the scene.
struct Loaded
{
    Project project;   // positions and canvas start already scaled
    double sceneX = 0; // the scene rectangle the canvas asks for
    double sceneY = 0;
    double sceneWidth = 0;
    double sceneHeight = 0;
    bool statusKept = false; // false for files of version 2.1 and older: the scene decides
};

struct ReadResult
{
    bool ok = false;
    QString error; // why the file cannot be used, in plain words
    Loaded loaded;
};

// Limits a file must keep before anything is built from it.
constexpr int kMaxPorts = 65535;
// The most lamps a layout holds, on whatever canvas.
constexpr int kMaxLamps = 2000000;
// The most bytes a lamp takes in a file this program writes (its object of "status", "x" and
// "y" at the lamps' indentation, coordinates of up to eleven characters), and a port's own
// members and brackets.
constexpr qint64 kLampRecordBytes = 160;
constexpr qint64 kPortRecordBytes = 200;
// A file is at most what the most lamps on the most ports take, with a quarter more for files
// laid out more widely by other programs: any larger file holds something else.
constexpr qint64 kMaxFileBytes = (kMaxLamps * kLampRecordBytes + kMaxPorts * kPortRecordBytes + 4096) * 5 / 4;

QByteArray write(const Project& project);

// Reads a whole file's bytes. Any failure (not JSON, not an object, no port, a count or size
// beyond the limits, a port claiming more lamps than its "dots" hold, coordinates that do not
// fit the scene) gives ok false and nothing else.
ReadResult read(const QByteArray& bytes);

} // namespace ProjectFile
