#pragma once

#include <QString>

// The lamp-type plug-in's two exports, loaded once from the program folder by absolute path.
// The library stays loaded for the life of the process. GUI thread only.
class RavendoPlugin
{
public:
    using ShowSetLightDlg = int (*)();
    using GetJsonLights = char* (*)();
    using FreeJsonLights = void (*)(char*);

    // Loads libRavendo.so from `programDir`; both functions stay null when it is missing.
    explicit RavendoPlugin(const QString& programDir);

    ShowSetLightDlg showSetLightDlg() const { return m_showSetLightDlg; }
    GetJsonLights getJsonLights() const { return m_getJsonLights; }
    // Releases what getJsonLights returned; null for a plug-in without it.
    FreeJsonLights freeJsonLights() const { return m_freeJsonLights; }
    bool isLoaded() const { return m_loaded; }
    // Why the plug-in gives no lamp types (it is missing, not a regular file, too large, cut
    // short or damaged, cannot be loaded or lacks its export), naming the file; empty when it
    // loaded whole.
    QString error() const { return m_error; }
    // True when there is no plug-in file at all.
    bool missing() const { return m_missing; }

    static QString libraryFileName() { return QStringLiteral("libRavendo.so"); }

private:
    ShowSetLightDlg m_showSetLightDlg = nullptr;
    GetJsonLights m_getJsonLights = nullptr;
    FreeJsonLights m_freeJsonLights = nullptr;
    bool m_loaded = false;
    QString m_error;
    bool m_missing = false;
};
