#pragma once

#include "ProgramData.h"
#include "WinTypes.h"

#include <QByteArray>
#include <QString>

// area.cfg: the LED screen rectangle and each page's name and rectangle (left, top, width,
// height), which the sending library reads when told UpdateAreaRect. The library may read the
// file while the program plays, so it is always replaced whole. User-interface thread.
class AreaConfig
{
public:
    static constexpr const char* FileName = "area.cfg";
    // The largest area.cfg written: the sending library reads no larger file (the stand-in's
    // kMaxAreaConfigBytes), and a program's page names and rectangles take a few kilobytes.
    static constexpr qint64 MaxFileBytes = 16 * 1024 * 1024;

    static QByteArray Encode(const RECT& screen, const CProgramData& program);
    // Writes `folder` + "area.cfg" (folder with its trailing '/'); false with the reason in
    // `error` when the file could not be replaced or would be larger than MaxFileBytes, the
    // old file then being intact.
    static bool Save(const QString& folder, const RECT& screen, const CProgramData& program,
                     QString* error = nullptr);
};
