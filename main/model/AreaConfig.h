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

    static QByteArray Encode(const RECT& screen, const CProgramData& program);
    // Writes `folder` + "area.cfg" (folder with its trailing '/'); false with the reason in
    // `error` when the file could not be replaced, the old file then being intact.
    static bool Save(const QString& folder, const RECT& screen, const CProgramData& program,
                     QString* error = nullptr);
};
