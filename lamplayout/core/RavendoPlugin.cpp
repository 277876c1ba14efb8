#include "RavendoPlugin.h"

#include "RegularFile.h"

#include <QDir>
#include <QLibrary>

RavendoPlugin::RavendoPlugin(const QString& programDir)
{
    // By absolute path only: a plug-in found through the library search path could be anyone's.
    const QString path = QDir(programDir).absoluteFilePath(libraryFileName());
    // The loader's own open would block on a FIFO in the library's place.
    const RegularFile::Result file = RegularFile::check(path, MaxFileBytes);
    if (!file.ok()) {
        m_error = file.error;
        m_missing = file.status == RegularFile::Status::Missing;
        return;
    }
    QLibrary library(path);
    if (!library.load()) {
        m_error = QStringLiteral("%1 cannot be loaded: %2").arg(path, library.errorString());
        return;
    }
    m_loaded = true;
    m_showSetLightDlg = reinterpret_cast<ShowSetLightDlg>(library.resolve("showSetLightDlg"));
    m_getJsonLights = reinterpret_cast<GetJsonLights>(library.resolve("getJsonLights"));
    m_freeJsonLights = reinterpret_cast<FreeJsonLights>(library.resolve("freeJsonLights"));
    if (!m_getJsonLights)
        m_error = QStringLiteral("%1 has no lamp types: it lacks the export getJsonLights").arg(path);
    // The QLibrary object goes; the library itself stays loaded (no unload is called).
}
