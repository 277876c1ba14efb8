#include "RavendoPlugin.h"

#include "SharedModule.h"

#include <QDir>
#include <QFileInfo>

RavendoPlugin::RavendoPlugin(const QString& programDir)
{
    // By absolute path only: a plug-in found through the library search path could be anyone's.
    const QString path = QDir(programDir).absoluteFilePath(libraryFileName());
    // Checked before the loader maps it (a FIFO, a file cut short), and never unloaded: the
    // functions handed out stay valid after this object.
    const std::unique_ptr<SharedModule> library =
        SharedModule::load(path, &m_error, SharedModule::Lifetime::Process);
    if (!library) {
        m_missing = !QFileInfo::exists(path);
        return;
    }
    m_loaded = true;
    m_showSetLightDlg = library->resolveFunction<ShowSetLightDlg>("showSetLightDlg");
    m_getJsonLights = library->resolveFunction<GetJsonLights>("getJsonLights");
    m_freeJsonLights = library->resolveFunction<FreeJsonLights>("freeJsonLights");
    if (!m_getJsonLights)
        m_error = QStringLiteral("%1 has no lamp types: it lacks the export getJsonLights").arg(path);
}
