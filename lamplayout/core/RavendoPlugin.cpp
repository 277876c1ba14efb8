#include "RavendoPlugin.h"

#include <QDir>
#include <QLibrary>

RavendoPlugin::RavendoPlugin(const QString& programDir)
{
    // By absolute path only: a plug-in found through the library search path could be anyone's.
    QLibrary library(QDir(programDir).absoluteFilePath(libraryFileName()));
    if (!library.load())
        return;
    m_loaded = true;
    m_showSetLightDlg = reinterpret_cast<ShowSetLightDlg>(library.resolve("showSetLightDlg"));
    m_getJsonLights = reinterpret_cast<GetJsonLights>(library.resolve("getJsonLights"));
    m_freeJsonLights = reinterpret_cast<FreeJsonLights>(library.resolve("freeJsonLights"));
    // The QLibrary object goes; the library itself stays loaded (no unload is called).
}
