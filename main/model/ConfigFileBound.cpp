/*
 * Gives a config file's size bound by its bare name: area.cfg and chl.cfg have their own, and
 * every other name gets the program file's.
 */
#include "ConfigFileBound.h"

#include "AreaConfig.h"
#include "ChannelConfig.h"
#include "ProgramFile.h"

namespace ConfigFileBound {

qint64 maxBytes(const QString& fileName)
{
    if (fileName == QLatin1String(AreaConfig::FileName))
        return AreaConfig::MaxFileBytes;
    if (fileName == QLatin1String(ChannelConfig::FileName))
        return ChannelConfig::MaxFileBytes;
    return ProgramFile::MaxFileBytes;
}

} // namespace ConfigFileBound
