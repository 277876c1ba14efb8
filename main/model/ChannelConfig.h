#pragma once

#include "ZoneInfo.h"

#include <QByteArray>
#include <QString>

#include <vector>

// chl.cfg: the lamp layout of the LED screen as zones, channels and lamp points, written by a
// tool outside the program and only read here. User-interface thread.
class ChannelConfig
{
public:
    static constexpr const char* FileName = "chl.cfg";
    // A screen's lamp points take a few megabytes at most; a larger file is not a layout.
    static constexpr qint64 MaxFileBytes = 64 * 1024 * 1024;

    enum class Status
    {
        Loaded,   // the zones were replaced by the file's
        NotFound, // missing or empty file: the zones are unchanged
        Failed,   // the file could not be read whole, is not a regular file or is larger than
                  // MaxFileBytes: the zones are unchanged, `error` says why
    };

    // Decodes a whole file; false with the reason in `error` when any count or field runs
    // past the end, `zones` then being untouched.
    static bool Decode(const QByteArray& bytes, std::vector<ZONEINFO>& zones, QString* error = nullptr);
    // Reads `folder` + "chl.cfg" (folder with its trailing '/') into `zones`.
    static Status Load(const QString& folder, std::vector<ZONEINFO>& zones, QString* error = nullptr);
    // Whether any channel of `zones` has a lamp point to show.
    static bool HasLampPoints(const std::vector<ZONEINFO>& zones);
};
