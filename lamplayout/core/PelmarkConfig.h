#pragma once

#include <QString>

// The program's settings in config.ini (INI format) in the working directory.
// Plain values; read and written on the GUI thread.
struct PelmarkConfig
{
    bool showCursorPos = false;
    bool flashCurrentDot = false;
    QString defaultPath;
    bool sendOneControlData = false;
    int ipIndex = 0;

    // config.ini in `folder` (the working directory in the program).
    static QString filePath(const QString& folder);
    // Missing file or keys give the defaults above.
    static PelmarkConfig read(const QString& file);
    // False when the file could not be written.
    bool write(const QString& file) const;
};
