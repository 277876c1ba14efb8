#pragma once

#include "ProjectFile.h"

#include <QByteArray>

// A digest (SHA-256) of everything a project file keeps of a layout: its canvas, its ports per
// control and every lamp of every port in wiring order with its position and state. Two
// projects that a save writes alike have the same digest; one that differs in any of these has
// another. It tells whether a layout holds changes not saved, without a copy of the layout or
// writing its file. Any thread.
QByteArray projectDigest(const ProjectFile::Project& project);
