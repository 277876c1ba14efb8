#pragma once

#include "ChannelConfig.h"

#include <QString>

#include <optional>
#include <vector>

// chl.cfg read again only when it changed: the layout is asked for at every relayed page
// resize and at every channel test, and a screen's layout may take tens of megabytes. The
// file is known by its identity (device, inode, size, modification and change times), so a
// file replaced or rewritten is read again and the same file is not. User-interface thread.
class ChannelConfigCache
{
public:
    enum class Status
    {
        Loaded,    // the zones were replaced by the file's
        Unchanged, // the file is the one looked at last time: nothing was read, and the zones
                   // are as that look left them (an unchanged damaged file is not said again)
        NotFound,  // missing or empty file: the zones are unchanged
        Failed,    // as ChannelConfig::Status::Failed: the zones are unchanged, `error` says why
    };

    // Reads `folder` + "chl.cfg" (folder with its trailing '/') into `zones` unless it is
    // the file looked at last time.
    Status load(const QString& folder, std::vector<ZONEINFO>& zones, QString* error = nullptr);

private:
    struct Identity
    {
        qint64 device = 0;
        qint64 inode = 0;
        qint64 size = 0;
        qint64 modified = 0; // nanoseconds
        qint64 changed = 0;  // nanoseconds
        bool operator==(const Identity& other) const;
    };

    std::optional<Identity> m_lastSeen;
};
